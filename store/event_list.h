#pragma once
// The event record and the ordered in-memory event list.
#include <cstddef>
#include <cstdint>

#include "calendar/day_number.h"

constexpr std::size_t description_size = 71;  // 70 characters and the terminator
constexpr std::size_t record_size = 87;       // bytes of one record in the data file

// One event. The file stores the dates as 32-bit unsigned numbers; after a
// load each is at most 10,000,000, so the DayNumber holds it.
struct EventRecord {
  char description[description_size];  // code page 437, always terminated
  std::int16_t advance_days;           // 0-45
  std::int16_t reference_year;         // 1800-current year, -1 none
  std::int16_t handled;                // 1: the reminder search passes over it once
  DayNumber remind_date;
  DayNumber notify_date;               // remind_date - advance_days
  std::uint16_t reserved;              // not interpreted; new records carry zero
};

// The record's file form: 87 bytes, little-endian, field by field.
void encode_record(const EventRecord& record, unsigned char bytes[record_size]);
// A description without a terminator in its 71 bytes is cut at 70 characters.
EventRecord decode_record(const unsigned char bytes[record_size]);

struct EventNode {
  EventRecord record;
  EventNode* next;
};

// The dummy head: its record is all zero, its next is the first event.
extern EventNode* list_head;
// Number of events, kept by the operations and set by recount_events.
// 32 bits, so that a list of any length is counted right.
extern std::int32_t event_count;
extern std::int32_t due_count;  // due events at the last recount_events

// Creates list_head once; no memory: fatal_error "can't allocate memory".
void create_list_head();

// Copies the record into the list at its place: ascending remind_date, then
// descending advance_days, the later-inserted first at equal keys. 1 when
// inserted, 0 when an event equal in description, advance_days,
// reference_year and remind_date stands in the list already.
int insert_event(const EventRecord& record);

// The duplicate rule of insert_event: equal in description, advance_days,
// reference_year and remind_date.
bool same_event(const EventRecord& a, const EventRecord& b);

// insert_event for many records in a row (a load): start is null, list_head
// or a node of the list left by the previous call; it moves on to the last
// node earlier than the record, so records in date order are filed in
// linear time. The result is insert_event's.
int insert_event_from(EventNode*& start, const EventRecord& record);

// Takes the node after prev out of the chain (null when there is none); the
// caller owns it then and releases it with release_event or re-files it.
EventNode* unlink_next(EventNode* prev);
void release_event(EventNode* node);

// Re-files the event after prev after its dates changed. When it now
// duplicates another event it is dropped. mark 1: data_changed = 1 when the
// event was filed again.
void reposition_event(EventNode* prev, int mark);

// Sets event_count, due_count and clears every handled mark; returns due_count.
std::int32_t recount_events();

// Releases every event node; list_head stays, event_count = 0.
void empty_event_list();

// The due rule belongs to the reminders; their start-up sets it here. Without
// one, no event counts as due.
using DueTest = bool (*)(const EventRecord& record);
void set_due_test(DueTest test);
