#pragma once
// The event record and the ordered in-memory event list.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "calendar/day_number.h"

namespace store {

constexpr std::size_t description_size = 71;  // 70 characters and the terminator
constexpr std::size_t record_size = 87;       // bytes of one record in the data file

// One event. The file stores the dates as 32-bit unsigned numbers; after a
// load each is at most 10,000,000, so the DayNumber holds it.
struct EventRecord {
  char description[description_size];  // code page 437, always terminated
  std::int16_t advance_days;           // 0-45
  std::int16_t reference_year;         // 1800-current year, -1 none
  std::int16_t handled;                // 1: the reminder search passes over it once
  calendar::DayNumber remind_date;
  calendar::DayNumber notify_date;     // remind_date - advance_days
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

// The duplicate rule of the list, and what "the same event" means
// everywhere (a sync's pairing, an import's presence, the tests): equal in
// description, advance_days, reference_year and remind_date. The notice's
// day follows from these, and the handled mark and the sync's number are
// not the event.
bool same_event(const EventRecord& a, const EventRecord& b);

// The due rule belongs to the reminders; their start-up sets it here. Without
// one, no event counts as due.
using DueTest = bool (*)(const EventRecord& record);

constexpr std::size_t path_size = 256;  // 255 characters and the terminator

// The program's event list: the events in order behind a dummy head, their
// counts, the changed mark and where the list is stored. There is one, the
// `event_list` below, which the screens, the reminder and velmor-cal share;
// platform::reset_globals puts it back as at start-up as a whole. Loading
// and storing it are data_file.h's.
class EventList {
 public:
  // The dummy head: its record is all zero, its next is the first event.
  EventNode* list_head = nullptr;
  // Number of events, kept by the operations and set by recount. 32 bits,
  // so that a list of any length is counted right.
  std::int32_t event_count = 0;
  std::int32_t due_count = 0;  // due events at the last recount
  // 1 while the list holds changes that are not in the data file.
  std::int16_t data_changed = 0;
  char data_dir[path_size] = "";     // e.g. "C:\bin"
  char data_path[path_size] = "";    // data_dir "\velmor.dat"
  char backup_path[path_size] = "";  // data_dir "\velmor.bak"
  char lock_path[path_size] = "";    // data_dir "\velmor.lck": stores take turns on it

  // Creates list_head once; no memory: fatal_error "can't allocate memory".
  void create_head();

  // Copies the record into the list at its place: ascending remind_date,
  // then descending advance_days, the later-inserted first at equal keys.
  // 1 when inserted, 0 when the same event stands in the list already.
  int insert(const EventRecord& record);

  // insert for many records in a row (a load): start is null, list_head or
  // a node of the list left by the previous call; it moves on to the last
  // node earlier than the record, so records in date order are filed in
  // linear time. The result is insert's.
  int insert_from(EventNode*& start, const EventRecord& record);

  // Takes the node after prev out of the chain (null when there is none);
  // the caller owns it then and releases it with release or re-files it.
  EventNode* unlink_next(EventNode* prev);
  static void release(EventNode* node);

  // Re-files the event after prev after its dates changed. When it now
  // duplicates another event it is dropped. mark 1: data_changed = 1 when
  // the event was filed again.
  void reposition(EventNode* prev, int mark);

  // Sets event_count, due_count and clears every handled mark; returns
  // due_count.
  std::int32_t recount();

  // Releases every event node; list_head stays, event_count = 0.
  void clear();

  // The events as records, in list order.
  std::vector<EventRecord> snapshot() const;
  // The list made of the records: the list that inserting each in turn
  // into an empty list gives, in linear time for records in list order (as
  // a snapshot gives them), and data_changed = 1. No memory: fatal_error.
  void replace(const std::vector<EventRecord>& records);

  void set_due_test(DueTest test) { due_test_ = test; }

  // Everything as at start-up: no events (the head stays), no paths.
  void reset();

 private:
  DueTest due_test_ = nullptr;
};

extern EventList event_list;

}  // namespace store
