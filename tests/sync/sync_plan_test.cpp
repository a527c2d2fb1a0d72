// The sync's plan, made without a server: steps, uploads, new items, and
// the guard on its deletions.
#include "sync/sync_plan.h"

#include <gtest/gtest.h>

#include "fake_calendar.h"
#include "sync/sync_run.h"
#include "tests/support/event_builder.h"

using namespace store;

namespace {

using caldav::Side;
using caldav::Step;

TEST(SyncPlanDecide, EachPairOfSidesHasItsStep) {
  caldav::ServerSide unchanged, deleted, changed, cannot;
  deleted.side = Side::kDeleted;
  changed.side = cannot.side = Side::kChanged;
  changed.item.kind = caldav::DecodedItem::kHeld;
  cannot.item.kind = caldav::DecodedItem::kCannotHold;
  const struct {
    Side local;
    const caldav::ServerSide& server;
    Step step;
  } cases[] = {
      {Side::kUnchanged, unchanged, Step::kNothing},     {Side::kUnchanged, changed, Step::kBringChange},
      {Side::kUnchanged, cannot, Step::kDropFromList},   {Side::kUnchanged, deleted, Step::kDeleteInList},
      {Side::kChanged, unchanged, Step::kSendChange},    {Side::kChanged, changed, Step::kBothChanged},
      {Side::kChanged, deleted, Step::kSendAgain},       {Side::kDeleted, unchanged, Step::kDeleteOnServer},
      {Side::kDeleted, changed, Step::kBringBack},       {Side::kDeleted, deleted, Step::kForget},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.local) << " " << static_cast<int>(c.server.side));
    EXPECT_EQ(caldav::decide(c.local, c.server), c.step);
  }
}

// A list, its state and a listing, as a first sync left them and as each
// side changed them since.
struct Synced {
  std::vector<EventRecord> list;
  caldav::SyncState state;
  caldav::ServerChanges listing;
  TextCodec codec;

  explicit Synced(int events) {
    for (int i = 0; i < events; ++i) {
      EventRecord e = make_event(("E" + std::to_string(i)).c_str(), 100 + i, 3);
      const std::string href = "/cal/e" + std::to_string(i) + ".ics";
      e.reserved = static_cast<std::uint16_t>(i + 1);
      list.push_back(e);
      state.events.push_back({e.reserved, "u" + std::to_string(i), href, "t1", e, false, false});
      listing.changed.push_back({href, "t1", ""});
    }
    listing.complete = true;
  }
  caldav::SyncPlan plan() { return caldav::make_plan(list, state, listing, codec, false); }
};

TEST(SyncPlan, StepsUploadsAndNewItemsOfOneListing) {
  Synced s(5);
  // E0 as it was; E1 changed in the list; E2 deleted in the list; E3
  // changed on the server; E4 deleted there.
  s.list[1].remind_date = 500;
  s.list.erase(s.list.begin() + 2);
  s.listing.changed[3] = {"/cal/e3.ics", "t2", TextCodec().encode(make_event("E3", 600, 3), "u3", false)};
  s.listing.changed.erase(s.listing.changed.begin() + 4);
  // New on each side: a pair, one for each alone, and the server's copy
  // of an event the list holds.
  s.list.push_back(make_event("Pair", 700, 1));
  s.list.push_back(make_event("Mine", 710, 1));
  s.listing.changed.push_back({"/cal/p.ics", "t1", TextCodec().encode(make_event("Pair", 700, 5), "p", false)});
  s.listing.changed.push_back({"/cal/t.ics", "t1", TextCodec().encode(make_event("Theirs", 720, 1), "t", false)});
  s.listing.changed.push_back({"/cal/c.ics", "t1", TextCodec().encode(make_event("E0", 100, 3), "c", false)});

  caldav::SyncPlan plan = s.plan();
  std::vector<Step> steps;
  for (const caldav::SyncedPlan& p : plan.synced) steps.push_back(p.step);
  EXPECT_EQ(steps, (std::vector<Step>{Step::kNothing, Step::kSendChange, Step::kDeleteOnServer,
                                      Step::kBringChange, Step::kDeleteInList}));
  EXPECT_EQ(plan.synced_count, 5);
  EXPECT_EQ(plan.deletions_in_list, 1);
  EXPECT_EQ(plan.deletions_on_server, 1);
  ASSERT_EQ(plan.uploads.size(), 1u);
  EXPECT_STREQ(s.list[plan.uploads[0].index].description, "Mine");
  ASSERT_EQ(plan.new_items.size(), 3u);
  EXPECT_EQ(plan.new_items[0].kind, caldav::NewItemPlan::kPair);
  EXPECT_STREQ(s.list[plan.new_items[0].pair].description, "Pair");
  EXPECT_EQ(plan.new_items[1].kind, caldav::NewItemPlan::kAdd);
  EXPECT_EQ(plan.new_items[2].kind, caldav::NewItemPlan::kLeave);
  EXPECT_TRUE(plan.new_items[2].copy);
  EXPECT_EQ(plan.emptied_calendar_held, 0);
}

