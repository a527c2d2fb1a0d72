#pragma once
// One event of the list as one iCalendar VEVENT and back: the mapping the
// export, the import and the calendar servers' sync share.
//
// An event is an all-day VEVENT on its date with the description as SUMMARY
// (UTF-8), the advance notice as a display VALARM (TRIGGER:-PnD), the
// reference year in X-VELMOR-REFERENCE-YEAR and a DESCRIPTION line ("Born
// 1990", "Since 1990"), and X-VELMOR-EVENT:TRUE, which tells the import that
// DTSTART is the list's own date even where a rule repeats it. A holiday
// repeats by its RRULE (Easter by RDATEs up to 2069).
#include <libical/ical.h>

#include <string>
#include <vector>

#include "store/event_list.h"

namespace interop {

// The UID an event keeps across exports: from its description, its month
// and day and its reference year (a holiday: from its name alone, since its
// date moves by its rule), so that a calendar that imports the export again
// updates what it has. Two events alike in all of that get "-2", "-3"... in
// list order from event_uids.
std::string event_uid(const EventRecord& event);
std::vector<std::string> event_uids(const std::vector<EventRecord>& events);

// A new VEVENT; the caller owns it (icalcomponent_free).
icalcomponent* event_to_vevent(const EventRecord& event, const std::string& uid);

struct VeventReading {
  bool held = false;          // record holds the event
  EventRecord record{};       // handled 0, reserved 0
  std::string skipped;        // why it cannot be held (held false, error empty)
  std::string error;          // a fault of the file itself: nothing may be imported
  bool approximated = false;  // the description lost characters to code page 437
  bool cut = false;           // the description was cut to 70 characters
  std::string uid;
  int line = 0;               // where the event begins in its file, when known
};

// The event the VEVENT gives on the list, read against today_day: its date
// (the next occurrence from today on for a yearly one), its notice from the
// first VALARM (0-45, 10 when none), its reference year. Events before 1970
// or after 2069 with no occurrence from today until then, and repeats other
// than yearly, are skipped with the reason.
VeventReading vevent_to_event(icalcomponent* vevent);

// The notice given when an event has no alarm, as on the add screen.
constexpr std::int16_t default_advance_days = 10;

}  // namespace interop
