// velmor-cal sync on a real server (Radicale, then Xandikos, each started
// here on 127.0.0.1): the first sync of 2,002 events into an empty
// calendar, and a sync with nothing changed, against a plain client in the
// same run doing the same work the plainest way: one PUT per event of the
// same iCalendar text over one kept-alive connection, and one PROPFIND of
// every ETag.
//
// Then calendars filled on Radicale's side (the items written straight
// into its storage folder, so that the figures are not its PUT time) of
// 2,002 and 20,000 events: a first pull into an empty list, an unchanged
// sync and a sync of one change in the list, the larger against the
// smaller.
//
//   bench_sync [rounds, default 1] [filled: only the filled calendars]
// Radicale's PUT slows as a calendar grows (about 0.1 s each near 2,000
// events here), so a round there takes minutes for either client.
// Prints the medians and the ratios (sync / plain client, 20,000 / 2,002).
// Exits with 1 when the first sync takes more than 3 x the plain uploads,
// a first pull fails, or an unchanged or one-change sync of 20,000 events
// takes more than 2 x that of 2,002.
#include <curl/curl.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "calendar/day_number.h"
#include "calendar/settings.h"
#include "sync/ical_codec.h"
#include "tests/support/event_builder.h"
#include "tests/sync_e2e/dav_fixture.h"

using namespace calendar;
using namespace store;

namespace {

using Clock = std::chrono::steady_clock;
using dav_e2e::DavTestServer;
using dav_e2e::ServerKind;

constexpr int kEvents = 2002;
constexpr int kManyEvents = 20000;
constexpr int kWait = 30 * 60 * 1000;  // a slow server's 2,002 writes

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

size_t drop(char*, size_t size, size_t count, void*) { return size * count; }

// The plain client: one handle, one request after the other.
class Plain {
 public:
  Plain(const DavTestServer& server) : curl_(curl_easy_init()) {
    if (server.needs_login()) {
      curl_easy_setopt(curl_, CURLOPT_USERNAME, server.user().c_str());
      curl_easy_setopt(curl_, CURLOPT_PASSWORD, server.password().c_str());
    }
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, drop);
  }
  ~Plain() { curl_easy_cleanup(curl_); }
  long request(const char* method, const std::string& url, const std::string& body,
               std::vector<const char*> headers) {
    curl_slist* list = nullptr;
    for (const char* h : headers) list = curl_slist_append(list, h);
    list = curl_slist_append(list, "Expect:");
    curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl_, CURLOPT_CUSTOMREQUEST, method);
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, list);
    long status = 0;
    if (curl_easy_perform(curl_) == CURLE_OK) curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(list);
    return status;
  }

 private:
  CURL* curl_;
};

std::string collection(const DavTestServer& server, const std::string& name) {
  return server.kind() == ServerKind::kRadicale ? server.root_url() + "ann/" + name + "/"
                                                : server.root_url() + "user/calendars/" + name + "/";
}

// A HOME whose sync.conf names url on server (and the timeout, when given).
std::map<std::string, std::string> sync_home(const DavTestServer& server, const std::string& dir,
                                             const std::string& name, const std::string& url, int timeout = 0) {
  const std::string home = dir + "/" + name;
  std::filesystem::create_directories(home + "/.config/velmor");
  std::ofstream(dir + "/password") << server.password() << "\n";
  std::ofstream conf(home + "/.config/velmor/sync.conf");
  conf << "url = " << url << "\n";
  if (server.needs_login())
    conf << "user = " << server.user() << "\npassword_command = /bin/cat " << dir << "/password\n";
  if (timeout) conf << "timeout = " << timeout << "\n";
  return {{"HOME", home}, {"XDG_CONFIG_HOME", home + "/.config"}, {"XDG_DATA_HOME", home + "/.local/share"}};
}

struct Figures {
  std::vector<double> plain_upload, sync_first, plain_list, sync_unchanged;
};

