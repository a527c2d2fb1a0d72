// velmor-cal export and import of 20,000 events against calcurse, a
// terminal calendar users pick for the same job, on the same dates in the
// same run: each exports its list of all-day events as iCalendar, imports
// its own export into an empty list and again into the list that holds it
// all already, and both import calcurse's export, the same file. Then
// velmor-cal agenda against remind -q, which a shell start or a status bar
// runs just as often, on 2,002 events with the same dates and notices and on
// an empty list.
//
//   bench_cal [runs, default 5] [events, default 20000] [agenda events, default 2002]
// Reports the median wall time and the largest peak memory of each step and
// velmor-cal's time as a ratio of calcurse's and remind's. velmor-cal writes
// a UID, an alarm and the reference year with every event; calcurse writes
// neither. The agenda runs 20 times as often as the other steps: it takes a
// few milliseconds.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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
#include "platform/files/file_test_controls.h"
#include "store/data_file.h"
#include "store/due_rules.h"
#include "store/event_list.h"

using namespace calendar;
using namespace store;

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Step {
  std::vector<double> ms;
  long peak_kb = 0;  // the largest resident size of any run
};

// Runs argv with its output into out (or /dev/null), with this process's
// environment or env; milliseconds taken, the peak resident size into
// peak_kb when given.
double timed_run(std::vector<std::string> argv, const std::string& out = "/dev/null",
                 const std::vector<std::string>& env = {}, long* peak_kb = nullptr) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> raw;
  for (std::string& a : argv) raw.push_back(a.data());
  raw.push_back(nullptr);
  const auto start = Clock::now();
  std::vector<std::string> env_words = env;
  std::vector<char*> envp;
  for (std::string& e : env_words) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, raw[0], &actions, nullptr, raw.data(), env.empty() ? environ : envp.data()) != 0) {
    std::fprintf(stderr, "bench_cal: can't run %s\n", raw[0]);
    std::exit(2);
  }
  int status = 0;
  struct rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  if (peak_kb) *peak_kb = std::max(*peak_kb, usage.ru_maxrss);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  posix_spawn_file_actions_destroy(&actions);
  // agenda --quiet aside, 0 is done.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "bench_cal: %s failed\n", raw[0]);
    std::exit(2);
  }
  return ms;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The n-th event's date: spread over 2027-2068, several to a day.
DayNumber date_of(int n) { return date_to_day(1, 1, 2027) + (n * 7) % 15000; }

void write_velmor_list(const fs::path& home, int events) {
  setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
  platform::reset_drives();
  build_paths("C:\\velmor");
  event_list.create_head();
  event_list.clear();
  for (int i = 0; i < events; ++i) {
    EventRecord r{};
    std::snprintf(r.description, sizeof r.description, "Event %05d", i);
    r.advance_days = 10;
    r.reference_year = -1;
    set_remind_date(r, date_of(i));
    event_list.insert(r);
  }
  event_list.data_changed = 1;
  if (!save_events()) std::exit(2);
  unsetenv("XDG_DATA_HOME");
}

void write_calcurse_list(const fs::path& dir, int events) {
  fs::create_directories(dir);
  std::ofstream apts(dir / "apts");
  for (int i = 0; i < events; ++i) {
    CalendarDate d{};
    split_day(date_of(i), d);
    char line[64];
    std::snprintf(line, sizeof line, "%02d/%02d/%04d [1] Event %05d\n", d.month, d.day, d.year, i);
    apts << line;
  }
}

// The same events as remind's reminders: each on its date, its notice the
// same number of days ahead.
void write_remind_file(const fs::path& file, int events) {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::ofstream out(file);
  for (int i = 0; i < events; ++i) {
    CalendarDate d{};
    split_day(date_of(i), d);
    char line[80];
    std::snprintf(line, sizeof line, "REM %d %s %d +10 MSG Event %05d\n", d.day, kMonths[d.month - 1], d.year, i);
    out << line;
  }
}

// Only what either program reads: no XDG_DATA_HOME of the caller's, no
// locale lookup that one makes and the other not.
std::vector<std::string> plain_env(const fs::path& home) {
  return {"HOME=" + home.string(), "PATH=/usr/bin:/bin", "LANG=C.UTF-8", "TERM=dumb"};
}

std::size_t lines_of(const std::string& path) {
  std::ifstream in(path);
  std::size_t n = 0;
  for (std::string line; std::getline(in, line);) ++n;
  return n;
}

