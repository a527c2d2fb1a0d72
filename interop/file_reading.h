#pragma once
// What reading one import file gives: its events, or the fault that keeps
// all of them out.
#include <string>
#include <vector>

#include "interop/ical_event.h"
#include "platform/result.h"

namespace interop {

struct FileReading {
  std::vector<VeventReading> events;  // in file order
  int not_events = 0;                 // to-dos and journal entries, passed over
  platform::Result status;            // fails with the fault that keeps every event out
  int error_line = 0;                 // 1-based, 0 when no line is to blame
};

}  // namespace interop