// New items meet the list's new events equal in date and description in
// list order, one each; what a pairing replaced is no longer held.
TEST(SyncPlan, NewItemsOfOneDateAndDescriptionPairInListOrderAndCopiesAreToldByContent) {
  Synced s(1);
  s.list.push_back(make_event("Twin", 800, 1));
  s.list.push_back(make_event("Twin", 800, 2));
  const struct {
    const char* href;
    int notice;
    caldav::NewItemPlan::Kind kind;
    std::size_t pair;
    bool copy;
  } rows[] = {
      {"/cal/a.ics", 5, caldav::NewItemPlan::kPair, 1, false},
      {"/cal/b.ics", 6, caldav::NewItemPlan::kPair, 2, false},
      {"/cal/c.ics", 5, caldav::NewItemPlan::kLeave, 0, true},   // the first pair's content, held now
      {"/cal/d.ics", 1, caldav::NewItemPlan::kAdd, 0, false},    // the first twin's, replaced by its pair
  };
  for (const auto& r : rows) {
    const EventRecord theirs = make_event("Twin", 800, static_cast<std::int16_t>(r.notice));
    s.listing.changed.push_back({r.href, "t1", TextCodec().encode(theirs, r.href, false)});
  }
  caldav::SyncPlan plan = s.plan();
  EXPECT_TRUE(plan.uploads.empty());
  ASSERT_EQ(plan.new_items.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(rows[i].href);
    EXPECT_EQ(plan.new_items[i].kind, rows[i].kind);
    if (rows[i].kind == caldav::NewItemPlan::kPair) EXPECT_EQ(plan.new_items[i].pair, rows[i].pair);
    EXPECT_EQ(plan.new_items[i].copy, rows[i].copy);
  }
}

TEST(SyncPlan, ALeftAloneCopyIsLookedAtAgainOnlyOnceTheListHoldsNoTwin) {
  for (bool twin_kept : {true, false}) {
    SCOPED_TRACE(twin_kept ? "twin kept" : "twin deleted in the list");
    Synced s(2);
    caldav::LeftAlone copy{"/cal/c.ics", "t1", "a second copy of an event the list holds", "E0", true};
    copy.copy = true;
    copy.record = s.list[0];
    s.state.others.push_back(copy);
    s.listing.changed.push_back({"/cal/c.ics", "t1", ""});
    if (!twin_kept) s.list.erase(s.list.begin());
    caldav::SyncPlan plan = s.plan();
    EXPECT_EQ(plan.look_again, twin_kept ? std::vector<std::string>{} : std::vector<std::string>{"/cal/c.ics"});
    EXPECT_EQ(plan.others.size(), twin_kept ? 1u : 0u);
    // Left alone by a sync that did not keep a copy's content: looked at.
    s.state.others.back().copy = false;
    EXPECT_EQ(s.plan().look_again, std::vector<std::string>{"/cal/c.ics"});
  }
}

TEST(SyncPlanGuard, DeletionsAboveTheLimitAndAboveAFewStopTheSync) {
  const struct {
    int synced, in_list, on_server;
    const char* limit;
    bool stops;
  } cases[] = {
      {40, 20, 0, "50%", false},  // exactly half
      {40, 21, 0, "50%", true},   // one over
      {40, 0, 20, "50%", false},
      {40, 0, 21, "50%", true},
      {5, 3, 0, "50%", false},    // a few, whatever their share
      {6, 4, 0, "50%", true},
      {7, 4, 0, "50%", true},
      {8, 4, 0, "50%", false},
      {40, 39, 0, "100%", false},
      {40, 10, 0, "25%", false},
      {40, 11, 0, "25%", true},
      {40, 10, 10, "10", false},  // a number of events, with no floor
      {40, 11, 0, "10", true},
      {40, 1, 0, "0", true},
      {40, 0, 0, "0", false},
      {0, 0, 0, "0%", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in_list << "+" << c.on_server << " of " << c.synced << " at " << c.limit);
    caldav::SyncPlan plan;
    plan.synced_count = c.synced;
    plan.deletions_in_list = c.in_list;
    plan.deletions_on_server = c.on_server;
    caldav::DeleteLimit limit;
    ASSERT_EQ(caldav::parse_delete_limit(c.limit, limit).reason(), "");
    EXPECT_EQ(!caldav::deletion_guard(plan, limit).ok(), c.stops);
  }
  caldav::DeleteLimit limit;
  for (const char* bad : {"", "%", "-1", "101%", "5x", "1.5%", "50 %"})
    EXPECT_NE(caldav::parse_delete_limit(bad, limit).reason(), "") << bad;
  EXPECT_EQ(caldav::delete_limit_text(limit), "50%");
}