// velmor-cal agenda and remind -q on the same events, interleaved.
void compare_agenda(const fs::path& root, int runs, int events) {
  const fs::path home = root / "agenda-home", none = root / "agenda-none";
  write_velmor_list(home, events);
  fs::create_directories(none);
  write_remind_file(root / "reminders.rem", events);
  std::ofstream(root / "empty.rem");
  const std::string cal = VELMOR_CAL, out_v = (root / "agenda.txt").string(), out_r = (root / "remind.txt").string();
  struct Row {
    const char* what;
    fs::path home, file;
    std::vector<double> velmor, remind;
  } rows[] = {{"agenda", home, root / "reminders.rem", {}, {}}, {"empty", none, root / "empty.rem", {}, {}}};
  for (int run = 0; run < runs; ++run)
    for (Row& row : rows) {
      row.velmor.push_back(timed_run({cal, "agenda"}, out_v, plain_env(row.home)));
      row.remind.push_back(timed_run({"remind", "-q", row.file.string()}, out_r, plain_env(row.home)));
    }
  std::printf("\n%d all-day events with 10 days' notice, median of %d runs\n", events, runs);
  std::printf("%-8s %14s %14s %8s\n", "", "velmor-cal", "remind -q", "ratio");
  for (const Row& row : rows)
    std::printf("%-8s %11.2f ms %11.2f ms %8.2f\n", row.what, median(row.velmor), median(row.remind),
                median(row.velmor) / median(row.remind));
  timed_run({cal, "agenda"}, out_v, plain_env(home));
  timed_run({"remind", "-q", (root / "reminders.rem").string()}, out_r, plain_env(home));
  std::printf("lines    %14zu %14zu\n", lines_of(out_v), lines_of(out_r));
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
  const int events = argc > 2 ? std::atoi(argv[2]) : 20000;
  const int agenda_events = argc > 3 ? std::atoi(argv[3]) : 2002;
  // A median needs one run at least; a Google Benchmark flag is no count.
  if (argc > 4 || runs < 1 || events < 1 || agenda_events < 1) {
    std::fprintf(stderr, "usage: bench_cal [runs] [events] [agenda events], each 1 or more\n");
    return 2;
  }
  char pattern[] = "/tmp/velmor-bench-cal-XXXXXX";
  if (!mkdtemp(pattern)) return 2;
  const fs::path root = pattern;
  const fs::path full = root / "full", empty = root / "empty";
  write_velmor_list(full, events);
  write_calcurse_list(root / "calcurse-full", events);
  const std::string cal = VELMOR_CAL;
  const std::string velmor_ics = (root / "velmor.ics").string();
  const std::string calcurse_ics = (root / "calcurse.ics").string();

  Step v_export, v_import, v_again, v_same, c_export, c_import, c_again, c_same;
  const auto timed = [](Step& step, std::vector<std::string> command, const std::string& out = "/dev/null") {
    step.ms.push_back(timed_run(std::move(command), out, {}, &step.peak_kb));
  };
  const auto velmor = [&](const fs::path& home, std::vector<std::string> args) {
    std::vector<std::string> command = {"env", "-u", "XDG_DATA_HOME", "HOME=" + home.string(), cal};
    command.insert(command.end(), args.begin(), args.end());
    return command;
  };
  const auto calcurse = [&](const fs::path& dir, std::vector<std::string> args) {
    std::vector<std::string> command = {"env", "HOME=" + root.string(), "calcurse", "-D", dir.string()};
    command.insert(command.end(), args.begin(), args.end());
    return command;
  };
  const fs::path same = root / "same", calcurse_empty = root / "calcurse-empty",
                 calcurse_same = root / "calcurse-same";
  for (int run = 0; run < runs; ++run) {
    timed(v_export, velmor(full, {"export", velmor_ics}));
    timed(c_export, calcurse(root / "calcurse-full", {"--export=ical"}), calcurse_ics);
    for (const fs::path& dir : std::vector<fs::path>{empty, same, calcurse_empty, calcurse_same}) {
      fs::remove_all(dir);
      fs::create_directories(dir);
    }
    timed(v_import, velmor(empty, {"import", velmor_ics}));
    timed(c_import, calcurse(calcurse_empty, {"-i", calcurse_ics}));
    // Into the list that holds every event already: nothing is added.
    timed(v_again, velmor(empty, {"import", velmor_ics}));
    timed(c_again, calcurse(calcurse_empty, {"-i", calcurse_ics}));
    timed(v_same, velmor(same, {"import", calcurse_ics}));
    timed(c_same, calcurse(calcurse_same, {"-i", calcurse_ics}));
  }
  const auto size = [](const std::string& p) { return static_cast<double>(fs::file_size(p)); };
  std::printf("%d all-day events, median of %d runs\n", events, runs);
  std::printf("%-16s %14s %14s %8s %12s %12s\n", "", "velmor-cal", "calcurse", "ratio", "velmor-cal", "calcurse");
  const auto row = [](const char* what, const Step& v, const Step& c) {
    std::printf("%-16s %11.1f ms %11.1f ms %8.2f %9ld MB %9ld MB\n", what, median(v.ms), median(c.ms),
                median(v.ms) / median(c.ms), v.peak_kb / 1024, c.peak_kb / 1024);
  };
  row("export", v_export, c_export);
  row("import own", v_import, c_import);
  row("import again", v_again, c_again);
  row("calcurse's file", v_same, c_same);
  std::printf("file     %11.0f KB %11.0f KB\n", size(velmor_ics) / 1024, size(calcurse_ics) / 1024);
  compare_agenda(root, runs * 20, agenda_events);
  fs::remove_all(root);
  return 0;
}
