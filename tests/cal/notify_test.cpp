// velmor-cal notify on a real session bus of the test's own, with a mock
// notification server: what each notification says and offers, what its
// actions store, once a day, and the runs that find no bus or each other.
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <map>

#include "calendar/holiday_rules.h"
#include "tests/cal/cal_fixture.h"
#include "tests/support/session_bus.h"

using namespace calendar;
using namespace store;

namespace {

using nlohmann::json;
using test_support::eventually;
using test_support::SessionBus;

// Runs notify against the bus a test owns and reads back what the mock server recorded. A test
// usually starts a run, waits for its notifications, answers or closes them by id, and then
// collects the exit status with ended().
class Notify : public CalProgram {
 protected:
  // Returns while the process is still running, so a test can answer its notifications. The bus
  // address is added last, after the test's own settings.
  Started notify(const SessionBus& bus, std::vector<std::string> args = {},
                 std::vector<std::string> env = {}) {
    args.insert(args.begin(), "notify");
    env.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus.address());
    return start(args, env);
  }
  // Waits for the run to end by itself.
  Run ended(const Started& started) {
    // A status of -1 means the run hasn't been collected. If it is still -1 when the waiting is
    // over, the process is killed and reaped, so that a hanging run fails its test without
    // outliving it.
    Run result;
    EXPECT_TRUE(eventually([&] { return has_ended(started, result); })) << "notify did not end";
    if (result.status == -1) kill_and_reap(started);
    return result;
  }
  // Waits only if the signal could be sent; SIGKILL can't be caught, so the wait that follows is
  // short.
  static void kill_and_reap(const Started& started) {
    if (::kill(started.pid, SIGKILL) == 0) ::waitpid(started.pid, nullptr, 0);
  }
  // A Notify call's arguments: app name, id to replace, icon, title, body,
  // actions, hints, timeout.
  static std::string title(const json& call) { return call[3]; }
  static std::string body(const json& call) { return call[4]; }
  static std::vector<std::string> actions(const json& call) { return call[5]; }
  // Each notification's id (the server counts from 1 in call order) by title.
  static std::map<std::string, std::uint32_t> ids(const std::vector<json>& calls) {
    // The ids come from the position in the list, so it must start at the bus's first Notify call.
    // Of two calls with the same title, the later one's id stays.
    std::map<std::string, std::uint32_t> out;
    for (std::size_t i = 0; i < calls.size(); ++i) out[title(calls[i])] = static_cast<std::uint32_t>(i + 1);
    return out;
  }
  // The pointer leads into the caller's list and is good only as long as that list is; null means
  // no event has this text.
  static const EventRecord* find(const std::vector<EventRecord>& list, const std::string& text) {
    for (const EventRecord& e : list)
      if (text == e.description) return &e;
    return nullptr;
  }
  // The text as the list stores it, needed both to write the event and to find it again. The
  // notification's title is the plain "Christmas Day".
  static std::string christmas() {
    char text[description_size];
    holiday_description("Christmas Day", text, sizeof text);
    return text;
  }
};

// Pairs of a key and its label, flattened as the Notify call carries them. The key is what comes
// back when a button is pressed.
const std::vector<std::string> kAllActions = {"done", "Done",       "week", "Next Week", "month",
                                              "Next Month", "year", "Next Year", "open", "Open"};

