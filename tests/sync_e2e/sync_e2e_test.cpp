// velmor-cal sync against real CalDAV servers, with a second device on the
// same calendar.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <thread>
#include <tuple>
#include <fstream>
#include <iostream>

#include "calendar/day_number.h"
#include "store/due_rules.h"
#include "tests/support/event_builder.h"
#include "tests/support/eventually.h"
#include "tests/sync_e2e/dav_fixture.h"

using namespace calendar;
using namespace store;

namespace dav_e2e {
namespace {

namespace fs = std::filesystem;

// A record with the tests' defaults: three days' notice, and -1 for an event without a reference
// year.
EventRecord event(const char* text, const char* date, std::int16_t advance = 3, std::int16_t year = -1) {
  return make_event(text, day_of(date), advance, year);
}

// Takes its argument by value, so the caller's vector keeps its order. Texts that begin with
// YYYYMMDD come out by date, then by description, the order texts() and events() use.
std::vector<std::string> sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// Each test gets its own folder, server, phone and home. server_ is declared after dir_ and phone_
// after server_, so they are destroyed in the order phone, server, folder, and the phone's
// reference to the server stays valid as long as it lives.
class SyncE2E : public ::testing::TestWithParam<ServerKind> {
 protected:
  void SetUp() override { start(false); }

  // Called by SetUp without TLS, and once more by the TLS test, which gets a second server in a
  // folder of its own. The order counts: the URL for configure() and the port exist only after the
  // server's start(), and make_calendar() needs it running.
  void start(bool tls) {
    server_ = std::make_unique<DavTestServer>(GetParam(), dir_.path() + (tls ? "/tls-server" : "/server"), tls);
    ASSERT_TRUE(server_->start()) << "the server did not start";
    phone_ = std::make_unique<Phone>(*server_);
    phone_->make_calendar();
    home_ = dir_.path() + "/home";
    fs::create_directories(home_);
    password_file_ = dir_.path() + "/password";
    set_password(server_->password());
    configure(server_->root_url());
  }

  // The password reaches velmor-cal through its password command, from a
  // file: never through an argument list.
  void set_password(const std::string& password) {
    std::ofstream(password_file_) << password << "\n";
  }

  // Writes the settings of whichever home home_ names now, replacing the old file whole. A test
  // that turns home_ to another folder must call this again, since the new home has no settings.
  // User and password lines are left out for a server without a login, and extra is appended as it
  // is.
  void configure(const std::string& url, const std::string& extra = "") {
    fs::create_directories(home_ + "/.config/velmor");
    std::ofstream conf(home_ + "/.config/velmor/sync.conf");
    conf << "url = " << url << "\n";
    if (server_->needs_login())
      conf << "user = " << server_->user() << "\npassword_command = /bin/cat " << password_file_ << "\n";
    conf << extra;
  }

  // All four variables point into home_, so a run reads and writes that home's settings, list and
  // state. Changing home_ between calls is how the tests play a second device.
  RunResult sync(std::vector<std::string> args = {}) {
    std::vector<std::string> argv = {velmor_cal(), "sync"};
    argv.insert(argv.end(), args.begin(), args.end());
    return run(argv, {{"HOME", home_},
                      {"XDG_CONFIG_HOME", home_ + "/.config"},
                      {"XDG_DATA_HOME", home_ + "/.local/share"},
                      {"XDG_STATE_HOME", home_ + "/.local/state"}});
  }

  // A sync that must succeed; its summary line.
  std::string synced(std::vector<std::string> args = {}) {
    // With -v the summary is the last line, after the lines for single events. Those are kept in
    // last_out_, which most callers print when the summary is not the expected one.
    args.push_back("-v");
    RunResult r = sync(args);
    // EXPECT and not ASSERT, because ASSERT returns without a value and this method must return a
    // string. A failed sync is reported here, and the caller's comparison then usually fails as
    // well.
    EXPECT_EQ(r.exit_code, 0) << r.err;
    last_out_ = r.out;
    std::string line = r.out;
    while (!line.empty() && line.back() == '\n') line.pop_back();
    // Trailing newlines are gone by now, so the last newline left is the one before the summary.
    // Output of a single line has none and is returned whole.
    std::size_t last = line.rfind('\n');
    return last == std::string::npos ? line : line.substr(last + 1);
  }

  // A new ListFile on each call, built for the present home_, so it reads what the last sync
  // stored and not what an earlier object had loaded.
  ListFile list() { return ListFile(home_); }
  std::string state_file() const { return home_ + "/.local/share/velmor/bin/sync-state.json"; }

  TempDir dir_;
  std::unique_ptr<DavTestServer> server_;
  std::unique_ptr<Phone> phone_;
  std::string home_, password_file_;
  std::string last_out_;  // -v lines of the last synced()
};

TEST_P(SyncE2E, FirstSyncBothWaysThenFewRequestsForNoChangeAndForOne) {
  list().write({event("Alpha", "20300110"), event("Bravo", "20300220", 0, 1990)});
  phone_->add("Charlie", "20300315");
  // Charlie comes in, Alpha and Bravo go out. The counts are seen from the list: "in" changes the
  // list, "out" changes the server.
  EXPECT_EQ(synced(), "1 in, 2 out, 0 conflicts kept, 0 server events left as they are");
  const std::vector<std::string> all = {"20300110 Alpha", "20300220 Bravo", "20300315 Charlie"};
  EXPECT_EQ(list().texts(), all);
  EXPECT_EQ(phone_->events(), all);
  // A second device with an empty list: the first sync the other way.
  {
    // The second home has neither list nor state, so all three events come in and nothing goes
    // out. home_ is put back afterwards, because the request counts below are about the first
    // device.
    std::string first_home = home_;
    home_ = dir_.path() + "/desktop";
    configure(server_->root_url());
    EXPECT_EQ(synced(), "3 in, 0 out, 0 conflicts kept, 0 server events left as they are");
    EXPECT_EQ(list().texts(), all);
    home_ = first_home;
  }

  // The server's log counts the phone's requests too, so the number is read right before each sync
  // and nothing else talks to the server until the difference is taken.
  int before = server_->requests();
  EXPECT_EQ(synced(), "0 in, 0 out, 0 conflicts kept, 0 server events left as they are");
  const int unchanged = server_->requests() - before;
  EXPECT_LE(unchanged, 2);
  // Nothing changed since (the token included): the state file stays as
  // it was, not even rewritten.
  auto stamp = [&] {
    // The inode shows a file replaced by a new one under the same name, the nanosecond time one
    // written in place. Equal stamps rule out both.
    struct stat st {};
    stat(state_file().c_str(), &st);
    return std::to_string(st.st_ino) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec);
  };
  const std::string stamp_before = stamp();
  EXPECT_EQ(synced(), "0 in, 0 out, 0 conflicts kept, 0 server events left as they are");
  EXPECT_EQ(stamp(), stamp_before);

  phone_->move("Charlie", "20300316");
  // Read after the phone's move, so that the phone's own requests do not count towards the limit
  // of three.
  before = server_->requests();
  EXPECT_EQ(synced(), "1 in, 0 out, 0 conflicts kept, 0 server events left as they are");
  const int one_in = server_->requests() - before;
  EXPECT_LE(one_in, 3);

