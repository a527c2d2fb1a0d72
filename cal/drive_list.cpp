#include "cal/drive_list.h"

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
  for (const EventRecord& e : events) insert_event(e);
  data_changed = 1;
  store_list_keeping_stamp();
}

}  // namespace cal