TEST_F(Notify, EachDueEventShowsAsTheReminderSaysItAndItsActionsAreStoredAsTheReminderStoresThem) {
  // With today at 16 December, five of the six are due: Dentist is two days late, Birthday and
  // Christmas are inside their notice of 5 and 10 days, and two fall today. "Later" only comes up
  // on 27 January, three days ahead.
  EventRecord dentist = make_event("Dentist", on(2026, 12, 14), 0);
  // Must survive the move to a new date; checked after the run.
  dentist.reserved = 7;  // the number a sync gave it
  write_list({dentist, make_event("Birthday: Ann", on(2026, 12, 18), 5, 1990),
              make_event("Wedding Anniversary", on(2026, 12, 16), 0, 2000),
              make_event(christmas().c_str(), on(2026, 12, 25), 10),
              make_event("Car tax", on(2026, 12, 16), 0), make_event("Later", on(2027, 1, 30), 3)});
  struct stat before{};
  ASSERT_EQ(::stat(data_path().c_str(), &before), 0);
  // Stands in for a terminal: it writes its arguments to a file beside itself, where the test can
  // read what "open" started.
  const fs::path terminal = write_file("terminal", "#!/bin/sh\necho \"$@\" > \"$0.args\"\n");
  fs::permissions(terminal, fs::perms::owner_all);

  SessionBus bus;
  const Started run = notify(bus, {}, {"TERMINAL=" + terminal.string()});
  const std::vector<json> calls = bus.wait_for_notifications(5);
  ASSERT_EQ(calls.size(), 5u);
  struct Expected {
    std::string title, body;
    std::vector<std::string> actions;
  };
  // Looked up by title below, so the order of the calls isn't tested. The ages count from the
  // event's first year: 2026 - 1990 = 36 and 2026 - 2000 = 26. The holiday offers neither week nor
  // month.
  const std::vector<Expected> expected = {
      {"Dentist", "Monday, December 14th, 2026\n2 Days OVERDUE!", kAllActions},
      {"Birthday: Ann", "Friday, December 18th, 2026\n2 Days Advance Notice.\n36 Years Old.", kAllActions},
      {"Wedding Anniversary", "Wednesday, December 16th, 2026\nToday!\n26th Anniversary", kAllActions},
      {"Christmas Day", "Friday, December 25th, 2026\n9 Days Advance Notice.",
       {"done", "Done", "year", "Next Year", "open", "Open"}},
      {"Car tax", "Wednesday, December 16th, 2026\nToday!", kAllActions},
  };
  for (const Expected& e : expected) {
    const auto call = std::find_if(calls.begin(), calls.end(), [&](const json& c) { return title(c) == e.title; });
    ASSERT_NE(call, calls.end()) << e.title;
    EXPECT_EQ((*call)[0], "VELMOR");
    EXPECT_EQ(body(*call), e.body) << e.title;
    EXPECT_EQ(actions(*call), e.actions) << e.title;
  }

  // The loop above has found each title, so the lookups below can't slip in an id of 0 for a
  // missing one.
  auto id = ids(calls);
  // Had this been obeyed, Dentist would land in 2027 and not on 21 December, one week after the
  // 14th.
  bus.spoof_action(id["Dentist"], "year");  // not the server: nothing moves
  bus.invoke_action(id["Dentist"], "week");
  bus.invoke_action(id["Birthday: Ann"], "month");
  bus.invoke_action(id["Wedding Anniversary"], "year");
  bus.invoke_action(id["Car tax"], "open");
  // The terminal starts while notify still runs: the faked clock it
  // inherits is notify's, gone once notify ends.
  EXPECT_TRUE(eventually([&] { return fs::exists(file("terminal.args")); }));
  Run early;
  EXPECT_FALSE(has_ended(run, early)) << "one is still unanswered";
  // It still counts as the last answer: the run ends, and this notification is among the five
  // closed.
  bus.invoke_action(id["Christmas Day"], "week");  // not offered: nothing moves
  const Run result = ended(run);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const std::string opened = bytes(file("terminal.args"));
  // The terminal gets -e, then the full path of velmor and its -s.
  EXPECT_TRUE(opened.starts_with("-e /") && opened.ends_with("/velmor -s\n")) << opened;
  EXPECT_EQ(bus.calls_of("CloseNotification").size(), 5u);

  const std::vector<EventRecord> list = read_list();
  ASSERT_EQ(list.size(), 6u);
  struct Moved {
    std::string text;
    DayNumber date;
  };
  // Week, month and year move the date by the calendar: 14 to 21 December, 18 December to 18
  // January, 16 December to the same day in 2027. Christmas and Car tax stay, since an action not
  // offered and "open" store no new date.
  for (const Moved& m : std::vector<Moved>{{"Dentist", on(2026, 12, 21)},
                                           {"Birthday: Ann", on(2027, 1, 18)},
                                           {"Wedding Anniversary", on(2027, 12, 16)},
                                           {christmas(), on(2026, 12, 25)},
                                           {"Car tax", on(2026, 12, 16)},
                                           {"Later", on(2027, 1, 30)}}) {
    const EventRecord* e = find(list, m.text);
    ASSERT_NE(e, nullptr) << m.text;
    EXPECT_EQ(e->remind_date, m.date) << m.text;
    // The day the notice starts has to move with the date: Ann's 18 January less 5 days is 13
    // January.
    EXPECT_EQ(e->notify_date, m.date - e->advance_days) << m.text;
  }
  EXPECT_EQ(find(list, "Dentist")->reserved, 7);
  EXPECT_TRUE(fs::exists(data_path().parent_path() / "velmor.bak"));
  struct stat after{};
  ASSERT_EQ(::stat(data_path().c_str(), &after), 0);
  // Compared in whole days (seconds / 86400): the list was rewritten, but the file must keep the
  // day it bore before.
  EXPECT_EQ(after.st_mtim.tv_sec / 86400, before.st_mtim.tv_sec / 86400) << "the login reminder's stamp moved";

  // Later that day: nothing twice.
  const Run again = ended(notify(bus));
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(bus.calls_of("Notify").size(), 5u);

  // On the Dentist's new date it comes back, and what is still due with it.
  set_today(2026, 12, 21);
  // Dentist is due today, Car tax is five days late and Christmas is four days off with a notice
  // of ten. The others were moved to 2027 or aren't due yet, so three calls join the first five.
  // With a wait of 0 the run ends without an answer.
  const Started next = notify(bus, {"--wait", "0"});
  const std::vector<json> later = bus.wait_for_notifications(8);
  EXPECT_EQ(ended(next).status, 0);
  std::vector<std::string> titles;
  // The bus keeps the first run's calls, so the new ones start at index 5.
  for (std::size_t i = 5; i < later.size(); ++i) titles.push_back(title(later[i]));
  std::sort(titles.begin(), titles.end());
  EXPECT_EQ(titles, (std::vector<std::string>{"Car tax", "Christmas Day", "Dentist"}));
}

