/*
 * Works on the one shared event_list: load fills it from the drive, store replaces its events
 * before saving.
 */
#include "cal/drive_list.h"

#include "cal/event_file.h"
#include "store/event_list.h"

using namespace store;

namespace cal {

std::vector<EventRecord> DriveList::load() {
  load_list(argv0_);
  return event_list.snapshot();
}

void DriveList::store(const std::vector<EventRecord>& events) {
  event_list.replace(events);
  store_list_keeping_stamp();
}

}  // namespace cal