  std::vector<EventRecord> events = list().read();
  for (EventRecord& e : events)
    if (std::strcmp(e.description, "Alpha") == 0) {
      // Changing remind_date alone would leave the notify date of the old day in the record, so
      // the tests derive it again after each edit of a date or a notice.
      e.remind_date = day_of("20300111");
      derive_notify_date(e);
    }
  list().write(events);
  before = server_->requests();
  EXPECT_EQ(synced(), "0 in, 1 out, 0 conflicts kept, 0 server events left as they are");
  const int one_out = server_->requests() - before;
  EXPECT_LE(one_out, 3);
  EXPECT_EQ(phone_->events(), (std::vector<std::string>{"20300111 Alpha", "20300220 Bravo", "20300316 Charlie"}));
  std::cout << "requests: unchanged " << unchanged << ", one change in " << one_in << ", one change out "
            << one_out << "\n";
}

TEST_P(SyncE2E, EachSideAddsMovesChangesAndDeletes) {
  list().write({event("Apple", "20300101"), event("Banana", "20300102"), event("Cherry", "20300103"),
                event("Fig", "20300106"), event("Grape", "20300107"), event("Hazel", "20300108")});
  // All six must be known to both sides first. Without that common state the next sync could not
  // tell a deletion on one side from an addition on the other.
  ASSERT_EQ(synced(), "0 in, 6 out, 0 conflicts kept, 0 server events left as they are");

  // Four changes here and four in the list below, each to a different event: moved, renamed,
  // deleted and added on either side. No event is touched twice, so no conflict may come of it.
  phone_->move("Apple", "20300201");
  phone_->rename("Banana", "Blueberry");
  phone_->remove("Cherry");
  phone_->add("Elder", "20300105");
  std::vector<EventRecord> events = list().read();
  std::vector<EventRecord> next;
  for (EventRecord e : events) {
    if (std::strcmp(e.description, "Fig") == 0) e.remind_date = day_of("20300306");
    if (std::strcmp(e.description, "Grape") == 0) std::strcpy(e.description, "Grapefruit");
    // Leaving the record out of the vector that is written back is how these tests delete an event
    // from the list.
    if (std::strcmp(e.description, "Hazel") == 0) continue;
    derive_notify_date(e);
    next.push_back(e);
  }
  next.push_back(event("Ivy", "20300109"));
  list().write(next);

  // In: Apple, Blueberry, Cherry's deletion, Elder. Out: Fig, Grapefruit, Hazel's deletion, Ivy.
  // Deletions count like other changes.
  EXPECT_EQ(synced(), "4 in, 4 out, 0 conflicts kept, 0 server events left as they are") << last_out_;
  const std::vector<std::string> expected = {"20300105 Elder", "20300109 Ivy",    "20300102 Blueberry",
                                             "20300201 Apple", "20300306 Fig",    "20300107 Grapefruit"};
  EXPECT_EQ(list().texts(), sorted(expected));
  EXPECT_EQ(phone_->events(), sorted(expected));
  // Six events, two of them deleted and two added, make six again. A move or rename sent as a new
  // item beside the old one would raise the number.
  EXPECT_EQ(phone_->items(), 6);  // changed in place, not added anew
  EXPECT_EQ(synced(), "0 in, 0 out, 0 conflicts kept, 0 server events left as they are");
}

TEST_P(SyncE2E, NoticeAndYearChangesTravelBothWaysOnTheSameEvent) {
  list().write({event("Alpha", "20300110", 3), event("Bravo", "20300220", 5, 1990)});
  // rfind with position 0 can match at the start only, so this compares the beginning of the
  // summary and leaves its rest open.
  ASSERT_EQ(synced().rfind("0 in, 2 out", 0), 0u);
  // The phone changes Alpha's notice from 3 to 10 days, while the list changes Bravo's from 5 to 7
  // and its year from 1990 to 1991. Neither date nor text moves, so the sync has to compare these
  // fields as well.
  phone_->alarm("Alpha", 10);
  std::vector<EventRecord> events = list().read();
  for (EventRecord& e : events) {
    if (std::strcmp(e.description, "Bravo") != 0) continue;
    e.advance_days = 7;
    e.reference_year = 1991;
    derive_notify_date(e);
  }
  list().write(events);
  EXPECT_EQ(synced(), "1 in, 1 out, 0 conflicts kept, 0 server events left as they are") << last_out_;
  for (const EventRecord& e : list().read()) {
    const bool alpha = std::strcmp(e.description, "Alpha") == 0;
    EXPECT_EQ(e.advance_days, alpha ? 10 : 7) << e.description;
    // The rule between the three fields must hold for a notice that came from the phone too: with
    // 10 days' notice, Alpha of 10 January is notified on 31 December.
    EXPECT_EQ(e.notify_date, e.remind_date - e.advance_days) << e.description;
    EXPECT_EQ(e.reference_year, alpha ? -1 : 1991) << e.description;
  }
  EXPECT_EQ(phone_->alarms(), (std::vector<std::string>{"Alpha: 10", "Bravo: 7"}));
  EXPECT_EQ(phone_->items(), 2);
  // A device that starts afresh gets the same notices and year.
  home_ = dir_.path() + "/desktop";
  configure(server_->root_url());
  EXPECT_EQ(synced(), "2 in, 0 out, 0 conflicts kept, 0 server events left as they are");
  for (const EventRecord& e : list().read()) {
    const bool alpha = std::strcmp(e.description, "Alpha") == 0;
    EXPECT_EQ(e.advance_days, alpha ? 10 : 7) << e.description;
    EXPECT_EQ(e.reference_year, alpha ? -1 : 1991) << e.description;
  }
}

TEST_P(SyncE2E, AChangeInTheListKeepsWhatElseThePhonesEventHolds) {
  // Three kinds of item the list can hold only in part: a date with a place, a description and an
  // alarm of its own, an event with a time, and a yearly one that began in 2000.
  phone_->add_raw({{"party",
                    "DTSTART;VALUE=DATE:20300105\r\nSUMMARY:Party\r\nLOCATION:The boathouse\r\n"
                    "DESCRIPTION:Bring the cake\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Party\r\n"
                    "TRIGGER:-PT15M\r\nEND:VALARM\r\n"},
                   {"dentist", "DTSTART:20300106T100000Z\r\nDTEND:20300106T110000Z\r\nSUMMARY:Dentist\r\n"},
                   {"wedding", "DTSTART;VALUE=DATE:20000615\r\nRRULE:FREQ=YEARLY\r\nSUMMARY:Wedding\r\n"}});
  ASSERT_EQ(synced(), "3 in, 0 out, 0 conflicts kept, 0 server events left as they are") << last_out_;
  std::vector<EventRecord> events = list().read();
  for (EventRecord& e : events) {
    // One edit for each: Party two days later, Dentist a notice of two days, Wedding one day
    // later. Each must change just its own line of the server's item.
    if (std::strcmp(e.description, "Party") == 0) e.remind_date = day_of("20300107");
    if (std::strcmp(e.description, "Dentist") == 0) e.advance_days = 2;
    if (std::strcmp(e.description, "Wedding") == 0) e.remind_date += 1;
    derive_notify_date(e);
  }
  list().write(events);
  EXPECT_EQ(synced(), "0 in, 3 out, 0 conflicts kept, 0 server events left as they are") << last_out_;
  const std::string party = phone_->raw_data({"party"});
  // The start moves to the 7th, while place, description and the alarm of 15 minutes, none of
  // which the list can show, are still there.
  for (const char* line : {"LOCATION:The boathouse", "DESCRIPTION:Bring the cake", "TRIGGER:-PT15M",
                           "DTSTART;VALUE=DATE:20300107"})
    EXPECT_NE(party.find(line), std::string::npos) << line << " in\n" << party;
  const std::string dentist = phone_->raw_data({"dentist"});
  // The two days' notice arrives as a trigger of minus two days, and the event keeps its times of
  // day although the list has only its date.
  for (const char* line : {"DTSTART:20300106T100000Z", "DTEND:20300106T110000Z", "TRIGGER:-P2D"})
    EXPECT_NE(dentist.find(line), std::string::npos) << line << " in\n" << dentist;
  const std::string wedding = phone_->raw_data({"wedding"});
  // The list holds a coming occurrence, yet the item's first date goes from 15 to 16 June 2000.
  // The day's shift is applied to the start of the series; writing the list's date there would cut
  // off the years before.
  for (const char* line : {"DTSTART;VALUE=DATE:20000616", "RRULE:FREQ=YEARLY"})
    EXPECT_NE(wedding.find(line), std::string::npos) << line << " in\n" << wedding;
  // Read back, each is the list's event as it is now.
  const std::vector<std::string> texts = list().texts();
  home_ = dir_.path() + "/desktop";
  configure(server_->root_url());
  EXPECT_EQ(synced(), "3 in, 0 out, 0 conflicts kept, 0 server events left as they are") << last_out_;
  // Compared with the first device's texts: a fresh reading of the edited items must give the same
  // dates, so writing and reading agree.
  EXPECT_EQ(list().texts(), texts);
}

TEST_P(SyncE2E, ChangedOnBothSidesKeepsBothAndAChangeWinsOverADeletion) {
  list().write({event("Xray", "20300301"), event("Yankee", "20300302"), event("Zulu", "20300303")});
  ASSERT_EQ(synced().rfind("0 in, 3 out", 0), 0u);
  // Three pairs: Xray moved on both sides, Yankee moved on the phone but deleted in the list, Zulu
  // deleted on the phone but moved in the list.
  phone_->move("Xray", "20300401");
  phone_->move("Yankee", "20300402");
  phone_->remove("Zulu");
  std::vector<EventRecord> next;
  for (EventRecord e : list().read()) {
    if (std::strcmp(e.description, "Xray") == 0) e.remind_date = day_of("20300501");
    if (std::strcmp(e.description, "Yankee") == 0) continue;
    if (std::strcmp(e.description, "Zulu") == 0) e.remind_date = day_of("20300503");
    derive_notify_date(e);
    next.push_back(e);
  }
  list().write(next);

  RunResult r = sync({"-v"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // The line names the list's version, 1 May. Only Xray is a conflict; for a change against a
  // deletion the change wins, and the count stays at one.
  EXPECT_NE(r.out.find("conflict: 2030-05-01 Xray was changed on both sides: both kept"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("1 conflict kept"), std::string::npos) << r.out;
  // Xray stands here twice, with the phone's date and with the list's. Both sides must end with
  // the same four events, and the next sync must find nothing left to settle.
  const std::vector<std::string> expected = {"20300401 Xray", "20300402 Yankee", "20300501 Xray", "20300503 Zulu"};
  EXPECT_EQ(list().texts(), expected);
  EXPECT_EQ(phone_->events(), expected);
  EXPECT_EQ(synced(), "0 in, 0 out, 0 conflicts kept, 0 server events left as they are");
}

TEST_P(SyncE2E, AFirstSyncPairsEqualEventsInsteadOfDoublingThem) {
  list().write({event("Alpha", "20300110", 3), event("Bravo", "20300220")});
  phone_->add("Alpha", "20300110");
  phone_->add("Zulu", "20300601");
  // Bravo goes out and Zulu comes in. The phone holds only one other event, so the second "in" is
  // Alpha, paired by its text and date; the list gives it three days' notice, the phone added no
  // alarm.
  EXPECT_EQ(synced(), "2 in, 1 out, 0 conflicts kept, 0 server events left as they are");
  const std::vector<std::string> all = {"20300110 Alpha", "20300220 Bravo", "20300601 Zulu"};
  EXPECT_EQ(list().texts(), all);
  EXPECT_EQ(phone_->events(), all);
  // Alpha uploaded as an item of its own would make four.
  EXPECT_EQ(phone_->items(), 3);
}

TEST_P(SyncE2E, ChangesOnThePhoneDuringTheSyncAreAnsweredBy412AndNotOverwritten) {
  // The calendar is found through the proxy, but phone_ still talks straight to the server, so its
  // edits inside the hook do not run into the hook again.
  Proxy proxy(server_->port());
  configure("http://127.0.0.1:" + std::to_string(proxy.port()) + "/");
  list().write({event("Xray", "20300301"), event("Yankee", "20300302")});
  ASSERT_EQ(synced().rfind("0 in, 2 out", 0), 0u);
  // Both land after the sync's listing, before its first write.
  std::atomic<bool> raced{false};
  proxy.before_request([&](const std::string& method, const std::string&, int) {
    // The first write is held back while the phone moves both events. By then the sync has made
    // its plan from the old versions, so its upload of Xray and its deletion of Yankee both rest
    // on outdated ETags.
    if ((method == "PUT" || method == "DELETE") && !raced) {
      // Set before the phone's edits, so that they are made once and later writes of the sync pass
      // untouched.
      raced = true;
      phone_->move("Xray", "20300401");
      phone_->move("Yankee", "20300402");
    }
    return true;
  });
  std::vector<EventRecord> next;
  for (EventRecord e : list().read()) {
    if (std::strcmp(e.description, "Yankee") == 0) continue;  // deleted here
    e.remind_date = day_of("20300501");
    derive_notify_date(e);
    next.push_back(e);
  }
  list().write(next);
  RunResult r = sync({"-v"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_TRUE(raced);
  const std::vector<std::string> answers = proxy.answers();
  // 412 is HTTP's Precondition Failed. One for the PUT and one for the DELETE show that both kinds
  // of write named the version they meant to replace, and that the server turned them down.
  EXPECT_NE(std::find(answers.begin(), answers.end(), "PUT 412"), answers.end());
  EXPECT_NE(std::find(answers.begin(), answers.end(), "DELETE 412"), answers.end());
  // Only Xray counts. Yankee was changed there and deleted here, so it comes back without being
  // called a conflict.
  EXPECT_NE(r.out.find("1 conflict kept"), std::string::npos) << r.out;
  // The moved Xray is kept beside the list's; the deletion loses to the change.
  const std::vector<std::string> expected = {"20300401 Xray", "20300402 Yankee", "20300501 Xray"};
  EXPECT_EQ(list().texts(), expected);
  EXPECT_EQ(phone_->events(), expected);
  EXPECT_EQ(synced(), "0 in, 0 out, 0 conflicts kept, 0 server events left as they are");
}

TEST_P(SyncE2E, TheServerKilledInTheMiddleThenASyncThatCompletes) {
  std::vector<EventRecord> events;
  for (int i = 0; i < 30; ++i) {
    // Pads the day to two digits: i = 0 gives 20300701, i = 29 gives 20300730.
    std::string date = "203007" + std::string(i + 1 < 10 ? "0" : "") + std::to_string(i + 1);
    events.push_back(event(("Event " + std::to_string(i)).c_str(), date.c_str()));
  }
  list().write(events);
  phone_->add("From the phone", "20300801");
  const std::string before = list().bytes();
  Proxy proxy(server_->port());
  configure("http://127.0.0.1:" + std::to_string(proxy.port()) + "/");
  std::atomic<int> puts{0};
  proxy.before_request([&](const std::string& method, const std::string&, int) {
    // The tenth upload is dropped before it reaches the server, so at most nine events are stored
    // when the server dies. ++puts runs for PUT only, since && stops at another method.
    if (method == "PUT" && ++puts == 10) {
      server_->kill();
      return false;
    }
    return true;
  });
  RunResult cut = sync();
  EXPECT_EQ(cut.exit_code, 1);
  EXPECT_NE(cut.err.find("velmor-cal: sync: "), std::string::npos);
  // Uploads were made by now, but the event from the phone must not be in the list yet: the list
  // is written only when a sync gets through.
  EXPECT_EQ(list().bytes(), before);  // the list is as it was

  // The hook is taken out before the restart, or it would go on counting. The server comes back on
  // the same port, so the proxy's target stays right.
  proxy.before_request(nullptr);
  ASSERT_TRUE(server_->restart());
  RunResult again = sync();
  ASSERT_EQ(again.exit_code, 0) << again.err;
  std::vector<std::string> texts = list().texts();
  // Thirty events of the list and one of the phone. The set of texts has the same size only if
  // none came back doubled from the uploads made before the cut.
  EXPECT_EQ(texts.size(), 31u);
  EXPECT_EQ(std::set<std::string>(texts.begin(), texts.end()).size(), 31u);
  EXPECT_EQ(phone_->events(), texts);
  EXPECT_EQ(phone_->items(), 31);
  EXPECT_EQ(synced(), "0 in, 0 out, 0 conflicts kept, 0 server events left as they are");

  // Killed once the server has stored a change and a new event, before
  // either answer reaches the sync.
  std::vector<EventRecord> more = list().read();
  // One changed event and five new ones, so that the cut below can hit an upload over an existing
  // item as well as one that makes a new item.
  for (EventRecord& e : more)
    if (std::strcmp(e.description, "Event 0") == 0) {
      e.remind_date = day_of("20300901");
      derive_notify_date(e);
    }
  for (int i = 0; i < 5; ++i) more.push_back(event(("Later " + std::to_string(i)).c_str(), "20301001"));
  list().write(more);
  std::atomic<int> written{0};
  proxy.after_answer([&](const std::string& method, const std::string&, int status) {
    // Here the server has stored the write and answered with a 2xx; the kill and the dropped
    // connection lose only the answer. The sync cannot know whether its second write was done.
    if (method == "PUT" && status / 100 == 2 && ++written == 2) {
      server_->kill();
      return false;
    }
    return true;
  });
  RunResult lost = sync();
  EXPECT_EQ(lost.exit_code, 1);
  EXPECT_EQ(written, 2);
  proxy.after_answer(nullptr);
  ASSERT_TRUE(server_->restart());
  RunResult completes = sync({"-v"});
  ASSERT_EQ(completes.exit_code, 0) << completes.err;
  // The items written before the cut differ from the last known state on both sides. They must be
  // recognised as the sync's own writes and not reported as changes of the phone.
  EXPECT_NE(completes.out.find("0 conflicts kept"), std::string::npos) << completes.out;
  texts = list().texts();
  // 31 and the five new ones. Event 0 must be there once with its new date and not at all with the
  // old one; a lost answer taken for a failed write would leave a double.
  EXPECT_EQ(texts.size(), 36u);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "20300901 Event 0"), 1);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "20300701 Event 0"), 0);
  EXPECT_EQ(phone_->events(), texts);
  EXPECT_EQ(phone_->items(), 36);
  EXPECT_EQ(synced(), "0 in, 0 out, 0 conflicts kept, 0 server events left as they are");
}

TEST_P(SyncE2E, AConflictAndADeletionCutOffByTheServerAreSettledOnceByTheNextSync) {
  Proxy proxy(server_->port());
  configure("http://127.0.0.1:" + std::to_string(proxy.port()) + "/");
  list().write({event("Xray", "20300301"), event("Yankee", "20300302"), event("Zulu", "20300303")});
  ASSERT_EQ(synced().rfind("0 in, 3 out", 0), 0u);
  // Xray is moved on the phone and, below, to another date in the list: a conflict. Yankee is
  // deleted from the list, which the sync has to carry to the server.
  phone_->move("Xray", "20300401");
  std::vector<EventRecord> next;
  for (EventRecord e : list().read()) {
    if (std::strcmp(e.description, "Yankee") == 0) continue;
    if (std::strcmp(e.description, "Xray") == 0) e.remind_date = day_of("20300501");
    derive_notify_date(e);
    next.push_back(e);
  }
  list().write(next);
  const std::string before = list().bytes();
  // First the deletion is done and its answer lost, then the upload of
  // the list's side of the conflict.
  for (const std::string method : {"DELETE", "PUT"}) {
    std::atomic<bool> cut{false};
    proxy.after_answer([&](const std::string& m, const std::string&, int status) {
      // Lets everything pass but the first successful answer to this round's method. exchange
      // stands last, so cut is set only when method and status both fit, and further answers are
      // not cut.
      if (m != method || status / 100 != 2 || cut.exchange(true)) return true;
      server_->kill();
      return false;
    });
    RunResult r = sync();
    EXPECT_EQ(r.exit_code, 1) << method;
    EXPECT_TRUE(cut) << method << ": " << r.err;
    // After either cut the list is byte for byte as before: the phone's side of the conflict is
    // not stored until a whole sync succeeds.
    EXPECT_EQ(list().bytes(), before) << method;
    // The hook refers to this round's cut, which goes out of scope here, so it must be removed
    // before the round ends.
    proxy.after_answer(nullptr);
    ASSERT_TRUE(server_->restart());
  }
  // Nothing is left to send: Yankee went in the first round, the list's Xray in the second. What
  // remains is to take the phone's Xray into the list, and the conflict is counted once although
  // three syncs met it.
  EXPECT_EQ(synced(), "0 in, 0 out, 1 conflict kept, 0 server events left as they are") << last_out_;
  const std::vector<std::string> expected = {"20300303 Zulu", "20300401 Xray", "20300501 Xray"};
  EXPECT_EQ(list().texts(), expected);
  EXPECT_EQ(phone_->events(), expected);
  EXPECT_EQ(synced(), "0 in, 0 out, 0 conflicts kept, 0 server events left as they are");
}

TEST_P(SyncE2E, ASyncWhileAMenuHoldsTheListOpenLosesNothing) {
  list().write({event("Alpha", "20300110")});
  ASSERT_EQ(synced().rfind("0 in, 1 out", 0), 0u);
  // An object of its own that lives through the sync, so it still holds the list as loaded before
  // Zulu came. list() would load anew.
  ListFile menu(home_);
  menu.read();  // the menu's load, long before its store
  phone_->add("Zulu", "20300601");
  EXPECT_EQ(synced(), "1 in, 0 out, 0 conflicts kept, 0 server events left as they are");
  menu.add_to_loaded_and_store(event("Bravo", "20300220"));
  // Only Bravo goes out. Had the menu's store written back its old list without Zulu, the sync
  // would take that for a deletion and remove Zulu from the server.
  EXPECT_EQ(synced(), "0 in, 1 out, 0 conflicts kept, 0 server events left as they are") << last_out_;
  const std::vector<std::string> all = {"20300110 Alpha", "20300220 Bravo", "20300601 Zulu"};
  EXPECT_EQ(list().texts(), all);
  EXPECT_EQ(phone_->events(), all);
}

TEST_P(SyncE2E, WithoutChangeTokensETagsAndMultigetDoTheSameInFewRequests) {
  Proxy proxy(server_->port());
  // Set before the first sync, so no change token is ever handed out through this proxy and the
  // client has to compare ETags from the start.
  proxy.hide_sync_collection = true;
  configure("http://127.0.0.1:" + std::to_string(proxy.port()) + "/");
  list().write({event("Alpha", "20300110"), event("Bravo", "20300220")});
  phone_->add("Charlie", "20300315");
  EXPECT_EQ(synced(), "1 in, 2 out, 0 conflicts kept, 0 server events left as they are");
  // Counted at the proxy, which the phone's own requests do not pass, unlike in the server's log.
  int before = proxy.requests();
  EXPECT_EQ(synced(), "0 in, 0 out, 0 conflicts kept, 0 server events left as they are");
  EXPECT_EQ(proxy.requests() - before, 1);  // one PROPFIND of the ETags
  phone_->move("Charlie", "20300316");
  phone_->remove("Bravo");
  before = proxy.requests();
  // Charlie's move and Bravo's deletion. The deletion shows by Bravo's absence from the listing,
  // so only Charlie's data has to be fetched.
  EXPECT_EQ(synced(), "2 in, 0 out, 0 conflicts kept, 0 server events left as they are");
  EXPECT_EQ(proxy.requests() - before, 2);  // and one multiget of what changed
  EXPECT_EQ(list().texts(), (std::vector<std::string>{"20300110 Alpha", "20300316 Charlie"}));
  EXPECT_EQ(phone_->events(), list().texts());
}

TEST_P(SyncE2E, DiscoveryFromTheCalendarItsPrincipalOrTheRootAndAStaleToken) {
  list().write({event("Alpha", "20300110")});
  // The user's own address differs by server: "ann/" on Radicale, "user/" on Xandikos.
  const std::string principal =
      server_->root_url() + (GetParam() == ServerKind::kRadicale ? "ann/" : "user/");
  for (const std::string& url : {server_->calendar_url(), principal, server_->root_url()}) {
    SCOPED_TRACE(url);
    configure(url);
    RunResult r = sync({"-v"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // Whichever URL the settings name, discovery must end at the same collection, and -v prints
    // it.
    EXPECT_NE(r.out.find("calendar: " + server_->calendar_url() + "\n"), std::string::npos) << r.out;
  }
  EXPECT_EQ(phone_->items(), 1);  // the same calendar under three URLs: paired, not doubled
  // A change token the server no longer knows: a full listing instead.
  std::ifstream in(state_file());
  std::string state(std::istreambuf_iterator<char>(in), {});
  in.close();
  const std::size_t token = state.find("\"token\": \"");
  ASSERT_NE(token, std::string::npos);
  // The searched text is ten characters long, so token + 10 is the first character of the value:
  // "abc" becomes "stale-abc", a token the server did not give out.
  state.insert(token + 10, "stale-");
  std::ofstream(state_file()) << state;
  phone_->add("Zulu", "20300601");
  // Zulu alone comes in. The full listing names Alpha too, which must be matched with the state
  // and not counted as new. The sync after it shows that normal running resumes.
  EXPECT_EQ(synced(), "1 in, 0 out, 0 conflicts kept, 0 server events left as they are") << last_out_;
  EXPECT_EQ(synced(), "0 in, 0 out, 0 conflicts kept, 0 server events left as they are");
}

TEST_P(SyncE2E, ServerEventsTheListCannotHoldAreLeftAndCounted) {
  // uid, lines, taken into the list
  const std::vector<std::tuple<std::string, std::string, bool>> items = {
      {"trip", "DTSTART;VALUE=DATE:20300101\r\nDTEND;VALUE=DATE:20300105\r\nSUMMARY:Trip\r\n", false},
      {"gym", "DTSTART;VALUE=DATE:20300101\r\nRRULE:FREQ=WEEKLY\r\nSUMMARY:Gym\r\n", false},
      {"biennial", "DTSTART;VALUE=DATE:20300301\r\nRRULE:FREQ=YEARLY;INTERVAL=2\r\nSUMMARY:Biennial\r\n", false},
      {"early", "DTSTART;VALUE=DATE:19600101\r\nSUMMARY:Early\r\n", false},
      {"late", "DTSTART;VALUE=DATE:20800101\r\nSUMMARY:Late\r\n", false},
      {"meeting", "DTSTART:20300102T100000Z\r\nDTEND:20300102T110000Z\r\nSUMMARY:Meeting\r\n", true},
      {"wedding", "DTSTART;VALUE=DATE:20000615\r\nRRULE:FREQ=YEARLY\r\nSUMMARY:Wedding\r\n", true},
  };
  std::vector<std::pair<std::string, std::string>> raw;
  std::vector<std::string> left;
  // The third field sorts the items: uids the list cannot take are collected in left, which is
  // used to compare their raw data before and after.
  for (const auto& [uid, lines, taken] : items) {
    raw.emplace_back(uid, lines);
    if (!taken) left.push_back(uid);
  }
  phone_->add_raw(raw);
  const std::string stored = phone_->raw_data(left);
  list().write({event("Alpha", "20300110")});
  // Meeting and Wedding come in, Alpha goes out. The other five are a span of days, a weekly rule,
  // a rule for every second year, and dates in 1960 and 2080.
  EXPECT_EQ(synced(), "2 in, 1 out, 0 conflicts kept, 5 server events left as they are") << last_out_;
  // A timed event keeps its date; a yearly one comes on its next date.
  const std::time_t now = std::time(nullptr);
  std::tm today{};
  localtime_r(&now, &today);
  // tm_mon counts from 0, so 5 is June. On 15 June or before, the wedding falls in this year, from
  // 16 June on in the next: 16 June 2031 gives 2032, and the expected text is "20320615 Wedding".
  const int year = today.tm_year + 1900 + (today.tm_mon > 5 || (today.tm_mon == 5 && today.tm_mday > 15));
  EXPECT_EQ(list().texts(),
            sorted({"20300102 Meeting", "20300110 Alpha", std::to_string(year) + "0615 Wedding"}));
  EXPECT_EQ(synced(), "0 in, 0 out, 0 conflicts kept, 5 server events left as they are");
  // Emptying the list deletes what it synced, never what it left alone.
  list().write({});
  // The three are Alpha, Meeting and Wedding. Deleting all three synced events passes without a
  // question here, while AListWipedHereStopsBeforeTheCalendarIsEmptied is stopped at five.
  EXPECT_EQ(synced(), "0 in, 3 out, 0 conflicts kept, 5 server events left as they are") << last_out_;
  EXPECT_EQ(phone_->items(), 5);
  // The same bytes as before the first sync, so the items left alone were not even rewritten.
  EXPECT_EQ(phone_->raw_data(left), stored);
}

TEST_P(SyncE2E, HolidaysOfTheFillAreSentOnlyWhenAsked) {
  // The record has no flag for a holiday. What sets the first event apart from Alpha is its text,
  // with the marks around it, its date and its notice of five days.
  list().write({event("\x11\x11\x11 Christmas Day \x10\x10\x10", "20301225", 5), event("Alpha", "20300110")});
  EXPECT_EQ(synced(), "0 in, 1 out, 0 conflicts kept, 0 server events left as they are");
  EXPECT_EQ(phone_->events(), (std::vector<std::string>{"20300110 Alpha"}));
  // The plain sync passed the holiday over without counting it, and must not have noted it as
  // sent, or the option would now find nothing to do.
  EXPECT_EQ(synced({"--holidays"}), "0 in, 1 out, 0 conflicts kept, 0 server events left as they are");
  EXPECT_EQ(phone_->items(), 2);
}

TEST_P(SyncE2E, ADryRunPrintsBothWaysAndChangesNothing) {
  list().write({event("Alpha", "20300110")});
  ASSERT_EQ(synced().rfind("0 in, 1 out", 0), 0u);
  phone_->add("Echo", "20300105");
  std::vector<EventRecord> events = list().read();
  events.push_back(event("Foxtrot", "20300106"));
  list().write(events);
  const std::string list_before = list().bytes();
  // The state file's bytes are kept as well as the list's. A dry run that stored a new change
  // token would make the next sync miss Echo.
  const std::string state_before = [&] {
    std::ifstream in(state_file());
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  RunResult r = sync({"--dry-run", "-v"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("in: added 2030-01-05 Echo"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("out: added 2030-01-06 Foxtrot"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("dry run, nothing changed: 1 in, 1 out"), std::string::npos) << r.out;
  EXPECT_EQ(list().bytes(), list_before);
  std::ifstream in(state_file());
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), state_before);
  EXPECT_EQ(phone_->events(), (std::vector<std::string>{"20300105 Echo", "20300110 Alpha"}));
  // The real sync does just what the dry run announced, one each way, which also shows that the
  // dry run used nothing up.
  EXPECT_EQ(synced(), "1 in, 1 out, 0 conflicts kept, 0 server events left as they are");
}

TEST_P(SyncE2E, RemindAgainNextYearMovesTheListsEventOnThePhoneAndLeavesAYearlyOneAsItIs) {
  phone_->add_raw("wedding", "DTSTART;VALUE=DATE:20000615\r\nRRULE:FREQ=YEARLY\r\nSUMMARY:Wedding\r\n");
  list().write({event("Alpha", "20300110")});
  ASSERT_EQ(synced(), "1 in, 1 out, 0 conflicts kept, 0 server events left as they are") << last_out_;
  // Kept as raw data, so that even a rewrite with the same meaning would show in the comparison
  // below.
  const std::string wedding = phone_->raw_data({"wedding"});
  // What the login search's "Remind Again Next Year" does to each.
  std::vector<EventRecord> events = list().read();
  for (EventRecord& e : events) {
    CalendarDate d{};
    split_day(e.remind_date, d);
    // Both events move one year on. For Alpha that is a new date, 2031 instead of 2030; the
    // wedding stays on 15 June, a day its yearly rule covers already.
    e.remind_date = day_number(d.month, d.day, static_cast<std::int16_t>(d.year + 1));
    derive_notify_date(e);
  }
  list().write(events);
  // Only Alpha goes out. The wedding's later date in the list is no change to the series and must
  // not be sent as one.
  EXPECT_EQ(synced(), "0 in, 1 out, 0 conflicts kept, 0 server events left as they are") << last_out_;
  std::vector<std::string> on_phone = phone_->events();
  // ASSERT, because the next line reads the second element. Events are sorted by date, and Alpha
  // in 2031 comes after the wedding.
  ASSERT_EQ(on_phone.size(), 2u);
  EXPECT_EQ(on_phone[1], "20310110 Alpha");
  EXPECT_EQ(phone_->raw_data({"wedding"}), wedding);
  EXPECT_EQ(synced(), "0 in, 0 out, 0 conflicts kept, 0 server events left as they are") << last_out_;
}

TEST_P(SyncE2E, AnEventThePhoneMakesWeeklyLeavesTheListAndComesBackOnceItIsOneDayAgain) {
  list().write({event("Alpha", "20300110"), event("Bravo", "20300111")});
  ASSERT_EQ(synced().rfind("0 in, 2 out", 0), 0u);
  phone_->repeat("Bravo", "FREQ=WEEKLY");
  // The "in" is Bravo leaving the list, which cannot hold a weekly event. The item is counted
  // among those left alone, and with two items still on the server its removal from the list was
  // not sent back as a deletion.
  EXPECT_EQ(synced(), "1 in, 0 out, 0 conflicts kept, 1 server event left as it is") << last_out_;
  EXPECT_EQ(list().texts(), (std::vector<std::string>{"20300110 Alpha"}));
  EXPECT_EQ(phone_->items(), 2);
  EXPECT_EQ(synced(), "0 in, 0 out, 0 conflicts kept, 1 server event left as it is") << last_out_;
  phone_->repeat("Bravo", "");
  // An empty rule makes it a single event again, and it returns to the list under the same item:
  // the server still has two.
  EXPECT_EQ(synced(), "1 in, 0 out, 0 conflicts kept, 0 server events left as they are") << last_out_;
  EXPECT_EQ(list().texts(), (std::vector<std::string>{"20300110 Alpha", "20300111 Bravo"}));
  EXPECT_EQ(phone_->items(), 2);
}

TEST_P(SyncE2E, TextWithMarkupAndCalendarSeparatorsTravelsUnchanged) {
  // CP437 0x82 and 0x81: the list's e acute and u diaeresis.
  list().write({event("Tom & Jerry <3>, \"a;b\\c\"", "20300110"), event("Caf\x82 M\x81ller", "20300111")});
  ASSERT_EQ(synced().rfind("0 in, 2 out", 0), 0u) << last_out_;
  // The phone reads UTF-8, while the list keeps CP437. Comma, semicolon, quotes and backslash have
  // to be escaped for iCalendar, & and < for the XML around it, and all must come back as typed.
  EXPECT_EQ(phone_->events(),
            (std::vector<std::string>{"20300110 Tom & Jerry <3>, \"a;b\\c\"", "20300111 Caf\u00e9 M\u00fcller"}));
  phone_->add("Cr\u00e8me & <br\u00fbl\u00e9e>; 1,2", "20300112");
  phone_->rename("Caf\u00e9 M\u00fcller", "Caf\u00e9 & M\u00fcller");
  EXPECT_EQ(synced(), "2 in, 0 out, 0 conflicts kept, 0 server events left as they are") << last_out_;
  // The phone's accents arrive as CP437 bytes: 0x8a, 0x96 and 0x82. The literal is broken after
  // \x82 because the "e" behind it is a hex digit and would be read as part of the escape.
  EXPECT_EQ(list().texts(), (std::vector<std::string>{"20300110 Tom & Jerry <3>, \"a;b\\c\"",
                                                      "20300111 Caf\x82 & M\x81ller",
                                                      "20300112 Cr\x8a" "me & <br\x96l\x82" "e>; 1,2"}));
  EXPECT_EQ(synced(), "0 in, 0 out, 0 conflicts kept, 0 server events left as they are") << last_out_;
}

TEST_P(SyncE2E, ACalendarDeletedOnTheServerIsAClearErrorAndTheListKeepsItsEvents) {
  list().write({event("Alpha", "20300110"), event("Bravo", "20300220")});
  ASSERT_EQ(synced().rfind("0 in, 2 out", 0), 0u);
  phone_->drop_calendar();
  const std::string before = list().bytes();
  RunResult r = sync();
  EXPECT_EQ(r.exit_code, 1) << r.out;
  // A collection that is gone must not look like an empty one, which would read as both events
  // deleted on the phone. It ends the sync with an error instead.
  EXPECT_NE(r.err.find("not found on the server (HTTP 404)"), std::string::npos) << r.err;
  EXPECT_EQ(list().bytes(), before);
}

TEST_P(SyncE2E, AListFileThatIsGoneDeletesNothingOnTheServer) {
  list().write({event("Alpha", "20300110"), event("Bravo", "20300220")});
  ASSERT_EQ(synced().rfind("0 in, 2 out", 0), 0u);
  // Takes away the list but leaves the state, which still says that two events were synced. An
  // empty list beside that state would otherwise mean deleting both on the server.
  fs::remove(home_ + "/.local/share/velmor/bin/velmor.dat");
  RunResult r = sync();
  EXPECT_EQ(r.exit_code, 1) << r.out;
  EXPECT_NE(r.err.find("is missing, but 2 of its events are on the server"), std::string::npos) << r.err;
  EXPECT_EQ(phone_->events(), (std::vector<std::string>{"20300110 Alpha", "20300220 Bravo"}));
  // The way the message gives: without the state the calendar fills a new list.
  fs::remove(state_file());
  // Without the state this is a first sync, where events found on one side only are added to the
  // other and nothing counts as deleted.
  EXPECT_EQ(synced(), "2 in, 0 out, 0 conflicts kept, 0 server events left as they are");
  EXPECT_EQ(list().texts(), (std::vector<std::string>{"20300110 Alpha", "20300220 Bravo"}));
}

TEST_P(SyncE2E, ACalendarMadeAgainOrEmptiedStopsTheSyncUntilTheUserSaysWhichSideIsRight) {
  list().write({event("Alpha", "20300110"), event("Bravo", "20300220"), event("Charlie", "20300316")});
  ASSERT_EQ(synced().rfind("0 in, 3 out", 0), 0u);
  // Made again at its URL: the change token of the old one is stale too.
  phone_->remake_calendar();
  // The new calendar is not empty, so the sync cannot go by emptiness alone: it has to see that
  // all three events it knew are gone.
  phone_->add("Zulu", "20300601");
  const std::string list_before = list().bytes();
  std::ifstream in(state_file());
  const std::string state_before(std::istreambuf_iterator<char>(in), {});
  in.close();
  // The dry run must refuse like the real sync, and neither may touch list, state or calendar.
  // That the second round meets the same message shows that the first left no trace.
  for (bool dry : {true, false}) {
    SCOPED_TRACE(dry ? "dry run" : "sync");
    RunResult r = sync(dry ? std::vector<std::string>{"--dry-run"} : std::vector<std::string>{});
    EXPECT_EQ(r.exit_code, 1) << r.out;
    EXPECT_NE(r.err.find("gone from it (was it emptied or made again?), and the list still holds 3 of them"),
              std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--accept-deletions"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("remove " + state_file()), std::string::npos) << r.err;
    EXPECT_EQ(list().bytes(), list_before);
    std::ifstream now(state_file());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(now), {}), state_before);
    EXPECT_EQ(phone_->events(), std::vector<std::string>{"20300601 Zulu"});
  }
  // The way on the message gives first: without the state the list is sent again.
  fs::remove(state_file());
  // Zulu comes in, and the three events of the list go out to the new calendar as new items.
  EXPECT_EQ(synced(), "1 in, 3 out, 0 conflicts kept, 0 server events left as they are") << last_out_;
  const std::vector<std::string> all = {"20300110 Alpha", "20300220 Bravo", "20300316 Charlie", "20300601 Zulu"};
  EXPECT_EQ(list().texts(), all);
  EXPECT_EQ(phone_->events(), all);

  // Emptied on purpose by another client: the deletions taken when accepted.
  for (const char* summary : {"Alpha", "Bravo", "Charlie", "Zulu"}) phone_->remove(summary);
  // Deleted one by one this time, in the same collection, and still refused while all four known
  // events are gone.
  EXPECT_EQ(sync().exit_code, 1);
  EXPECT_EQ(list().texts(), all);
  // Deletions taken over from the phone count as "in", so four of them empty the list. The next
  // sync with both sides empty is an ordinary one.
  EXPECT_EQ(synced({"--accept-deletions"}), "4 in, 0 out, 0 conflicts kept, 0 server events left as they are");
  EXPECT_TRUE(list().texts().empty());
  EXPECT_EQ(synced(), "0 in, 0 out, 0 conflicts kept, 0 server events left as they are");
}

TEST_P(SyncE2E, WhatTheServerListsButDoesNotSendIsNeitherLostNorTakenAsDeleted) {
  Proxy proxy(server_->port());
  // The server's answer to the request for the events' data says those it
  // listed are not found (same length, so the answer stays whole).
  std::atomic<bool> hide{false};
  std::atomic<int> hidden{0};
  proxy.rewrite_answer([&](const std::string& request, std::string& answer) {
    if (!hide || request.find("calendar-multiget") == std::string::npos) return;
    // The search starts at 10 to pass over the answer's own status line at position 0, so only the
    // status lines inside the body are changed and the answer as a whole still succeeds.
    for (std::size_t at = answer.find("HTTP/1.1 200 OK", 10); at != std::string::npos;
         at = answer.find("HTTP/1.1 200 OK", at + 1)) {
      answer.replace(at, 15, "HTTP/1.1 404 OK");
      ++hidden;
    }
  });
  for (bool tokens : {true, false}) {
    SCOPED_TRACE(tokens ? "change tokens" : "ETags");
    const std::string n = tokens ? "1" : "2";
    // A fresh home for each round, but the same calendar. The second device therefore starts by
    // taking in the two events the first round left there, hence "2 in".
    home_ = dir_.path() + "/device" + n;
    proxy.hide_sync_collection = !tokens;
    configure("http://127.0.0.1:" + std::to_string(proxy.port()) + "/");
    list().write({event(("Alpha " + n).c_str(), "20300110")});
    ASSERT_EQ(synced(), std::string(tokens ? "0" : "2") + " in, 1 out, 0 conflicts kept, 0 server events left as they are")
        << last_out_;
    const std::vector<std::string> before = list().texts();
    phone_->move("Alpha " + n, "20300111");
    phone_->add("Zulu " + n, "20300601");
    hide = true;
    hidden = 0;
    // The listing names the moved Alpha and the new Zulu, but their data is refused. The exit code
    // is left open; what counts is that the list stays as it was.
    RunResult cut = sync();
    hide = false;
    // Makes sure that the answer was really altered; without a replaced status the checks below
    // would prove nothing.
    ASSERT_GT(hidden, 0);
    EXPECT_EQ(list().texts(), before) << cut.out << cut.err;
    // Both changes come in now, so the cut sync did not store a token or ETags that would mark
    // them as seen.
    EXPECT_EQ(synced(), "2 in, 0 out, 0 conflicts kept, 0 server events left as they are") << last_out_;
    std::vector<std::string> after = before;
    // Alpha is moved and Zulu added in a copy of the old texts, which is sorted again before the
    // comparison.
    std::replace(after.begin(), after.end(), "20300110 Alpha " + n, "20300111 Alpha " + n);
    after.push_back("20300601 Zulu " + n);
    EXPECT_EQ(list().texts(), sorted(after));
  }
}

TEST_P(SyncE2E, ASecondSyncOfTheListWhileOneRunsIsRefusedAndChangesNothing) {
  Proxy proxy(server_->port());
  // A broken lock would have the second sync wait on the busy proxy: a
  // short timeout ends it.
  configure("http://127.0.0.1:" + std::to_string(proxy.port()) + "/", "timeout = 5\n");
  list().write({event("Alpha", "20300110")});
  phone_->add("Zulu", "20300601");
  RunResult second;
  std::atomic<bool> ran{false};
  proxy.before_request([&](const std::string&, const std::string&, int) {
    // The first request of the first sync starts the second one and gets its answer only after
    // that has ended, so the two surely overlap. exchange lets this happen once; a request of the
    // second sync would otherwise start a third.
    if (!ran.exchange(true)) second = sync();
    return true;
  });
  EXPECT_EQ(synced(), "1 in, 1 out, 0 conflicts kept, 0 server events left as they are");
  // second keeps its exit code of -1 if the hook did not run, so this is checked before its
  // fields.
  ASSERT_TRUE(ran);
  EXPECT_EQ(second.exit_code, 1);
  EXPECT_NE(second.err.find("another sync of this list is running"), std::string::npos) << second.err;
  const std::vector<std::string> all = {"20300110 Alpha", "20300601 Zulu"};
  EXPECT_EQ(list().texts(), all);
  EXPECT_EQ(phone_->events(), all);
}

TEST_P(SyncE2E, APhonesDoubleIsLeftAloneWhileTheListHoldsItsTwinAndComesInOnceItDoesNot) {
  list().write({event("Alpha", "20300110")});
  ASSERT_EQ(synced().rfind("0 in, 1 out", 0), 0u);
  // The same text, date and notice as the list's Alpha, which has the default of three days, but
  // another item on the server: a true double.
  phone_->add("Alpha", "20300110",
              "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Alpha\r\nTRIGGER:-P3D\r\nEND:VALARM\r\n");
  // Twice, because the double must be left alone by later syncs too, and not come in once it is no
  // longer new.
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(synced(), "0 in, 0 out, 0 conflicts kept, 1 server event left as it is") << last_out_;
  list().write({});
  // Emptying the list sends the deletion of the synced item out. With its twin gone from the list,
  // the phone's double is taken in by the same sync, which leaves one item.
  EXPECT_EQ(synced(), "1 in, 1 out, 0 conflicts kept, 0 server events left as they are") << last_out_;
  EXPECT_EQ(list().texts(), std::vector<std::string>{"20300110 Alpha"});
  EXPECT_EQ(phone_->items(), 1);
  EXPECT_EQ(synced(), "0 in, 0 out, 0 conflicts kept, 0 server events left as they are") << last_out_;
}

TEST_P(SyncE2E, APhoneThatDeletesMostEventsStopsTheSyncUntilTheUserSays) {
  std::vector<EventRecord> events;
  std::vector<std::string> deleted;
  for (int i = 0; i < 40; ++i) {
    const std::string text = "Event " + std::to_string(i);
    // Two events share each day: i = 0 and 1 fall on 1 May, i = 38 and 39 on 20 May. Event 0 is
    // kept out of deleted, so 39 of 40 go.
    const int day = i / 2 + 1;
    events.push_back(event(text.c_str(), ("203005" + std::string(day < 10 ? "0" : "") + std::to_string(day)).c_str()));
    if (i) deleted.push_back(text);
  }
  list().write(events);
  ASSERT_EQ(synced(), "0 in, 40 out, 0 conflicts kept, 0 server events left as they are");
  // One call for all of them, so the 39 deletions meet the sync together.
  phone_->remove(deleted);
  const std::string list_before = list().bytes();
  const auto state_now = [&] {
    std::ifstream in(state_file());
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string state_before = state_now();
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--dry-run"}, std::vector<std::string>{}, std::vector<std::string>{"--max-delete", "38"}}) {
    SCOPED_TRACE(args.empty() ? "sync" : args[0]);
    RunResult r = sync(args);
    // Refused alike for a dry run, without an option, and with a limit of 38, one less than
    // needed.
    EXPECT_EQ(r.exit_code, 1) << r.out;
    EXPECT_NE(r.err.find("this sync would delete 39 of the 40 synced events from the list"), std::string::npos)
        << r.err;
    for (const char* way : {"--accept-deletions", "--max-delete N or N%", "max_delete in"})
      EXPECT_NE(r.err.find(way), std::string::npos) << way << " in " << r.err;
    EXPECT_EQ(list().bytes(), list_before);
    EXPECT_EQ(state_now(), state_before);
  }
  EXPECT_EQ(phone_->items(), 1);
  // A malformed number ends with 2, apart from the 1 of a sync that was refused.
  EXPECT_EQ(sync({"--max-delete", "3x"}).exit_code, 2);
  // The limit includes its own number: 39 deletions pass with 39. Event 0 is what remains on both
  // sides.
  EXPECT_EQ(synced({"--max-delete", "39"}), "39 in, 0 out, 0 conflicts kept, 0 server events left as they are");
  EXPECT_EQ(list().texts(), phone_->events());
  EXPECT_EQ(list().texts().size(), 1u);
}

TEST_P(SyncE2E, AListWipedHereStopsBeforeTheCalendarIsEmptied) {
  list().write({event("Alpha", "20300110"), event("Bravo", "20300220"), event("Charlie", "20300316"),
                event("Delta", "20300401"), event("Echo", "20300501")});
  ASSERT_EQ(synced().rfind("0 in, 5 out", 0), 0u);
  // The list file is still there but holds nothing, unlike in
  // AListFileThatIsGoneDeletesNothingOnTheServer, so this reads as five deletions meant for the
  // server.
  list().write({});
  RunResult r = sync();
  EXPECT_EQ(r.exit_code, 1) << r.out;
  EXPECT_NE(r.err.find("this sync would delete 5 of the 5 synced events from the calendar"), std::string::npos)
      << r.err;
  EXPECT_EQ(phone_->items(), 5);
  // The settings' limit, then the user's word for this once.
  configure(server_->root_url(), "max_delete = 4\n");
  // Five deletions against a setting of four: refused. With 100% a dry run gets through and names
  // five out, but deletes nothing, so the steps below start from the same five.
  EXPECT_EQ(sync().exit_code, 1);
  configure(server_->root_url(), "max_delete = 100%\n");
  EXPECT_EQ(synced({"--dry-run"}), "dry run, nothing changed: 0 in, 5 out, 0 conflicts kept, 0 server events left as they are");
  configure(server_->root_url(), "max_delete = 5\n");
  // The setting of five would allow the deletions, the option's 10% of five events does not, so
  // the option must have been used.
  EXPECT_EQ(sync({"--max-delete", "10%"}).exit_code, 1);  // the option over the setting
  configure(server_->root_url());
  EXPECT_EQ(synced({"--accept-deletions"}), "0 in, 5 out, 0 conflicts kept, 0 server events left as they are");
  EXPECT_EQ(phone_->items(), 0);
}

// One identity for the export and the sync: an event the export numbered
// goes to the server under its export UID, a phone's event goes out of the
// export under its UID on the server, and an edit changes neither.
TEST_P(SyncE2E, AnEventHasOneUidInTheExportAndOnTheServer) {
  list().write({event("Alpha", "20300110")});
  phone_->add("Charlie", "20300315");
  auto exported = [&] {
    RunResult r = run({VELMOR_CAL, "export"}, {{"HOME", home_}, {"XDG_DATA_HOME", home_ + "/.local/share"}});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::map<std::string, std::string> uid_of;  // SUMMARY -> UID
    std::istringstream in(r.out);
    std::string uid;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.starts_with("UID:")) uid = line.substr(4);
      // The UID is remembered until the SUMMARY of the same event comes, which relies on the
      // export writing UID first. A line's trailing carriage return is cut off before, or it would
      // end up in the map.
      if (line.starts_with("SUMMARY:")) uid_of[line.substr(8)] = uid;
    }
    return uid_of;
  };
  // Exported before the first sync, so that the UID is given by the export and the sync has to
  // take it over. at() throws if the event is not there.
  const std::string alpha = exported().at("Alpha");
  EXPECT_EQ(synced(), "1 in, 1 out, 0 conflicts kept, 0 server events left as they are");
  // raw_data looks the item up by UID, so finding Alpha's summary in it shows that the server's
  // item has the export's UID.
  EXPECT_NE(phone_->raw_data({alpha}).find("SUMMARY:Alpha"), std::string::npos);
  phone_->rename("Alpha", "Alpha renamed");
  EXPECT_EQ(synced(), "1 in, 0 out, 0 conflicts kept, 0 server events left as they are");
  const auto after = exported();
  // The rename came from the phone and changed the summary only. Charlie keeps the UID the phone
  // gave it.
  EXPECT_EQ(after.at("Alpha renamed"), alpha);
  EXPECT_EQ(after.at("Charlie"), "phone-Charlie");
}

INSTANTIATE_TEST_SUITE_P(Servers, SyncE2E, ::testing::Values(ServerKind::kRadicale, ServerKind::kXandikos),
                         [](const auto& p) {
                           // The name becomes the last part of each test's name, so a run can be
                           // limited to one server with a filter.
                           return p.param == ServerKind::kRadicale ? "Radicale" : "Xandikos";
                         });

// Logins and certificates: Radicale, which has both.
class SyncLogin : public SyncE2E {};

TEST_P(SyncLogin, AWrongPasswordIsAClearErrorAndChangesNothing) {
  list().write({event("Alpha", "20300110")});
  phone_->add("Zulu", "20300601");
  // Only the file changes. The settings still name the same password command, which now gives the
  // wrong password to a server that keeps the right one.
  set_password("wrong horse");
  const std::string before = list().bytes();
  RunResult r = sync();
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("the server refused the user name or password (HTTP 401)"), std::string::npos) << r.err;
  // The refused password must not turn up in the error or in the output, where it could end in a
  // log.
  EXPECT_EQ(r.err.find("wrong horse"), std::string::npos);
  EXPECT_EQ(r.out.find("wrong horse"), std::string::npos);
  EXPECT_EQ(list().bytes(), before);
  // A refused login leaves no state behind, so the sync after a corrected password is a first
  // sync.
  EXPECT_FALSE(fs::exists(state_file()));
  EXPECT_EQ(phone_->events(), (std::vector<std::string>{"20300601 Zulu"}));
}

TEST_P(SyncLogin, TlsWithACertificateMadeHereIsRefusedWithoutItsCaAndAcceptedWithIt) {
  // The plain server from SetUp is stopped before start(true) makes another with TLS, along with a
  // new phone and settings that name the new URL.
  server_.reset();
  phone_.reset();
  start(true);
  list().write({event("Alpha", "20300110")});
  RunResult refused = sync();
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_NE(refused.err.find("certificate"), std::string::npos) << refused.err;
  // The refusal must come before any event is sent.
  EXPECT_EQ(phone_->items(), 0);
  // The server's own certificate is named as the CA, which is what lets a self-made one be
  // verified. Settings are written anew, so nothing else differs from the refused run.
  configure(server_->root_url(), "ca_file = " + server_->certificate() + "\n");
  EXPECT_EQ(synced(), "0 in, 1 out, 0 conflicts kept, 0 server events left as they are");
  EXPECT_EQ(phone_->events(), (std::vector<std::string>{"20300110 Alpha"}));
}

TEST_P(SyncLogin, SetupWritesPrivateSettingsAndTheSyncUsesThem) {
  // Removes the settings SetUp wrote, so --setup has to create the folder and the file itself.
  fs::remove_all(home_ + "/.config");
  RunResult setup = run({velmor_cal(), "sync", "--setup", "--url", server_->root_url(), "--user", server_->user(),
                         "--password-stdin"},
                        {{"HOME", home_}, {"XDG_CONFIG_HOME", home_ + "/.config"}}, server_->password() + "\n");
  ASSERT_EQ(setup.exit_code, 0) << setup.err;
  const std::string conf = home_ + "/.config/velmor/sync.conf";
  // Masked to the permission bits and compared whole: readable and writable by the owner, and no
  // other bit set.
  EXPECT_EQ(fs::status(conf).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  list().write({event("Alpha", "20300110")});
  RunResult r = sync({"-v"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(phone_->events(), (std::vector<std::string>{"20300110 Alpha"}));
  // The password shows nowhere, nor is it in the sync's state.
  std::ifstream state(state_file());
  const std::string state_text((std::istreambuf_iterator<char>(state)), {});
  for (const std::string& text : {setup.out, setup.err, r.out, r.err, state_text})
    EXPECT_EQ(text.find(server_->password()), std::string::npos) << text;
  // Readable by others, a file with a password is refused.
  fs::permissions(conf, fs::perms::group_read | fs::perms::others_read, fs::perm_options::add);
  // The read bits for group and others were added to a file that now holds the password itself,
  // and that is enough for the sync to stop before using it.
  RunResult refused = sync();
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_NE(refused.err.find("holds a password but others can read it"), std::string::npos) << refused.err;
  EXPECT_EQ(refused.err.find(server_->password()), std::string::npos);
  // A password command instead: the file may be readable then.
  setup = run({velmor_cal(), "sync", "--setup", "--password-command", "/bin/cat " + password_file_},
              {{"HOME", home_}, {"XDG_CONFIG_HOME", home_ + "/.config"}});
  ASSERT_EQ(setup.exit_code, 0) << setup.err;
  std::ifstream in(conf);
  std::string text(std::istreambuf_iterator<char>(in), {});
  // The second setup puts the command in the place of the password, which must be gone from the
  // file. It was given no URL or user, so the sync below shows that the earlier ones were kept.
  EXPECT_EQ(text.find(server_->password()), std::string::npos);
  EXPECT_EQ(synced(), "0 in, 0 out, 0 conflicts kept, 0 server events left as they are");
}

TEST_P(SyncLogin, TheLockIsTakenBeforeThePasswordSoASecondSyncNeverWaitsForOne) {
  list().write({event("Alpha", "20300110")});
  // The password command says it was asked, then waits for the test.
  const std::string asked = dir_.path() + "/asked", go = dir_.path() + "/go";
  {
    std::ofstream conf(home_ + "/.config/velmor/sync.conf");
    // touch reports that the password was asked for, then the loop waits for the go file. The
    // timeout of 300 seconds lies well above the test's own waits, so the command is not ended
    // early.
    conf << "url = " << server_->root_url() << "\nuser = " << server_->user() << "\n"
         << "password_command = /bin/sh -c \"touch " << asked << "; while [ ! -e " << go
         << " ]; do sleep 0.05; done; cat " << password_file_ << "\"\npassword_timeout = 300\n";
  }
  RunResult first, second;
  std::thread waiting([&] { first = sync({"-v"}); });
  // Once the file exists, the first sync is held in its password command, and by the rule tested
  // here it already has the lock.
  if (test_support::eventually([&] { return fs::exists(asked); }, std::chrono::seconds(60))) {
    // Removed so that the same file can show whether the second sync runs the password command
    // too.
    fs::remove(asked);
    second = run({velmor_cal(), "sync"},
                 {{"HOME", home_}, {"XDG_CONFIG_HOME", home_ + "/.config"}, {"XDG_DATA_HOME", home_ + "/.local/share"}},
                 "", 30000);
  } else {
    // A failure is only noted, not returned from: the go file must still be written and the thread
    // joined, since destroying a joinable std::thread ends the program.
    ADD_FAILURE() << "the first sync never asked for its password";
  }
  std::ofstream(go) << "";
  // first is written by the thread, so it may be read only after the join.
  waiting.join();
  EXPECT_EQ(second.exit_code, 1);
  EXPECT_NE(second.err.find("another sync of this list is running"), std::string::npos) << second.err;
  EXPECT_FALSE(fs::exists(asked));  // the second never asked
  EXPECT_EQ(first.exit_code, 0) << first.err;
  EXPECT_EQ(phone_->events(), (std::vector<std::string>{"20300110 Alpha"}));
}

// Only the tests written for SyncLogin run here; those of SyncE2E belong to their own suite and
// are not repeated.
INSTANTIATE_TEST_SUITE_P(Radicale, SyncLogin, ::testing::Values(ServerKind::kRadicale),
                         [](const auto&) { return "Radicale"; });

TEST(SyncTimeout, AServerThatNeverAnswersIsAClearErrorWithinTheTimeout) {
  TempDir dir;
  int port = 0;
  int listener = bound_socket(port);
  // The system completes the connection by itself for a listening socket, so the client connects
  // and sends its request, then waits. This tests the wait for an answer, not a refused
  // connection.
  listen(listener, 4);  // connections wait in the backlog, never answered
  const std::string home = dir.path() + "/home";
  fs::create_directories(home + "/.config/velmor");
  std::ofstream(home + "/.config/velmor/sync.conf")
      << "url = http://127.0.0.1:" << port << "/\ntimeout = 2\n";
  // The 30 seconds are far above the setting's two. A sync that ignored its timeout would be ended
  // by run() and give -1 instead of 1.
  RunResult r = run({velmor_cal(), "sync"}, {{"HOME", home},
                                          {"XDG_CONFIG_HOME", home + "/.config"},
                                          {"XDG_DATA_HOME", home + "/.local/share"}},
                    "", 30000);
  close(listener);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("no answer for 2 seconds"), std::string::npos) << r.err;
}

TEST(SyncPasswordTimeLimit, APasswordCommandThatNeverEndsIsEndedWithAClearError) {
  TempDir dir;
  const std::string home = dir.path() + "/home";
  fs::create_directories(home + "/.config/velmor");
  // No server: the sync must end at the password, before any request.
  std::ofstream(home + "/.config/velmor/sync.conf")
      << "url = http://127.0.0.1:9/\nuser = ann\npassword_command = /bin/sleep 3600\npassword_timeout = 1\n";
  // The command would sleep for an hour and has a limit of one second, so the result must come
  // from that limit, well within the minute run() allows.
  RunResult r = run({velmor_cal(), "sync"}, {{"HOME", home},
                                          {"XDG_CONFIG_HOME", home + "/.config"},
                                          {"XDG_DATA_HOME", home + "/.local/share"}},
                    "", 60000);
  EXPECT_EQ(r.exit_code, 1);
  // The message names the password command, not the connection, which shows that the sync stopped
  // before it turned to the server.
  EXPECT_NE(r.err.find("password_command gave no password within 1 s and was ended"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
}

}  // namespace
}  // namespace dav_e2e