bool round(DavTestServer& server, const std::string& dir, int number, const std::vector<EventRecord>& events,
           Figures& f) {
  caldav::IcalCodec codec;
  Plain plain(server);
  if (server.kind() == ServerKind::kRadicale)  // the user's home comes with the first look at it
    plain.request("PROPFIND", server.root_url() + "ann/", "", {"Depth: 0"});
  const std::string plain_url = collection(server, "plain" + std::to_string(number));
  const std::string sync_url = collection(server, "sync" + std::to_string(number));
  for (const std::string& url : {plain_url, sync_url}) {
    // No body: one server fails on an empty <mkcalendar/>, and on a form type.
    long status = plain.request("MKCALENDAR", url, "", {"Content-Type:"});
    if (status / 100 != 2) {
      std::fprintf(stderr, "MKCALENDAR %s: %ld\n", url.c_str(), status);
      return false;
    }
  }
  // The same texts the sync sends.
  std::vector<std::string> bodies;
  for (const EventRecord& e : events) bodies.push_back(codec.encode(e, codec.new_uid(e), false));

  auto start = Clock::now();
  for (std::size_t i = 0; i < events.size(); ++i) {
    long status = plain.request("PUT", plain_url + codec.new_uid(events[i]) + ".ics", bodies[i],
                                {"Content-Type: text/calendar; charset=utf-8", "If-None-Match: *"});
    if (status / 100 != 2) {
      std::fprintf(stderr, "plain PUT: %ld\n", status);
      return false;
    }
  }
  f.plain_upload.push_back(ms_since(start));
  std::fprintf(stderr, "plain PUTs: %.0f ms\n", f.plain_upload.back());
  start = Clock::now();
  plain.request("PROPFIND", plain_url,
                "<?xml version=\"1.0\"?><d:propfind xmlns:d=\"DAV:\"><d:prop><d:getetag/></d:prop></d:propfind>",
                {"Content-Type: application/xml", "Depth: 1"});
  f.plain_list.push_back(ms_since(start));

  const auto env = sync_home(server, dir, "home" + std::to_string(number), sync_url);
  dav_e2e::ListFile(env.at("HOME")).write(events);
  start = Clock::now();
  dav_e2e::RunResult first = dav_e2e::run({VELMOR_CAL, "sync"}, env, "", kWait);
  f.sync_first.push_back(ms_since(start));
  std::fprintf(stderr, "first sync: %.0f ms\n", f.sync_first.back());
  start = Clock::now();
  dav_e2e::RunResult again = dav_e2e::run({VELMOR_CAL, "sync"}, env, "", kWait);
  f.sync_unchanged.push_back(ms_since(start));
  if (first.exit_code != 0 || again.exit_code != 0 || first.out.find("0 in, 2002 out") != 0 ||
      again.out.find("0 in, 0 out") != 0) {
    std::fprintf(stderr, "sync (exit %d, %d): %s%s%s%s\n", first.exit_code, again.exit_code, first.out.c_str(),
                 first.err.c_str(), again.out.c_str(), again.err.c_str());
    return false;
  }
  return true;
}

// Wall time, and velmor-cal's own processor time (the server is not a
// child that ended, so it is not counted).
struct Filled {
  std::vector<double> first, unchanged, one_change;
  std::vector<double> first_cpu, unchanged_cpu, one_change_cpu;
};

double children_cpu_ms() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
  return ms(u.ru_utime) + ms(u.ru_stime);
}

// Events over ten years, a third with a year, notices of 0 to 45 days.
std::vector<EventRecord> numbered_events(int count, const std::string& prefix) {
  std::vector<EventRecord> events;
  for (int i = 0; i < count; ++i) {
    std::string text = prefix + std::to_string(i);
    events.push_back(make_event(text.c_str(), date_to_day(1, 1, 2030) + i % 3650, static_cast<std::int16_t>(i % 46),
                                i % 3 ? -1 : static_cast<std::int16_t>(1950 + i % 70)));
  }
  return events;
}