TEST_F(Notify, MoreThanFiveShowFiveAndOneThatCountsTheOthersWithoutActionsTheServerLacks) {
  std::vector<EventRecord> events;
  // The dates run from 10 to 16 December, so all seven are due without any notice: six late and
  // one today.
  for (int i = 1; i <= 7; ++i)
    events.push_back(make_event(("Event " + std::to_string(i)).c_str(), on(2026, 12, 9 + i), 0));
  write_list(events);
  // This server offers "body" and no actions, so the notifications must come without buttons.
  SessionBus bus("body");
  const Started run = notify(bus);
  const std::vector<json> calls = bus.wait_for_notifications(6);
  ASSERT_EQ(calls.size(), 6u);
  // The five shown are the earliest by date; the two left over are only counted.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(title(calls[static_cast<std::size_t>(i)]), "Event " + std::to_string(i + 1));
  EXPECT_EQ(title(calls[5]), "2 more events due today");
  EXPECT_EQ(body(calls[5]), "velmor -s shows them all.");
  for (const json& call : calls) EXPECT_TRUE(actions(call).empty()) << title(call);
  // Closed one by one (as the user dismisses them): it ends with the last.
  for (std::uint32_t id = 1; id <= 6; ++id) bus.close_notification(id);
  const Run result = ended(run);
  EXPECT_EQ(result.status, 0) << result.err;
  // They were closed from outside, so notify has nothing left to close itself.
  EXPECT_EQ(bus.calls_of("CloseNotification").size(), 0u);
  EXPECT_EQ(ended(notify(bus)).status, 0);
  EXPECT_EQ(bus.calls_of("Notify").size(), 6u) << "all seven count as shown today";
}

TEST_F(Notify, AtTheTimeLimitItEndsAndLeavesWhatIsUnansweredShown) {
  write_list({make_event("Dentist", on(2026, 12, 16), 0)});
  SessionBus bus;
  // Nobody answers, so only the limit of one second can end this run.
  const Run result = ended(notify(bus, {"--wait", "1"}));
  EXPECT_EQ(result.status, 0) << result.err;
  const auto calls = bus.calls_of("Notify");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(actions(calls[0]), kAllActions);
  EXPECT_TRUE(bus.calls_of("CloseNotification").empty());
  // Without time to wait for an answer, no buttons.
  set_today(2026, 12, 17);
  EXPECT_EQ(ended(notify(bus, {"--wait", "0"})).status, 0);
  const auto next = bus.calls_of("Notify");
  ASSERT_EQ(next.size(), 2u);
  EXPECT_TRUE(actions(next[1]).empty());
}

