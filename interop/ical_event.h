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
#include <string_view>
#include <vector>

#include "store/event_list.h"

namespace interop {

// The UID an event goes out with, in an export and as a new item of a sync:
// a holiday's from its name alone (its date moves by its rule); a numbered
// event's from its number and the list's tag (event_identity.h), which no
// edit changes; without a number or a tag, from its description, its month
// and day and its reference year. Two events alike in all of that get
// "-2", "-3"... in list order from event_uids.
std::string event_uid(const store::EventRecord& event, std::string_view list_tag = {});
std::vector<std::string> event_uids(const std::vector<store::EventRecord>& events, std::string_view list_tag = {});
// Each UID made unique in list order, as event_uids does.
void make_unique(std::vector<std::string>& uids);

// A new VEVENT; the caller owns it (icalcomponent_free).
icalcomponent* event_to_vevent(const store::EventRecord& event, const std::string& uid);

struct VeventReading {
  bool held = false;          // record holds the event
  store::EventRecord record{};       // handled 0, reserved 0
  std::string skipped;        // why it cannot be held (held false, error empty)
  std::string error;          // a fault of the file itself: nothing may be imported
  bool approximated = false;  // the description lost characters to code page 437
  bool cut = false;           // the description was cut to 70 characters
  std::string original;       // the text as the file gives it, when it changed
  const char* holiday = nullptr;  // the list's holiday whose rule the repeat's is, by name
  bool yearly = false;        // every year on its day: one event whatever the year
  bool leap_day = false;      // 29 February: reminded in leap years only
  bool past = false;          // a single event before today
  std::string uid;
  calendar::DayNumber recurrence_day = 0;     // an occurrence of the repeat uid it overrides
  std::vector<calendar::DayNumber> upcoming;  // a repeat's dates from today on, when it has a UID
  int line = 0;               // where the event begins in its file, when known
};

// The event the VEVENT gives on the list, read against today_day: its date
// (the next occurrence from today on for a yearly one, EXDATEs, RDATEs,
// COUNT and UNTIL honoured), its notice from the first real VALARM (0-45,
// in the user's days, 10 when none), its reference year. A timed event's
// day is its day in the user's zone. Skipped with the reason: events before
// 1970 or after 2069, repeats other than once a year on one fixed day (but
// for the rules of the list's own holidays), rules that ended, cancelled
// events and events over several days.
VeventReading vevent_to_event(icalcomponent* vevent);

// Over several days: an all-day event of more than one day, a timed one
// of more than 24 hours (one of 24 hours or less counts as its start day,
// even past midnight). The import and the sync skip such events alike.
bool lasts_several_days(icalcomponent* vevent);

// The notice given when an event has no alarm, as on the add screen.
constexpr std::int16_t default_advance_days = 10;

}  // namespace interop
