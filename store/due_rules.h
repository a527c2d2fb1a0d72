#pragma once
// When an event is due, how far its date lies from today, the age its
// reference year gives, and how reminding again moves it. A move that would
// land past 2069 gives 0: the caller refuses it and changes nothing.
#include <cstddef>
#include <cstdint>

#include "calendar/day_number.h"
#include "store/event_list.h"

namespace store {

// notify_date on or before the day given.
bool is_due(const EventRecord& event, calendar::DayNumber today);
// Due on today_day, the program's day. Installed with set_due_test at start-up.
bool is_due(const EventRecord& event);

enum class DistanceScreen { search, browse };

// Writes the distance text into buffer (at least 32 bytes) and returns its
// colour, or -1 where the colour already set is to be kept; color_screen:
// the screen shows colours (a due event browsed stands out in yellow).
int distance_text(const EventRecord& event, DistanceScreen screen, char* buffer,
                  std::size_t size, bool color_screen);

// The age or anniversary text; false (and an empty buffer) when there is none.
bool age_text(const EventRecord& event, char* buffer, std::size_t size);

// The moves of reminding again, each to a date on or after today.
calendar::DayNumber next_week(calendar::DayNumber remind_date, calendar::DayNumber today);
calendar::DayNumber next_month(calendar::DayNumber remind_date, calendar::DayNumber today);
calendar::DayNumber next_year(calendar::DayNumber remind_date, const char* description,
                              calendar::DayNumber today);

// notify_date = remind_date - advance_days: the notice's first day is only
// ever derived here and by the two setters below. The loader checks a stored
// notify_date against the same rule instead, to know files it did not write.
void derive_notify_date(EventRecord& event);
// remind_date = n and notify_date after it.
void set_remind_date(EventRecord& event, calendar::DayNumber n);
// advance_days = days and notify_date after it; the date stays.
void set_advance_days(EventRecord& event, std::int16_t days);
// Refused (false) unless the event's date is after today; then k counts only
// when smaller than the current advance days. true when the event changed.
bool lower_advance(EventRecord& event, std::int16_t k, calendar::DayNumber today);

}  // namespace store
