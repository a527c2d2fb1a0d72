#include "cal/drive_list.h"

#include <algorithm>

#include "cal/event_file.h"
#include "store/data_file.h"
#include "store/event_list.h"

namespace cal {

std::vector<EventRecord> DriveList::load() {
  load_list(argv0_);
  return list_events();
}

void DriveList::store(const std::vector<EventRecord>& events) {
  empty_event_list();
  // Filed in date order, each from where the one before went, in one walk
  // along the list: the same list as filing each from the head in the
  // vector's order (events of one date meet in the same order).
  std::vector<const EventRecord*> by_date;
  by_date.reserve(events.size());
  for (const EventRecord& e : events) by_date.push_back(&e);
  std::stable_sort(by_date.begin(), by_date.end(),
                   [](const EventRecord* a, const EventRecord* b) { return a->remind_date < b->remind_date; });
  EventNode* start = list_head;
  for (const EventRecord* e : by_date) insert_event_from(start, *e);
  data_changed = 1;
  store_list_keeping_stamp();
}

}  // namespace cal
