#pragma once
// Whole iCalendar files: the list written as one VCALENDAR, and the events
// of a file read back, all or nothing.
#include <string>
#include <string_view>
#include <vector>

#include "interop/file_reading.h"
#include "store/event_list.h"

namespace interop {

// The VCALENDAR of the events, with VELMOR's PRODID; CRLF lines folded at
// 75 octets.
std::string write_icalendar(const std::vector<EventRecord>& events);

using IcalRead = FileReading;

// Every VEVENT of the file (each with its BEGIN line), or the first fault: text that is not UTF-8, a
// line that is no content line, a BEGIN without its END, a date that does
// not exist.
IcalRead read_icalendar(std::string_view text);

}  // namespace interop
