/*
 * Checks how the global event list files, drops, moves and counts its records, and how one record
 * is laid out in bytes. The list tests insert records, act on the list and then compare its text
 * listing, its count and often its `data_changed` mark. Nodes are reached through the one before
 * them, with `list_head` standing before the first event, so unlinking and repositioning take the
 * predecessor. A record edited in place must be repositioned before the list is in order again.
 */
#include "store_fixture.h"

using namespace store;

namespace {

using EventListTest = StoreTest;

// `results` holds what each insert returned, 1 for filed and 0 for a refused duplicate. `order` is
// the final listing as text@date/notice.
struct OrderCase {
  const char* name;
  std::vector<EventRecord> inserts;
  std::vector<int> results;
  std::vector<std::string> order;
};

// Dates ascend, and within a date more notice comes first. At equal keys a new record goes in
// front: "other ten" stops at "ten" because its notice is no more than 10. A duplicate must match
// in text, letter case included, date, notice and reference year.
TEST_F(EventListTest, OrderAndDuplicates) {
  const std::vector<OrderCase> cases = {
      {"empty list", {event("a", 100, 0)}, {1}, {"a@100/0"}},
      {"date ascending", {event("b", 200, 0), event("a", 100, 0), event("c", 300, 0)}, {1, 1, 1},
       {"a@100/0", "b@200/0", "c@300/0"}},
      {"more notice first, later-inserted first at equal keys",
       {event("three", 100, 3), event("ten", 100, 10), event("other ten", 100, 10)}, {1, 1, 1},
       {"other ten@100/10", "ten@100/10", "three@100/3"}},
      {"duplicate refused", {event("a", 100, 5, 1990), event("a", 100, 5, 1990)}, {1, 0},
       {"a@100/5"}},
      {"another reference year is no duplicate", {event("a", 100, 5, 1990), event("a", 100, 5, 1991)},
       {1, 1}, {"a@100/5", "a@100/5"}},
      {"letter case differs", {event("Mum", 100, 0), event("mum", 100, 0)}, {1, 1},
       {"mum@100/0", "Mum@100/0"}},
      {"same text, other date or notice", {event("a", 100, 5), event("a", 101, 5), event("a", 100, 4)},
       {1, 1, 1}, {"a@100/5", "a@100/4", "a@101/5"}},
      {"duplicate behind a later-notice event", {event("a", 100, 1), event("b", 100, 9), event("a", 100, 1)},
       {1, 1, 0}, {"b@100/9", "a@100/1"}},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    event_list.clear();
    std::vector<int> results;
    for (const EventRecord& record : c.inserts) results.push_back(event_list.insert(record));
    EXPECT_EQ(results, c.results);
    EXPECT_EQ(listing(), c.order);
    EXPECT_EQ(event_list.event_count, static_cast<std::int32_t>(c.order.size()));
    // A list replaced by the records is the one inserting them gave.
    const std::vector<std::string> inserted = listing();
    // This record is in none of the cases, so it would show in the listing if `replace` kept
    // anything of the old list. The mark is cleared next so that the 1 expected below can only
    // come from `replace`.
    event_list.insert(event("left over", 50, 0));
    event_list.data_changed = 0;
    event_list.replace(c.inserts);
    EXPECT_EQ(listing(), inserted);
    EXPECT_EQ(event_list.event_count, static_cast<std::int32_t>(c.order.size()));
    EXPECT_EQ(event_list.data_changed, 1);
  }
}

// Taking a snapshot and replacing the list with it does not give the same order back: events with
// equal date and notice change places, here "tie two" and "tie one".
TEST_F(EventListTest, ASnapshotIsTheListInOrderAndReplaceFilesItAsInsertingInTurn) {
  for (const EventRecord& record :
       {event("b", 200, 0), event("tie one", 100, 4), event("tie two", 100, 4), event("a", 100, 9)})
    event_list.insert(record);
  const std::vector<std::string> before = listing();
  const std::vector<EventRecord> records = event_list.snapshot();
  ASSERT_EQ(records.size(), before.size());
  for (std::size_t i = 0; i < records.size(); ++i)
    EXPECT_EQ(before[i], std::string(records[i].description) + "@" + std::to_string(records[i].remind_date) +
                             "/" + std::to_string(records[i].advance_days));
  EXPECT_EQ(before, (std::vector<std::string>{"a@100/9", "tie two@100/4", "tie one@100/4", "b@200/0"}));
  event_list.replace(records);
  // Inserting in turn puts the later of equal keys first: the same rule
  // the load follows, so a stored and reloaded list reads alike.
  EXPECT_EQ(listing(), (std::vector<std::string>{"a@100/9", "tie one@100/4", "tie two@100/4", "b@200/0"}));
}

// The caller may reuse or change its record after an insert without touching the list.
TEST_F(EventListTest, InsertCopiesTheRecord) {
  EventRecord record = event("kept", 100, 0);
  event_list.insert(record);
  std::strcpy(record.description, "changed");
  EXPECT_EQ(listing(), std::vector<std::string>{"kept@100/0"});
}

// The unlinked node leaves the count at once, has no `next` any more and belongs to the caller,
// who must release it. Asked for the node after the last one, the call gives null.
TEST_F(EventListTest, UnlinkGivesTheNodeToTheCaller) {
  event_list.insert(event("a", 100, 0));
  event_list.insert(event("b", 200, 0));
  EventNode* node = event_list.unlink_next(event_list.list_head);
  ASSERT_NE(node, nullptr);
  EXPECT_STREQ(node->record.description, "a");
  EXPECT_EQ(node->next, nullptr);
  EXPECT_EQ(event_list.event_count, 1);
  EXPECT_EQ(listing(), std::vector<std::string>{"b@200/0"});
  EventList::release(node);
  EXPECT_EQ(event_list.unlink_next(event_list.list_head->next), nullptr);
}

// The second argument decides about the mark: 0 leaves `data_changed` as it was, 1 sets it once
// the event is filed again.
TEST_F(EventListTest, RepositionRefilesAndMarks) {
  event_list.insert(event("a", 100, 0));
  event_list.insert(event("b", 200, 0));
  event_list.list_head->next->record.remind_date = 300;
  event_list.list_head->next->record.notify_date = 300;
  event_list.reposition(event_list.list_head, 0);
  EXPECT_EQ(listing(), (std::vector<std::string>{"b@200/0", "a@300/0"}));
  EXPECT_EQ(event_list.data_changed, 0);
  // The first move put "a" last, so its predecessor is now "b", not the list head.
  event_list.list_head->next->next->record.remind_date = 50;
  event_list.reposition(event_list.list_head->next, 1);
  EXPECT_EQ(listing(), (std::vector<std::string>{"a@50/0", "b@200/0"}));
  EXPECT_EQ(event_list.data_changed, 1);
  EXPECT_EQ(event_list.event_count, 2);
}

// Moved to date 100, the second event equals the first and is refused as an insert would refuse
// it. It leaves the list and the count, and `data_changed` stays 0 although 1 was passed.
TEST_F(EventListTest, RepositionOntoADuplicateDropsTheEvent) {
  event_list.insert(event("a", 100, 0));
  event_list.insert(event("a", 200, 0));
  event_list.list_head->next->next->record.remind_date = 100;
  event_list.reposition(event_list.list_head->next, 1);
  EXPECT_EQ(listing(), std::vector<std::string>{"a@100/0"});
  EXPECT_EQ(event_list.event_count, 1);
  EXPECT_EQ(event_list.data_changed, 0);
}

// The due test is a plain function that gets only the record, so it reads the day from this
// variable.
std::int32_t today_for_test = 0;
bool due_for_test(const EventRecord& record) { return record.notify_date <= today_for_test; }

TEST_F(EventListTest, RecountUsesTheDueTestAndClearsMarks) {
  event_list.insert(event("today", 110, 10));     // notify 100
  event_list.insert(event("tomorrow", 111, 10));  // notify 101
  event_list.insert(event("past", 90, 0));
  for (EventNode* node = event_list.list_head->next; node; node = node->next) node->record.handled = 1;
  // A wrong count on purpose: `recount` must count the nodes afresh and not adjust the old value.
  event_list.event_count = 42;

  // Without a due test no event is due, but the events are still counted.
  event_list.set_due_test(nullptr);
  EXPECT_EQ(event_list.recount(), 0);
  EXPECT_EQ(event_list.event_count, 3);

  // On day 100 the events with notify dates 100 and 90 are due and the one with 101 is not, which
  // gives 2. The day itself counts as due.
  today_for_test = 100;
  event_list.set_due_test(due_for_test);
  EXPECT_EQ(event_list.recount(), 2);
  EXPECT_EQ(event_list.due_count, 2);
  for (EventNode* node = event_list.list_head->next; node; node = node->next) EXPECT_EQ(node->record.handled, 0);
  // The list outlives this test, so the function is taken out again.
  event_list.set_due_test(nullptr);
}

// Each value has bytes that differ or a sign, so a swapped order or a wrong width shows.
TEST(EventRecordTest, BytesAreLittleEndianAtTheirOffsets) {
  EventRecord record{};
  std::strcpy(record.description, "Hi");
  record.advance_days = 0x0102;
  record.reference_year = -1;
  record.handled = 1;
  record.remind_date = 0x0A0B0C0D;
  record.notify_date = -2;
  record.reserved = 0xBEEF;
  unsigned char bytes[record_size];
  encode_record(record, bytes);
  EXPECT_EQ(bytes[0], 'H');
  EXPECT_EQ(bytes[2], 0);
  // The description fills bytes 0 to 70. Then come notice, reference year and `handled` with two
  // bytes each, the two dates with four each and `reserved` with two: 16 bytes, 71 to 86.
  const std::vector<unsigned char> tail(bytes + 71, bytes + 87);
  EXPECT_EQ(tail, (std::vector<unsigned char>{0x02, 0x01, 0xFF, 0xFF, 0x01, 0x00, 0x0D, 0x0C, 0x0B,
                                              0x0A, 0xFE, 0xFF, 0xFF, 0xFF, 0xEF, 0xBE}));
  // Decoding must restore the signs, FF FF as -1 and not 65535, while `reserved` stays unsigned.
  EventRecord back = decode_record(bytes);
  EXPECT_STREQ(back.description, "Hi");
  EXPECT_EQ(back.advance_days, record.advance_days);
  EXPECT_EQ(back.reference_year, -1);
  EXPECT_EQ(back.handled, 1);
  EXPECT_EQ(back.remind_date, record.remind_date);
  EXPECT_EQ(back.notify_date, -2);
  EXPECT_EQ(back.reserved, 0xBEEF);
}

// No byte of the field is zero, so decoding has to end the text itself: 70 characters, with the
// 71st place left for the terminator.
TEST(EventRecordTest, UnterminatedDescriptionIsCutAt70) {
  unsigned char bytes[record_size];
  std::memset(bytes, 'x', sizeof bytes);
  EventRecord record = decode_record(bytes);
  EXPECT_EQ(std::strlen(record.description), 70u);
}

}  // namespace
