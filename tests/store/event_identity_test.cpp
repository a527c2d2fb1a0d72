// The rules of an event's number: who gets one, which of two records of
// one number stays the event, and the list's tag its UID is made with.
#include "store/event_identity.h"

#include <set>

#include "calendar/holiday_rules.h"
#include "store/due_rules.h"
#include "store_fixture.h"

using namespace calendar;
using namespace store;

namespace {

// The notice is fixed at 3, as in the synced version `base` below, so a record with the text X on
// date 100 differs from it at most in its number.
EventRecord numbered(const char* text, std::int32_t date, identity::Number n) {
  EventRecord r = make_event(text, date, 3);
  r.reserved = n;
  return r;
}

using Changes = std::vector<std::pair<std::size_t, identity::Number>>;

// An expected change is a position in the list and the number the record there is to get, 0 taking
// its number away. The synced side pairs a number with the event as last synced, or with null for
// a holiday. In the second case both records hold 5, but only the one at position 1 still equals
// `base`, so the result is {0, 0}: the changed copy in front loses the number.
TEST(EventIdentity, ACopyLosesTheNumberAndALostNumberComesBack) {
  const EventRecord base = make_event("X", 100, 3);
  struct Case {
    const char* name;
    std::vector<EventRecord> list;
    std::vector<identity::Synced> synced;
    Changes changes;
  } cases[] = {
      {"a copy of a synced event: the first is the event", {numbered("X", 100, 5), numbered("X again", 100, 5)},
       {{5, &base}}, {{1, 0}}},
      {"the one still as last synced is the event, wherever it stands",
       {numbered("X changed", 100, 5), numbered("X", 100, 5)}, {{5, &base}}, {{0, 0}}},
      {"a record that lost its number", {numbered("Y", 50, 0), numbered("X", 100, 0)}, {{5, &base}}, {{1, 5}}},
      {"a number no synced event has: the first keeps it",
       {numbered("A", 10, 7), numbered("B", 20, 7), numbered("C", 30, 7)}, {}, {{1, 0}, {2, 0}}},
      {"a holiday left to the sync: its records stay as they are",
       {numbered("H", 10, 4), numbered("H2", 20, 4)}, {{4, nullptr}}, {}},
      {"one record a number: nothing changes", {numbered("A", 10, 1), numbered("X", 100, 5)}, {{5, &base}}, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(identity::settle_numbers(c.list, c.synced), c.changes) << c.name;
}

// The lowest free number comes first, and handing one out takes it: with 1 and 3 taken the calls
// give 2, then 4. The two expectations therefore depend on their order.
TEST(EventIdentity, NumbersAreNeverHandedOutTwice) {
  identity::Numbering numbering;
  numbering.take(1);
  numbering.take(3);
  EXPECT_EQ(numbering.next(), 2);
  EXPECT_EQ(numbering.next(), 4);
  // The counter is an int because a 16-bit one would wrap from 65535 to 0 and the loop would not
  // end. With 1 to 65535 gone, the answer is the value for no number.
  for (int n = 5; n <= 65535; ++n) numbering.take(static_cast<identity::Number>(n));
  EXPECT_EQ(numbering.next(), identity::kNoNumber);
}

class ListNumbering : public StoreTest {};

// Every event but a holiday gets a number of its own; numbers held by the
// list or by synced events are not handed out again.
TEST_F(ListNumbering, EveryEventButAHolidayGetsAFreeNumber) {
  char christmas[description_size];
  holiday_description("Christmas Day", christmas, sizeof christmas);
  event_list.insert(make_event(christmas, 300, 1));
  event_list.insert(numbered("Kept", 100, 2));
  event_list.insert(numbered("Copy of kept", 110, 2));
  event_list.insert(make_event("New one", 120, 0));
  event_list.insert(make_event("New two", 130, 0));
  // Number 1 belongs to a synced event that is no longer in the list. Giving it to a new event
  // would make the two look like one.
  const EventRecord deleted_in_list = make_event("Deleted", 90, 0);
  bool changed = false;
  ASSERT_TRUE(identity::number_list_events({{1, &deleted_in_list}}, changed));
  EXPECT_TRUE(changed);
  EXPECT_EQ(event_list.data_changed, 1);
  std::set<identity::Number> numbers;
  for (EventNode* node = event_list.list_head->next; node; node = node->next) {
    const EventRecord& r = node->record;
    if (is_holiday(r.description)) {
      EXPECT_EQ(r.reserved, 0);
      continue;
    }
    EXPECT_NE(r.reserved, 0) << r.description;
    EXPECT_NE(r.reserved, 1) << r.description;
    numbers.insert(r.reserved);
    // Kept, on date 100, stands before its copy on date 110. No synced event has number 2, so the
    // first holder keeps it and the copy gets another.
    if (std::string(r.description) == "Kept") EXPECT_EQ(r.reserved, 2);
  }
  // Four events besides the holiday, so a set of four shows that no two share a number.
  EXPECT_EQ(numbers.size(), 4u);

  // With the mark reset, a second run must find nothing to do. `changed` is still true from the
  // first run, so the call has to write false itself.
  event_list.data_changed = 0;
  ASSERT_TRUE(identity::number_list_events({{1, &deleted_in_list}}, changed));
  EXPECT_FALSE(changed);
  EXPECT_EQ(event_list.data_changed, 0);
}

// A list longer than the numbers: those past them stay unnumbered (and go
// out under UIDs from their content), the others are numbered all the same.
TEST_F(ListNumbering, PastTheLastNumberTheEventsStayWithoutOne) {
  // Ten events share each date and the dates never fall, so the records arrive in date order.
  EventNode* start = nullptr;
  for (int i = 0; i < 65540; ++i)
    event_list.insert_from(start, make_event(("Event " + std::to_string(i)).c_str(), 20000 + i / 10, 0));
  bool changed = false;
  EXPECT_FALSE(identity::number_list_events({}, changed));
  EXPECT_TRUE(changed);
  int without = 0;
  for (EventNode* node = event_list.list_head->next; node; node = node->next) without += node->record.reserved == 0;
  // The numbers run from 1 to 65535, so 65540 events leave 5 with 0. The call returns false for
  // them, yet `changed` is true for those it numbered.
  EXPECT_EQ(without, 5);
}

TEST_F(ListNumbering, TheListsTagIsMadeOnceAndKept) {
  // Asked not to make a tag, the call succeeds with empty text when there is none; that is no
  // failure.
  const platform::ResultOf<std::string> none = identity::list_tag(false);
  ASSERT_TRUE(none) << none.reason();
  EXPECT_EQ(none.value(), "");
  std::filesystem::create_directories(host("bin"));
  const platform::ResultOf<std::string> tag = identity::list_tag(true);
  ASSERT_TRUE(tag) << tag.reason();
  EXPECT_EQ(tag.value().size(), 16u);
  const platform::ResultOf<std::string> again = identity::list_tag(true);
  ASSERT_TRUE(again) << again.reason();
  EXPECT_EQ(again.value(), tag.value());
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(host("bin"))) files += entry.is_regular_file();
  EXPECT_EQ(files, 1u);  // no new file of a make left behind

  // These bytes are no valid tag. The call must fail and leave the file as it is, since a new tag
  // would change the UIDs made with the old one.
  write_host("bin/velmor.id", {'x', '\n'});
  EXPECT_FALSE(identity::list_tag(true));
  EXPECT_EQ(read_host("bin/velmor.id"), (std::vector<unsigned char>{'x', '\n'}));
}

}  // namespace
