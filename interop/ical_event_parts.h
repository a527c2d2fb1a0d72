#pragma once
// What the two ways of the VEVENT mapping share (ical_event.cpp writes an
// event, vevent_reading.cpp reads one): the list's own properties and the
// holidays' rules.
#include <libical/ical.h>

#include <string>

#include "calendar/holiday_rules.h"

namespace interop::vevent_parts {

inline constexpr const char* kReferenceYear = "X-VELMOR-REFERENCE-YEAR";
inline constexpr const char* kOwnEvent = "X-VELMOR-EVENT";
// A holiday's description with the list's frame: other apps show its name.
inline constexpr const char* kListDescription = "X-VELMOR-DESCRIPTION";

// The RRULE of a holiday's rule; empty for Easter, which no RRULE can say.
std::string holiday_rrule(const calendar::HolidayRule& rule);
// The day after a date (or time).
icaltimetype date_after(icaltimetype t);

}  // namespace interop::vevent_parts