// The guard through a whole sync: bulk deletions on either side stop it
// before any write; the user's word lets them through.
class SyncGuard : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { reset(); }
  void reset() {
    server = FakeCalendar();
    server.tokens = GetParam();
    list.clear();
    state = {};
    options = {};
  }

  void first_sync(int events) {
    for (int i = 0; i < events; ++i) list.push_back(make_event(("E" + std::to_string(i)).c_str(), 100 + i, 3));
    ASSERT_EQ(sync().status.reason(), "");
  }
  caldav::SyncOutcome sync() {
    TextCodec codec;
    std::vector<EventRecord> next = list;
    caldav::SyncState next_state = state;
    caldav::SyncOutcome o = caldav::run_sync(server, codec, next, next_state, options);
    if (o.status.ok() && !options.dry_run) {
      list = next;
      state = next_state;
    }
    return o;
  }
  void phone_deletes(int n) {
    for (int i = 0; i < n; ++i) server.erase("/cal/uid-E" + std::to_string(i) + ".ics");
  }

  FakeCalendar server;
  std::vector<EventRecord> list;
  caldav::SyncState state;
  caldav::SyncOptions options;
};

TEST_P(SyncGuard, APhoneThatDeletesMostEventsStopsTheSyncBeforeAnyWrite) {
  for (int events : {40, 500}) {
    SCOPED_TRACE(events);
    reset();
    first_sync(events);
    phone_deletes(events - 1);
    server.store("/cal/new.ics", TextCodec().encode(make_event("New", 90, 1), "new", false));
    const std::vector<EventRecord> before = list;
    for (bool dry : {true, false}) {
      options.dry_run = dry;
      server.writes = 0;
      caldav::SyncOutcome o = sync();
      EXPECT_TRUE(o.too_many_deletions);
      EXPECT_NE(o.status.reason().find("would delete " + std::to_string(events - 1) + " of the " +
                                       std::to_string(events) + " synced events from the list"),
                std::string::npos)
          << o.status.reason();
      EXPECT_EQ(server.writes, 0);
      EXPECT_EQ(list.size(), before.size());
    }
    options.dry_run = false;
    options.accept_deletions = true;
    caldav::SyncOutcome o = sync();
    ASSERT_EQ(o.status.reason(), "");
    EXPECT_EQ(o.in, events);  // 499 deletions and the new one
    EXPECT_EQ(list.size(), 2u);
  }
}

TEST_P(SyncGuard, AListWipedHereStopsBeforeTheCalendarIsEmptied) {
  first_sync(40);
  list.clear();
  server.writes = 0;
  caldav::SyncOutcome o = sync();
  EXPECT_TRUE(o.too_many_deletions);
  EXPECT_NE(o.status.reason().find("would delete 40 of the 40 synced events from the calendar"), std::string::npos)
      << o.status.reason();
  EXPECT_EQ(server.writes, 0);
  EXPECT_EQ(server.items.size(), 40u);
  // A limit that allows them all lets the wipe through.
  options.max_delete = {100, true};
  ASSERT_EQ(sync().status.reason(), "");
  EXPECT_TRUE(server.items.empty());
}

TEST_P(SyncGuard, HalfOfTheSyncedEventsGoThroughOneMoreStopsAndTheLimitMovesTheBound) {
  for (int deleted : {20, 21}) {
    SCOPED_TRACE(deleted);
    reset();
    first_sync(40);
    phone_deletes(deleted);
    caldav::SyncOutcome o = sync();
    EXPECT_EQ(o.too_many_deletions, deleted == 21) << o.status.reason();
    if (deleted == 21) {
      options.max_delete = {21, false};
      o = sync();
      ASSERT_EQ(o.status.reason(), "");
    }
    EXPECT_EQ(o.in, deleted);
    EXPECT_EQ(list.size(), 40u - deleted);
  }
}

INSTANTIATE_TEST_SUITE_P(ChangeTokensOrETags, SyncGuard, ::testing::Bool());

}  // namespace