// The calendar written into Radicale's storage folder as it keeps one:
// a folder with its properties and one file per item.
void fill_radicale(const std::string& storage, const std::string& name, const std::vector<EventRecord>& events) {
  const std::string folder = storage + "/collection-root/ann/" + name;
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/.Radicale.props") << "{\"tag\": \"VCALENDAR\"}";
  caldav::IcalCodec codec;
  for (std::size_t i = 0; i < events.size(); ++i) {
    const std::string uid = "filled-" + std::to_string(i);
    std::ofstream(folder + "/" + uid + ".ics") << codec.encode(events[i], uid, false);
  }
}

bool timed_sync(const std::map<std::string, std::string>& env, const char* expected, std::vector<double>& into,
                std::vector<double>& cpu, const char* what) {
  const auto start = Clock::now();
  const double cpu_before = children_cpu_ms();
  dav_e2e::RunResult r = dav_e2e::run({VELMOR_CAL, "sync"}, env, "", kWait);
  into.push_back(ms_since(start));
  cpu.push_back(children_cpu_ms() - cpu_before);
  std::fprintf(stderr, "%s: %.0f ms, %.0f ms of processor time\n", what, into.back(), cpu.back());
  if (r.exit_code == 0 && r.out.find(expected) == 0) return true;
  std::fprintf(stderr, "%s (exit %d): %s%s\n", what, r.exit_code, r.out.c_str(), r.err.c_str());
  return false;
}

// A first pull of the filled calendar, a sync with nothing changed, and
// one with one event of the list changed.
bool filled_round(const DavTestServer& server, const std::string& dir, const std::string& name, int count,
                  Filled& f) {
  // Radicale reads every item written behind its back before it answers
  // the first listing, and sends nothing meanwhile: about 40 s for 20,000
  // here, past the default limit on silence.
  const auto env = sync_home(server, dir, name, collection(server, name), 300);
  if (!timed_sync(env, (std::to_string(count) + " in, 0 out").c_str(), f.first, f.first_cpu, "first pull") ||
      !timed_sync(env, "0 in, 0 out", f.unchanged, f.unchanged_cpu, "unchanged sync"))
    return false;
  dav_e2e::ListFile list(env.at("HOME"));
  std::vector<EventRecord> events = list.read();
  std::string text = std::string(events[count / 2].description) + " moved";
  std::strncpy(events[count / 2].description, text.c_str(), description_size - 1);
  list.write(events);
  return timed_sync(env, "0 in, 1 out", f.one_change, f.one_change_cpu, "one-change sync");
}

// False when a first pull failed or a figure of the larger calendar is
// past 2 x the smaller's.
bool filled_calendars(int rounds) {
  dav_e2e::TempDir dir;
  DavTestServer server(ServerKind::kRadicale, dir.path() + "/server");
  if (!server.start()) {
    std::fprintf(stderr, "the server did not start\n");
    return false;
  }
  Filled small, large;
  for (int r = 0; r < rounds; ++r) {
    for (int count : {kEvents, kManyEvents}) {
      const std::string name = "filled" + std::to_string(count) + "-" + std::to_string(r);
      fill_radicale(dir.path() + "/server/storage", name, numbered_events(count, "Filled event "));
      if (!filled_round(server, dir.path(), name, count, count == kEvents ? small : large)) return false;
    }
  }
  std::printf("Radicale, filled on its side, median of %d: %d events against %d (ratio)\n", rounds, kManyEvents,
              kEvents);
  std::printf("  %-16s %28s %36s\n", "", "wall time", "velmor-cal's processor time");
  bool within = true;
  auto row = [&](const char* what, const std::vector<double>& a, const std::vector<double>& b,
                 const std::vector<double>& a_cpu, const std::vector<double>& b_cpu, bool bounded) {
    const double ratio = median(b) / median(a), cpu_ratio = median(b_cpu) / median(a_cpu);
    std::printf("  %-16s %8.0f ms / %6.0f ms (%5.2f)   %8.0f ms / %6.0f ms (%5.2f)\n", what, median(b), median(a),
                ratio, median(b_cpu), median(a_cpu), cpu_ratio);
    // The server's own share grows with the calendar (Radicale hashes
    // every item for each change list): the bound is on the program's.
    if (bounded && cpu_ratio > 2) within = false;
  };
  row("first pull", small.first, large.first, small.first_cpu, large.first_cpu, false);
  row("unchanged sync", small.unchanged, large.unchanged, small.unchanged_cpu, large.unchanged_cpu, true);
  row("one-change sync", small.one_change, large.one_change, small.one_change_cpu, large.one_change_cpu, true);
  std::fflush(stdout);
  return within;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
  const bool filled_only = argc > 2 && std::string(argv[2]) == "filled";
  set_today({2027, 1, 3});
  const std::vector<EventRecord> events = numbered_events(kEvents, "Event number ");
  bool slow = false;
  for (ServerKind kind : {ServerKind::kXandikos, ServerKind::kRadicale}) {
    if (filled_only) break;
    dav_e2e::TempDir dir;
    DavTestServer server(kind, dir.path() + "/server");
    if (!server.start()) {
      std::fprintf(stderr, "the server did not start\n");
      return 2;
    }
    Figures f;
    for (int r = 0; r < rounds; ++r)
      if (!round(server, dir.path(), r, events, f)) return 2;
    const char* name = kind == ServerKind::kRadicale ? "Radicale" : "Xandikos";
    const double first = median(f.sync_first), upload = median(f.plain_upload);
    const double unchanged = median(f.sync_unchanged), list = median(f.plain_list);
    std::printf("%s, %d events, median of %d:\n", name, kEvents, rounds);
    std::printf("  first sync      %8.0f ms   plain PUTs     %8.0f ms   ratio %.2f\n", first, upload, first / upload);
    std::printf("  unchanged sync  %8.1f ms   plain PROPFIND %8.1f ms   ratio %.2f\n", unchanged, list,
                unchanged / list);
    std::fflush(stdout);
    if (first > 3 * upload) slow = true;
  }
  if (!filled_calendars(rounds)) slow = true;
  return slow ? 1 : 0;
}