TEST_F(Notify, AnOpenThatCannotStartATerminalEndsWithExitOneAndSaysSo) {
  write_list({make_event("Dentist", on(2026, 12, 16), 0)});
  SessionBus bus;
  const Started run = notify(bus, {}, {"TERMINAL=" + file("no-such-terminal").string()});
  ASSERT_EQ(bus.wait_for_notifications(1).size(), 1u);
  bus.invoke_action(1, "open");
  const Run result = ended(run);
  // The failed start must reach the exit status, though the notification itself was shown and
  // answered.
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_NE(result.err.find("can't start "), std::string::npos) << result.err;
}

TEST_F(Notify, WithoutABusOneLineAndExitOneAndPrintWritesTheLinesOnceADay) {
  write_list({make_event("Birthday: Ann", on(2026, 12, 18), 5, 1990), make_event("Later", on(2027, 1, 30), 3)});
  // Two ways to have no bus: neither variable that leads to one is set (-u NAME, as env takes it),
  // or the address names a socket that isn't there.
  const std::vector<std::vector<std::string>> no_bus = {
      {"-u", "DBUS_SESSION_BUS_ADDRESS", "-u", "XDG_RUNTIME_DIR"},
      {"DBUS_SESSION_BUS_ADDRESS=unix:path=" + file("no-bus").string()},
  };
  for (const auto& env : no_bus) {
    const Run result = finish(start({"notify"}, env));
    EXPECT_EQ(result.status, 1) << env.back();
    EXPECT_TRUE(result.err.starts_with("velmor-cal: no desktop session bus")) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_EQ(result.out, "");
  }
  const std::vector<std::string> unset = no_bus[0];
  // The failed runs above must not have counted the birthday as shown, or nothing would be printed
  // here. "Later" isn't due and stays out.
  const Run printed = finish(start({"notify", "--print"}, unset));
  EXPECT_EQ(printed.status, 0) << printed.err;
  EXPECT_EQ(printed.out, "2026-12-18 Fri  in 2 days        Birthday: Ann  (36 Years Old)\n");
  // Printing counts as showing, so a second run that day has nothing to say and still succeeds.
  const Run again = finish(start({"notify", "--print"}, unset));
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.out, "");
}

TEST_F(Notify, TwoRunsAtOnceShowEachEventOnce) {
  write_list({make_event("One", on(2026, 12, 16), 0), make_event("Two", on(2026, 12, 17), 3),
              make_event("Three", on(2026, 12, 15), 0)});
  SessionBus bus;
  // Both runs share one list and one bus, and either may be the first to get at the events.
  const Started first = notify(bus), second = notify(bus);
  const std::vector<json> calls = bus.wait_for_notifications(3);
  // The one that found nothing left ends at once.
  Run ended_first, ended_second;
  ASSERT_TRUE(eventually([&] { return has_ended(first, ended_first) || has_ended(second, ended_second); }));
  for (std::uint32_t id = 1; id <= 3; ++id) bus.close_notification(id);
  // A run that has_ended already collected has a status other than -1 and must not be waited for
  // again.
  if (ended_first.status == -1) ended_first = ended(first);
  if (ended_second.status == -1) ended_second = ended(second);
  EXPECT_EQ(ended_first.status, 0) << ended_first.err;
  EXPECT_EQ(ended_second.status, 0) << ended_second.err;
  std::vector<std::string> titles;
  // Asks the bus anew once both runs are over, so that a repeat sent after the first three calls
  // would show up too.
  for (const json& call : bus.calls_of("Notify")) titles.push_back(title(call));
  std::sort(titles.begin(), titles.end());
  EXPECT_EQ(titles, (std::vector<std::string>{"One", "Three", "Two"}));
}

}  // namespace
