#include "sync/sync_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "calendar/day_number.h"
#include "fake_calendar.h"
#include "tests/support/event_builder.h"

using namespace calendar;
using namespace store;

namespace {

using caldav::SyncOutcome;

// One device: its list and its sync state, against a shared calendar.
struct Device {
  std::vector<EventRecord> list;
  caldav::SyncState state;
  caldav::SyncOptions options;

  SyncOutcome sync(FakeCalendar& server) {
    TextCodec codec;
    std::vector<EventRecord> next = list;
    caldav::SyncState next_state = state;
    SyncOutcome o = caldav::run_sync(server, codec, next, next_state, options);
    if (o.status.ok() && !options.dry_run) {  // the command stores only a finished sync
      list = next;
      state = next_state;
    }
    return o;
  }
  EventRecord* find(const char* text) {
    for (EventRecord& r : list)
      if (std::strcmp(r.description, text) == 0) return &r;
    return nullptr;
  }
};

// "text@date" of every event, sorted: doubles show as repeats.
std::vector<std::string> texts(const std::vector<EventRecord>& events) {
  std::vector<std::string> out;
  for (const EventRecord& r : events) out.push_back(std::string(r.description) + "@" + std::to_string(r.remind_date));
  // The order is by character, not by date, and expected vectors must be written the same way: "X
  // again@100" comes before "X@100" because a space sorts before '@'.
  std::sort(out.begin(), out.end());
  return out;
}

// Shows only items that decode to an event the list can hold. Tests about other items have to look
// at server.items itself.
std::vector<std::string> server_texts(const FakeCalendar& server) {
  TextCodec codec;
  std::vector<EventRecord> events;
  for (const auto& [href, item] : server.items) {
    caldav::DecodedItem d = codec.decode(item.data);
    if (d.kind == caldav::DecodedItem::kHeld) events.push_back(d.record);
  }
  return texts(events);
}

// The UID is the same for each item made here; the href passed to store() is what keeps them apart
// on the calendar.
std::string phone_item(const EventRecord& e) { return TextCodec().encode(e, "phone", false); }

class SyncRules : public ::testing::TestWithParam<bool> {
 protected:
  // Reaches only the fixture's own server. A FakeCalendar built inside a test needs the same
  // assignment, or both runs of that test would use one setting.
  void SetUp() override { server.tokens = GetParam(); }
  FakeCalendar server;
  Device laptop;
};

TEST_P(SyncRules, FirstSyncGoesBothWaysAndTheNextHasNothingToDo) {
  laptop.list = {make_event("Alpha", 100, 3), make_event("Bravo", 200, 0, 1990)};
  server.store("/cal/c.ics", phone_item(make_event("Charlie", 300, 10)));

  SyncOutcome first = laptop.sync(server);
  ASSERT_EQ(first.status.reason(), "");
  EXPECT_EQ(caldav::summary_line(first), "1 in, 2 out, 0 conflicts kept, 0 server events left as they are");
  std::vector<std::string> all = {"Alpha@100", "Bravo@200", "Charlie@300"};
  EXPECT_EQ(texts(laptop.list), all);
  EXPECT_EQ(server_texts(server), all);
  std::set<std::uint16_t> ids;
  for (const EventRecord& r : laptop.list) ids.insert(r.reserved);
  EXPECT_EQ(ids.size(), 3u);
  EXPECT_EQ(ids.count(0), 0u);

  server.requests = server.writes = 0;
  SyncOutcome second = laptop.sync(server);
  EXPECT_EQ(caldav::summary_line(second), "0 in, 0 out, 0 conflicts kept, 0 server events left as they are");
  EXPECT_EQ(server.requests, 1);
  EXPECT_EQ(texts(laptop.list), all);
}

TEST_P(SyncRules, FirstSyncPairsEqualEventsInsteadOfDoublingThem) {
  laptop.list = {make_event("Alpha", 100, 3), make_event("Bravo", 200, 0)};
  server.store("/cal/a.ics", phone_item(make_event("Alpha", 100, 7)));
  server.store("/cal/d.ics", phone_item(make_event("Delta", 400, 1)));

  SyncOutcome o = laptop.sync(server);
  ASSERT_EQ(o.status.reason(), "");
  std::vector<std::string> all = {"Alpha@100", "Bravo@200", "Delta@400"};
  EXPECT_EQ(texts(laptop.list), all);
  EXPECT_EQ(server_texts(server), all);
  EXPECT_EQ(laptop.find("Alpha")->advance_days, 7);  // the server's version of a pair
  EXPECT_EQ(server.items.size(), 3u);
}

// Two different moves are needed so that both sides can change the date to the same day (465) or
// to different days (465 and 830).
enum Action { kKeep, kMove, kMoveFurther, kRename, kDelete };

struct Case {
  Action laptop, phone;
  std::vector<std::string> expected;  // on both sides
  int in, out, conflicts;
};

// Changes the list as its user would between two syncs. The list must hold an event "X", since the
// pointer is used unchecked.
void act(Action a, Device& device) {
  EventRecord* x = device.find("X");
  if (a == kMove) x->remind_date = 465;
  if (a == kMoveFurther) x->remind_date = 830;
  if (a == kRename) std::strcpy(x->description, "Y");
  // erase wants an iterator, so the pointer's distance from the start of the vector is turned into
  // an index.
  if (a == kDelete) device.list.erase(device.list.begin() + (x - device.list.data()));
}

// Works on the first item, so the calendar should hold just the one event. A change is stored
// under the item's existing href, which makes it an edit of that event and not a new one.
void act(Action a, FakeCalendar& server) {
  // A copy, because a reference to the map's key would not outlive the erase below.
  const std::string href = server.items.begin()->first;
  TextCodec codec;
  EventRecord x = codec.decode(server.items.begin()->second.data).record;
  if (a == kMove) x.remind_date = 465;
  if (a == kMoveFurther) x.remind_date = 830;
  if (a == kRename) std::strcpy(x.description, "Y");
  if (a == kDelete) server.erase(href);
  else if (a != kKeep) server.store(href, codec.encode(x, "uid-X", false));
}

TEST_P(SyncRules, EachSideChangesOneEvent) {
  const Case cases[] = {
      {kKeep, kKeep, {"X@100"}, 0, 0, 0},
      {kMove, kKeep, {"X@465"}, 0, 1, 0},
      {kKeep, kMove, {"X@465"}, 1, 0, 0},
      {kRename, kKeep, {"Y@100"}, 0, 1, 0},
      {kKeep, kRename, {"Y@100"}, 1, 0, 0},
      {kDelete, kKeep, {}, 0, 1, 0},
      {kKeep, kDelete, {}, 1, 0, 0},
      {kDelete, kMove, {"X@465"}, 1, 0, 0},  // the change wins
      {kMove, kDelete, {"X@465"}, 0, 1, 0},
      {kDelete, kDelete, {}, 0, 0, 0},
      {kMove, kMove, {"X@465"}, 0, 0, 0},    // the same change on both sides
      {kMove, kMoveFurther, {"X@465", "X@830"}, 0, 0, 1},
      {kRename, kMove, {"X@465", "Y@100"}, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "laptop " << c.laptop << ", phone " << c.phone);
    FakeCalendar calendar;
    calendar.tokens = GetParam();
    Device device;
    device.list = {make_event("X", 100, 5)};
    ASSERT_EQ(device.sync(calendar).status.reason(), "");
    act(c.laptop, device);
    act(c.phone, calendar);
    SyncOutcome o = device.sync(calendar);
    ASSERT_EQ(o.status.reason(), "");
    EXPECT_EQ(texts(device.list), c.expected);
    EXPECT_EQ(server_texts(calendar), c.expected);
    EXPECT_EQ(o.in, c.in);
    EXPECT_EQ(o.out, c.out);
    EXPECT_EQ(o.conflicts, c.conflicts);
    if (c.conflicts) {
      EXPECT_NE(caldav::summary_line(o).find("1 conflict kept"), std::string::npos);
    }
    // Settled: a further sync finds nothing to do.
    SyncOutcome again = device.sync(calendar);
    EXPECT_EQ(again.in + again.out + again.conflicts, 0);
    EXPECT_EQ(texts(device.list), c.expected);
  }
}

TEST_P(SyncRules, AChangeOnTheServerDuringTheSyncGoesThroughTheConflictRule) {
  laptop.list = {make_event("X", 100, 5), make_event("Z", 50, 0)};
  ASSERT_EQ(laptop.sync(server).status.reason(), "");
  auto href_of = [&](char first) {
    for (const auto& [href, item] : server.items)
      if (item.data[0] == first) return href;
    return std::string();
  };
  // The phone writes just before this sync's write reaches the server.
  auto race = [&](const std::string& target, const EventRecord& theirs) {
    server.before_write = [&, target, theirs](const std::string& href) {
      if (href != target) return;
      // Clearing the hook destroys this closure: take what it holds first.
      const std::string text = TextCodec().encode(theirs, "phone", false);
      server.before_write = nullptr;
      server.store(href, text);
    };
  };

  laptop.find("X")->remind_date = 465;
  race(href_of('X'), make_event("X", 830, 5));
  SyncOutcome o = laptop.sync(server);
  ASSERT_EQ(o.status.reason(), "");
  EXPECT_EQ(o.conflicts, 1);
  std::vector<std::string> both = {"X@465", "X@830", "Z@50"};
  EXPECT_EQ(texts(laptop.list), both);
  EXPECT_EQ(server_texts(server), both);

  // Deleted here, changed there meanwhile: the change wins.
  laptop.list.erase(laptop.list.begin() + (laptop.find("Z") - laptop.list.data()));
  race(href_of('Z'), make_event("Z", 60, 0));
  o = laptop.sync(server);
  ASSERT_EQ(o.status.reason(), "");
  std::vector<std::string> expected = {"X@465", "X@830", "Z@60"};
  EXPECT_EQ(texts(laptop.list), expected);
  EXPECT_EQ(server_texts(server), expected);
}

TEST_P(SyncRules, ASyncCutOffAtAnyRequestIsCompletedByTheNextWithoutDoubles) {
  // Changes on both sides, so that every kind of write is under way.
  auto start = [&](FakeCalendar& calendar, Device& device) {
    calendar.tokens = GetParam();
    device.list = {make_event("Keep", 10, 1), make_event("Move", 20, 1), make_event("Gone", 30, 1)};
    ASSERT_EQ(device.sync(calendar).status.reason(), "");
    device.find("Move")->remind_date = 25;
    device.list.erase(device.list.begin() + (device.find("Gone") - device.list.data()));
    for (int i = 0; i < 6; ++i) device.list.push_back(make_event(("New" + std::to_string(i)).c_str(), 40 + i, 2));
    calendar.store("/cal/p.ics", phone_item(make_event("Phone", 70, 3)));
  };
  FakeCalendar clean_calendar;
  Device clean;
  start(clean_calendar, clean);
  ASSERT_EQ(clean.sync(clean_calendar).status.reason(), "");
  const std::vector<std::string> expected = texts(clean.list);
  ASSERT_EQ(server_texts(clean_calendar), expected);

  for (int cut = 1;; ++cut) {
    SCOPED_TRACE(cut);
    FakeCalendar calendar;
    Device device;
    start(calendar, device);
    calendar.requests = 0;
    calendar.fail_at_request = cut;
    SyncOutcome cut_off = device.sync(calendar);
    calendar.fail_at_request = 0;
    ASSERT_EQ(device.sync(calendar).status.reason(), "");
    EXPECT_EQ(texts(device.list), expected);
    EXPECT_EQ(server_texts(calendar), expected);
    if (cut_off.status.ok()) break;  // the cut came after the last request
    ASSERT_LT(cut, 100);
  }
}

TEST_P(SyncRules, TheListStoredWithoutItsStateDoublesNothing) {
  laptop.list = {make_event("Alpha", 100, 3)};
  server.store("/cal/p.ics", phone_item(make_event("Phone", 70, 3)));
  caldav::SyncState before = laptop.state;
  ASSERT_EQ(laptop.sync(server).status.reason(), "");
  laptop.state = before;  // cut off between the list's store and the state's
  SyncOutcome o = laptop.sync(server);
  ASSERT_EQ(o.status.reason(), "");
  std::vector<std::string> expected = {"Alpha@100", "Phone@70"};
  EXPECT_EQ(texts(laptop.list), expected);
  EXPECT_EQ(server_texts(server), expected);
  EXPECT_EQ(o.in + o.out, 0);
}

TEST_P(SyncRules, ServerEventsTheListCannotHoldStayAsTheyAreAndAreCounted) {
  server.store("/cal/trip.ics", "cannot:lasts several days");
  server.store("/cal/task.ics", "todo");
  server.store("/cal/x.ics", phone_item(make_event("X", 100, 1)));
  SyncOutcome o = laptop.sync(server);
  ASSERT_EQ(o.status.reason(), "");
  EXPECT_EQ(caldav::summary_line(o), "1 in, 0 out, 0 conflicts kept, 1 server event left as it is");
  laptop.list.clear();  // the list never had them: nothing to delete
  o = laptop.sync(server);
  EXPECT_EQ(o.left, 1);
  EXPECT_EQ(server.items.size(), 2u);
  EXPECT_TRUE(server.items.count("/cal/trip.ics"));
  // Once it becomes an event the list can hold, it comes in.
  server.store("/cal/trip.ics", phone_item(make_event("Trip", 90, 0)));
  o = laptop.sync(server);
  EXPECT_EQ(o.left, 0);
  EXPECT_EQ(texts(laptop.list), std::vector<std::string>{"Trip@90"});
}

TEST_P(SyncRules, HolidaysOfTheFillAreSentOnlyWhenAsked) {
  const char easter[] = "\x11\x11\x11 Easter \x10\x10\x10";
  laptop.list = {make_event(easter, 100, 3), make_event("Alpha", 200, 3)};
  ASSERT_EQ(laptop.sync(server).status.reason(), "");
  EXPECT_EQ(server_texts(server), std::vector<std::string>{"Alpha@200"});
  EXPECT_EQ(laptop.find(easter)->reserved, 0);
  laptop.options.holidays = true;
  ASSERT_EQ(laptop.sync(server).status.reason(), "");
  EXPECT_EQ(server_texts(server), texts(laptop.list));
  // Asked once, then not: the synced holiday is left alone, not deleted.
  laptop.options.holidays = false;
  laptop.list.erase(laptop.list.begin() + (laptop.find(easter) - laptop.list.data()));
  ASSERT_EQ(laptop.sync(server).status.reason(), "");
  EXPECT_EQ(server.items.size(), 2u);
}

TEST_P(SyncRules, AYearlyServerEventMovedOnAYearIsNotSentButOtherChangesKeepItYearly) {
  DayNumber this_year = day_number(4, 15, 2027), next_year = day_number(4, 15, 2028);
  server.store("/cal/ann.ics", TextCodec().encode(make_event("Ann", this_year, 7, 1990), "ann", true));
  ASSERT_EQ(laptop.sync(server).status.reason(), "");
  laptop.find("Ann")->remind_date = next_year;  // Remind Again Next Year
  server.writes = 0;
  SyncOutcome o = laptop.sync(server);
  EXPECT_EQ(o.out, 0);
  EXPECT_EQ(server.writes, 0);
  laptop.find("Ann")->advance_days = 3;
  o = laptop.sync(server);
  EXPECT_EQ(o.out, 1);
  EXPECT_EQ(server.items["/cal/ann.ics"].data.rfind("yearly Ann|3|1990|", 0), 0u);
  EXPECT_NE(server.items["/cal/ann.ics"].data.find("|ann"), std::string::npos);  // its UID kept
}

TEST_P(SyncRules, ARecordCopiedWithItsNumberBecomesAnEventOfItsOwn) {
  laptop.list = {make_event("X", 100, 5)};
  ASSERT_EQ(laptop.sync(server).status.reason(), "");
  EventRecord copy = laptop.list[0];
  std::strcpy(copy.description, "X again");
  laptop.list.push_back(copy);
  SyncOutcome o = laptop.sync(server);
  ASSERT_EQ(o.status.reason(), "");
  EXPECT_EQ(o.out, 1);
  EXPECT_EQ(server_texts(server), (std::vector<std::string>{"X again@100", "X@100"}));
  EXPECT_NE(laptop.list[0].reserved, laptop.list[1].reserved);
}

TEST_P(SyncRules, ARecordThatLostItsNumberIsStillItsEvent) {
  laptop.list = {make_event("X", 100, 5), make_event("Y", 200, 5)};
  ASSERT_EQ(laptop.sync(server).status.reason(), "");
  laptop.list[0].reserved = 0;  // a store that kept the event but not its number
  SyncOutcome o = laptop.sync(server);
  ASSERT_EQ(o.status.reason(), "");
  EXPECT_EQ(o.in + o.out, 0);
  EXPECT_EQ(server.items.size(), 2u);
  EXPECT_NE(laptop.list[0].reserved, 0);
}

// The export numbers events before any sync: the sync keeps those numbers
// (the UID it gives a new item is made with the number), pairs keep them
// too, and of two records with one such number the second is a copy.
TEST_P(SyncRules, TheExportsNumbersAreTheSyncsNumbers) {
  struct NumberUids : TextCodec {
    std::string new_uid(const EventRecord& e) override { return "n" + std::to_string(e.reserved); }
  } codec;
  auto numbered = [](const char* text, std::int32_t date, std::uint16_t n) {
    EventRecord r = make_event(text, date, 3);
    r.reserved = n;
    return r;
  };
  laptop.list = {numbered("Alpha", 100, 7), numbered("Alpha copied", 110, 7), numbered("Bravo", 200, 9),
                 make_event("Charlie", 300, 3)};
  server.store("/cal/b.ics", phone_item(make_event("Bravo", 200, 3)));
  SyncOutcome o = caldav::run_sync(server, codec, laptop.list, laptop.state, laptop.options);
  ASSERT_EQ(o.status.reason(), "");
  std::map<std::string, std::uint16_t> number;
  for (const EventRecord& r : laptop.list) number[r.description] = r.reserved;
  EXPECT_EQ(number["Alpha"], 7);
  EXPECT_EQ(number["Bravo"], 9);  // paired with the phone's
  const std::set<std::uint16_t> all = {number["Alpha"], number["Alpha copied"], number["Bravo"], number["Charlie"]};
  EXPECT_EQ(all.size(), 4u);
  EXPECT_EQ(all.count(0), 0u);
  std::map<std::uint16_t, std::string> uid;
  for (const caldav::SyncedEvent& e : laptop.state.events) uid[e.id] = e.uid;
  EXPECT_EQ(uid[7], "n7");
  EXPECT_EQ(uid[number["Charlie"]], "n" + std::to_string(number["Charlie"]));
  EXPECT_EQ(server.items.count("/cal/n7.ics"), 1u);
}

TEST_P(SyncRules, ADryRunSaysWhatWouldHappenAndWritesNothing) {
  laptop.list = {make_event("Alpha", 100, 3)};
  server.store("/cal/p.ics", phone_item(make_event("Phone", 70, 3)));
  laptop.options.dry_run = true;
  SyncOutcome dry = laptop.sync(server);
  EXPECT_EQ(server.writes, 0);
  EXPECT_EQ(texts(laptop.list), std::vector<std::string>{"Alpha@100"});
  laptop.options.dry_run = false;
  SyncOutcome real = laptop.sync(server);
  EXPECT_EQ(caldav::summary_line(dry), caldav::summary_line(real));
  // A dry run must report the same lines, word for word, as the real sync that follows it.
  EXPECT_EQ(dry.lines, real.lines);
}

TEST_P(SyncRules, ACalendarThatLostEverySyncedEventAtOnceStopsTheSyncUntilTheUserSays) {
  const std::vector<std::string> all = {"Alpha@100", "Bravo@200", "Charlie@300"};
  for (bool remade : {false, true}) {
    SCOPED_TRACE(remade ? "made again at its URL" : "emptied by another client");
    FakeCalendar calendar;
    calendar.tokens = GetParam();
    Device device;
    device.list = {make_event("Alpha", 100, 3), make_event("Bravo", 200, 0), make_event("Charlie", 300, 1)};
    ASSERT_EQ(device.sync(calendar).status.reason(), "");
    if (remade) calendar.remake();
    else calendar.erase_all();
    calendar.store("/cal/p.ics", phone_item(make_event("Phone", 70, 3)));
    const caldav::SyncState state_before = device.state;
    calendar.writes = 0;

    for (bool dry : {true, false}) {
      device.options.dry_run = dry;
      std::vector<EventRecord> list = device.list;
      caldav::SyncState state = device.state;
      TextCodec codec;
      SyncOutcome o = caldav::run_sync(calendar, codec, list, state, device.options);
      EXPECT_TRUE(o.calendar_emptied);
      EXPECT_NE(o.status.reason().find("the list still holds 3 of them"), std::string::npos) << o.status.reason();
      EXPECT_EQ(texts(list), all);
      EXPECT_EQ(caldav::state_text(state), caldav::state_text(state_before));
    }
    device.options.dry_run = false;
    EXPECT_EQ(calendar.writes, 0);
    EXPECT_EQ(server_texts(calendar), std::vector<std::string>{"Phone@70"});

    // Either way on: the deletions accepted, or the list sent again.
    Device resend = device;
    resend.state = {};
    SyncOutcome again = resend.sync(calendar);
    ASSERT_EQ(again.status.reason(), "");
    std::vector<std::string> both = {"Alpha@100", "Bravo@200", "Charlie@300", "Phone@70"};
    EXPECT_EQ(texts(resend.list), both);
    EXPECT_EQ(server_texts(calendar), both);

    FakeCalendar emptied;
    emptied.tokens = GetParam();
    Device accept = device;
    accept.state = {};
    ASSERT_EQ(accept.sync(emptied).status.reason(), "");
    emptied.erase_all();
    accept.options.accept_deletions = true;
    SyncOutcome o = accept.sync(emptied);
    ASSERT_EQ(o.status.reason(), "");
    EXPECT_EQ(o.in, 3);
    EXPECT_TRUE(accept.list.empty());
  }
}

TEST_P(SyncRules, DeletionsOnTheServerThatLeaveLessThanTwoOfTheListsEventsGoThrough) {
  struct Deletions {
    const char* name;
    std::vector<const char*> synced, deleted_on_server, deleted_in_list;
    std::vector<std::string> expected;
  };
  const Deletions cases[] = {
      {"the only synced event", {"A"}, {"A"}, {}, {}},
      {"all but one", {"A", "B", "C"}, {"A", "B"}, {}, {"C@300"}},
      {"all, gone from the list too", {"A", "B"}, {"A", "B"}, {"A", "B"}, {}},
      {"all, one left in the list", {"A", "B", "C"}, {"A", "B", "C"}, {"A", "B"}, {}},
  };
  for (const Deletions& c : cases) {
    SCOPED_TRACE(c.name);
    FakeCalendar calendar;
    calendar.tokens = GetParam();
    Device device;
    for (std::size_t i = 0; i < c.synced.size(); ++i)
      device.list.push_back(make_event(c.synced[i], static_cast<DayNumber>(100 * (i + 1)), 3));
    ASSERT_EQ(device.sync(calendar).status.reason(), "");
    for (const char* text : c.deleted_on_server) calendar.erase("/cal/uid-" + std::string(text) + ".ics");
    for (const char* text : c.deleted_in_list)
      device.list.erase(device.list.begin() + (device.find(text) - device.list.data()));
    SyncOutcome o = device.sync(calendar);
    ASSERT_EQ(o.status.reason(), "");
    EXPECT_FALSE(o.calendar_emptied);
    EXPECT_EQ(texts(device.list), c.expected);
    EXPECT_EQ(server_texts(calendar), c.expected);
  }
}

TEST_P(SyncRules, APhonesSecondCopyIsLeftAloneWhileItsTwinIsInTheListAndTakenOnceItIsNot) {
  laptop.list = {make_event("X", 100, 5), make_event("Y", 200, 5)};
  ASSERT_EQ(laptop.sync(server).status.reason(), "");
  // The phone doubles both.
  server.store("/cal/x2.ics", phone_item(make_event("X", 100, 5)));
  server.store("/cal/y2.ics", phone_item(make_event("Y", 200, 5)));
  SyncOutcome o = laptop.sync(server);
  ASSERT_EQ(o.status.reason(), "");
  EXPECT_EQ(o.left, 2);
  EXPECT_EQ(o.in, 0);
  o = laptop.sync(server);
  EXPECT_EQ(o.left, 2);
  EXPECT_EQ(o.in + o.out, 0);

  // The list deletes X: its synced item goes, the copy comes in. The
  // phone deletes Y's first item: the list's Y goes, and its copy comes in
  // in the same sync.
  laptop.list.erase(laptop.list.begin() + (laptop.find("X") - laptop.list.data()));
  server.erase("/cal/uid-Y.ics");
  o = laptop.sync(server);
  ASSERT_EQ(o.status.reason(), "");
  EXPECT_EQ(o.left, 0);
  EXPECT_EQ(o.out, 1);
  EXPECT_EQ(texts(laptop.list), (std::vector<std::string>{"X@100", "Y@200"}));
  EXPECT_EQ(server_texts(server), texts(laptop.list));
  EXPECT_EQ(server.items.size(), 2u);
  o = laptop.sync(server);
  EXPECT_EQ(o.in + o.out + o.left, 0);
  EXPECT_EQ(texts(laptop.list), (std::vector<std::string>{"X@100", "Y@200"}));
}

// A server whose ETags are weak (W/"..."), as some give for items they
// store in their own form: a write must name the ETag exactly as it came,
// anything else is a precondition that fails.
class WeakETags : public caldav::CalendarServer {
 public:
  explicit WeakETags(FakeCalendar& inner) : inner_(inner) {}
  int refused = 0;

