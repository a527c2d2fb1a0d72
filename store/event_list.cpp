/*
 * Keeps the events in a singly linked list behind a dummy head and converts records to and from
 * their file bytes. insert, reposition and the merge's insert_from calls all go through
 * insert_from, which rejects duplicates and finds the place; replace hands the whole load to
 * EventBatch instead. Nodes are owned by the list until unlink_next takes them out, and
 * event_count moves with each such step. The operations that need a head create it or cope with
 * its absence.
 */
#include "store/event_list.h"

#include <cstring>
#include <new>

#include "platform/fatal.h"
#include "platform/start_state.h"
#include "store/event_batch.h"

namespace store {

static_assert(sizeof(std::int16_t) == 2 && sizeof(std::int32_t) == 4);

EventList event_list;

namespace {

// The list goes back as a whole; the head, once made, stays.
const platform::StartReset reset_list([] { event_list.reset(); });

// Shifts rather than a copy of memory, so the bytes come out low first on any machine: 300
// (0x012C) is written as 2C 01.
void put16(unsigned char* at, std::uint16_t value) {
  at[0] = static_cast<unsigned char>(value & 0xFF);
  at[1] = static_cast<unsigned char>(value >> 8);
}

void put32(unsigned char* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>((value >> (8 * i)) & 0xFF);
}

std::uint16_t get16(const unsigned char* at) {
  return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}

std::uint32_t get32(const unsigned char* at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | at[i];
  return value;
}

}  // namespace

// The text is compared only up to its terminator; bytes left behind it don't make two events
// differ.
bool same_event(const EventRecord& a, const EventRecord& b) {
  return a.remind_date == b.remind_date && a.advance_days == b.advance_days &&
         a.reference_year == b.reference_year && std::strcmp(a.description, b.description) == 0;
}

// Field by field because the struct may hold padding that the file doesn't have. The offsets
// follow from the sizes: 71 bytes of text, three 16-bit fields, two 32-bit dates and a last 16-bit
// field end at 87.
void encode_record(const EventRecord& record, unsigned char bytes[record_size]) {
  std::memcpy(bytes, record.description, description_size);
  put16(bytes + 71, static_cast<std::uint16_t>(record.advance_days));
  put16(bytes + 73, static_cast<std::uint16_t>(record.reference_year));
  put16(bytes + 75, static_cast<std::uint16_t>(record.handled));
  put32(bytes + 77, static_cast<std::uint32_t>(record.remind_date));
  put32(bytes + 81, static_cast<std::uint32_t>(record.notify_date));
  put16(bytes + 85, record.reserved);
}

EventRecord decode_record(const unsigned char bytes[record_size]) {
  EventRecord record{};
  std::memcpy(record.description, bytes, description_size);
  // same_event runs strcmp on this text, which would read past the array without a terminator.
  record.description[description_size - 1] = '\0';
  // The cast brings the sign back: 0xFFFF in the next field becomes -1, no reference year.
  record.advance_days = static_cast<std::int16_t>(get16(bytes + 71));
  record.reference_year = static_cast<std::int16_t>(get16(bytes + 73));
  record.handled = static_cast<std::int16_t>(get16(bytes + 75));
  record.remind_date = static_cast<std::int32_t>(get32(bytes + 77));
  record.notify_date = static_cast<std::int32_t>(get32(bytes + 81));
  record.reserved = get16(bytes + 85);
  return record;
}

void EventList::create_head() {
  if (list_head) return;
  list_head = new (std::nothrow) EventNode{};
  if (!list_head) fatal_error("can't allocate memory");
}

// Neither the duplicate scan nor the placement can stop at a node with an
// earlier remind_date, so starting after such nodes gives the result a walk
// from list_head would.
int EventList::insert_from(EventNode*& start, const EventRecord& record) {
  create_head();
  // A start on the record's own date is no use either: a duplicate, or the place itself, may lie
  // before it. The head is exempt, as its zero record is not an event.
  if (!start || (start != list_head && start->record.remind_date >= record.remind_date)) {
    start = list_head;
  }
  // Finished before anything is allocated or linked, so a duplicate leaves the list, the count and
  // start untouched.
  for (EventNode* node = start->next; node && node->record.remind_date <= record.remind_date;
       node = node->next) {
    if (same_event(node->record, record)) return 0;
  }
  auto* fresh = new (std::nothrow) EventNode{};
  if (!fresh) fatal_error("can't allocate memory");
  fresh->record = record;
  EventNode* prev = start;
  while (prev->next) {
    const EventRecord& next = prev->next->record;
    // Stopping at an equal notice puts the newcomer in front. With notices 10, 5, 5 on one date, a
    // new 5 goes right behind the 10.
    if (next.remind_date > record.remind_date ||
        (next.remind_date == record.remind_date && next.advance_days <= record.advance_days)) {
      break;
    }
    // Moves only over strictly earlier dates, so start stays usable for another record on this
    // same date.
    if (next.remind_date < record.remind_date) start = prev->next;
    prev = prev->next;
  }
  fresh->next = prev->next;
  prev->next = fresh;
  ++event_count;
  return 1;
}

// start is a throwaway copy here; a null list_head is fine, since insert_from makes the head and
// starts there.
int EventList::insert(const EventRecord& record) {
  EventNode* start = list_head;
  return insert_from(start, record);
}

EventNode* EventList::unlink_next(EventNode* prev) {
  if (!prev || !prev->next) return nullptr;
  EventNode* node = prev->next;
  prev->next = node->next;
  node->next = nullptr;
  --event_count;
  return node;
}

void EventList::release(EventNode* node) { delete node; }

void EventList::reposition(EventNode* prev, int mark) {
  // Out of the chain first, or insert would find the event itself and take it for a duplicate.
  EventNode* node = unlink_next(prev);
  if (!node) return;
  int inserted = insert(node->record);
  if (inserted == 1 && mark == 1) data_changed = 1;
  // insert filed a copy of the record, so the old node goes in either case.
  release(node);
}

std::int32_t EventList::recount() {
  event_count = 0;
  due_count = 0;
  for (EventNode* node = list_head ? list_head->next : nullptr; node; node = node->next) {
    ++event_count;
    // Cleared before the due test runs, so the test sees the record without its mark.
    node->record.handled = 0;
    if (due_test_ && due_test_(node->record)) ++due_count;
  }
  return due_count;
}

void EventList::clear() {
  if (!list_head) return;
  EventNode* node = list_head->next;
  while (node) {
    EventNode* next = node->next;
    delete node;
    node = next;
  }
  list_head->next = nullptr;
  event_count = 0;
}

std::vector<EventRecord> EventList::snapshot() const {
  std::vector<EventRecord> records;
  // The count is only a size hint; the walk decides what is returned.
  records.reserve(static_cast<std::size_t>(event_count > 0 ? event_count : 0));
  for (const EventNode* node = list_head ? list_head->next : nullptr; node; node = node->next)
    records.push_back(node->record);
  return records;
}

void EventList::replace(const std::vector<EventRecord>& records) {
  create_head();
  // Must come before filing: the batch sorts only into an empty list and otherwise inserts one by
  // one.
  clear();
  EventBatch batch;
  for (const EventRecord& record : records) batch.add(record);
  batch.file_into_list();
  data_changed = 1;
}

void EventList::reset() {
  EventNode* head = list_head;
  // The nodes have to go before the assignment, which overwrites list_head and would lose the
  // chain. It also drops the due test, so that has to be set again afterwards.
  clear();
  *this = EventList{};
  list_head = head;
}

}  // namespace store
