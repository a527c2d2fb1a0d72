#pragma once
// Whole iCalendar files: the list written as one VCALENDAR, and the events
// of a file read back, all or nothing.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "interop/file_reading.h"
#include "platform/result.h"
#include "store/event_list.h"

namespace interop {

// The VCALENDAR of the events, with VELMOR's PRODID; CRLF lines folded at
// 75 octets. Handed to put a piece at a time, one VEVENT each, so that a
// large list is never held as text whole; false when put is. uids: one
// for each event (else event_uids's).
bool write_icalendar(const std::vector<store::EventRecord>& events, const std::vector<std::string>& uids,
                     const std::function<bool(std::string_view)>& put);
bool write_icalendar(const std::vector<store::EventRecord>& events,
                     const std::function<bool(std::string_view)>& put);
std::string write_icalendar(const std::vector<store::EventRecord>& events);

// The same into the file at path ("-": standard output), one VEVENT at a
// time, written whole (platform/files/whole_files.h): the old file is kept until
// the new one is complete, with its owner and mode, behind its links.
platform::Result write_icalendar_file(const std::string& path, const std::vector<store::EventRecord>& events,
                                      const std::vector<std::string>& uids);

using IcalRead = FileReading;

// Every VEVENT of the file (each with its BEGIN line), or the first fault: text that is not UTF-8, a
// line that is no content line, a BEGIN without its END, a date that does
// not exist.
IcalRead read_icalendar(std::string_view text);

}  // namespace interop