  platform::Result changes(const std::string& token, const std::map<std::string, std::string>& known,
                           caldav::ServerChanges& out) override {
    std::map<std::string, std::string> strong;
    for (const auto& [href, etag] : known) strong[href] = unweak(etag);
    if (platform::Result listed = inner_.changes(token, strong, out); !listed) return listed;
    for (caldav::ServerItem& item : out.changed) item.etag = weak(item.etag);
    return {};
  }
  caldav::WriteResult put(const std::string& href, const std::string& data, const std::string& if_match) override {
    caldav::WriteResult w = inner_.put(href, data, if_match.empty() ? "" : unweak(if_match));
    return counted(w);
  }
  caldav::WriteResult remove(const std::string& href, const std::string& if_match) override {
    return counted(inner_.remove(href, unweak(if_match)));
  }
  caldav::WriteResult fetch(const std::string& href, caldav::ServerItem& out) override {
    caldav::WriteResult w = inner_.fetch(href, out);
    out.etag = weak(out.etag);
    return w;
  }
  std::string item_href(const std::string& file_name) const override { return inner_.item_href(file_name); }

 private:
  static std::string weak(const std::string& etag) { return etag.empty() ? etag : "W/\"" + etag + "\""; }
  // The inner server's ETag only for a weak one given back whole.
  static std::string unweak(const std::string& etag) {
    if (etag.size() > 4 && etag.rfind("W/\"", 0) == 0 && etag.back() == '"') return etag.substr(3, etag.size() - 4);
    return "not-an-etag-given:" + etag;
  }
  caldav::WriteResult counted(caldav::WriteResult w) {
    if (w.kind == caldav::WriteResult::kPreconditionFailed) ++refused;
    w.etag = weak(w.etag);
    return w;
  }
  FakeCalendar& inner_;
};

TEST_P(SyncRules, WeakETagsAreGivenBackInIfMatchAsTheyCame) {
  WeakETags weak(server);
  TextCodec codec;
  laptop.list = {make_event("X", 100, 5), make_event("Y", 200, 5), make_event("Z", 300, 5)};
  server.store("/cal/p.ics", phone_item(make_event("Phone", 70, 3)));
  auto sync = [&] {
    caldav::SyncOutcome o = caldav::run_sync(weak, codec, laptop.list, laptop.state, laptop.options);
    EXPECT_EQ(o.status.reason(), "");
    return o;
  };
  sync();
  laptop.find("X")->remind_date = 150;  // a change: If-Match on an ETag from a PUT
  laptop.list.erase(laptop.list.begin() + (laptop.find("Y") - laptop.list.data()));
  laptop.find("Phone")->advance_days = 9;  // and on one from the listing
  SyncOutcome o = sync();
  EXPECT_EQ(o.out, 3);
  laptop.find("X")->remind_date = 160;  // from the ETag the change's PUT gave
  laptop.list.erase(laptop.list.begin() + (laptop.find("Phone") - laptop.list.data()));
  o = sync();
  EXPECT_EQ(o.out, 2);
  EXPECT_EQ(weak.refused, 0);
  EXPECT_EQ(server_texts(server), (std::vector<std::string>{"X@160", "Z@300"}));
}

INSTANTIATE_TEST_SUITE_P(ChangeTokensOrETags, SyncRules, ::testing::Bool());

}  // namespace
