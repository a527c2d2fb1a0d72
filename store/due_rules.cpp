/*
 * Answers date questions about an event by comparing day numbers: whether its notice has begun,
 * how to word the distance or age, and where a repeat lands. The repeat functions only compute a
 * day, with 0 for none in range; storing it is a separate step through the setters, which
 * recompute notify_date so that it keeps matching the date and the advance days.
 */
#include "store/due_rules.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "calendar/date_format.h"
#include "calendar/settings.h"
#include "calendar/holiday_rules.h"

using namespace calendar;

namespace store {

namespace {

const char* plural(std::int32_t n) { return n == 1 ? "" : "s"; }

// Every fourth year is enough within 1970-2069, since 2000 was a leap year. month must be 1-12.
std::int16_t month_length(std::int16_t month, std::int16_t year) {
  static constexpr std::int16_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && year % 4 == 0 ? 29 : kDays[month - 1];
}

}  // namespace

bool is_due(const EventRecord& event, DayNumber today) { return event.notify_date <= today; }

bool is_due(const EventRecord& event) { return is_due(event, today_day); }

// The order of the tests matters: the search screen returns before the 365-day cut and so counts
// any distance in days. When browsing on a colour screen, date 100, today 97 and 5 advance days
// give "3 Days Away." in 14, as the notice began on day 95; with 2 advance days it is 11.
int distance_text(const EventRecord& event, DistanceScreen screen, char* buffer,
                  std::size_t size, bool color_screen) {
  const std::int32_t d = event.remind_date - today_day;  // -36525..36525
  const bool search = screen == DistanceScreen::search;
  if (d < 0) {
    std::snprintf(buffer, size, "%ld Day%s OVERDUE!", static_cast<long>(-d), plural(-d));
    return search ? 142 : 143;
  }
  if (d == 0) {
    std::snprintf(buffer, size, "Today!");
    return 10;
  }
  if (search) {
    std::snprintf(buffer, size, "%ld Day%s Advance Notice.", static_cast<long>(d), plural(d));
    return 3;
  }
  if (d >= 365) {
    std::snprintf(buffer, size, "Over 1 year to go.");
    return -1;
  }
  std::snprintf(buffer, size, "%ld Day%s Away.", static_cast<long>(d), plural(d));
  return color_screen && is_due(event) ? 14 : 11;
}

bool age_text(const EventRecord& event, char* buffer, std::size_t size) {
  buffer[0] = '\0';
  if (event.reference_year == -1) return false;
  const std::int16_t y = year_difference(event.remind_date, event.reference_year);
  if (y <= 0) return false;
  char lower[description_size];
  std::size_t i = 0;
  // Lowered in a copy so the word tests ignore case; the cast keeps negative char values out of
  // tolower, where they are undefined.
  for (; event.description[i] && i + 1 < sizeof lower; ++i)
    lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(event.description[i])));
  lower[i] = '\0';
  if (std::strstr(lower, "birthday"))
    std::snprintf(buffer, size, "%d Year%s Old.", y, plural(y));
  else if (std::strstr(lower, "anniver"))
    std::snprintf(buffer, size, "%d%s Anniversary", y, ordinal_suffix(y));
  else
    std::snprintf(buffer, size, "%d Year%s Ago.", y, plural(y));
  return true;
}

DayNumber next_week(DayNumber remind_date, DayNumber today) {
  // Today itself is passed over: date 100 with today 114 tries 107 and 114, then gives 121.
  DayNumber n = remind_date + 7;
  while (n <= today) n += 7;
  return n > last_valid_day ? 0 : n;
}

DayNumber next_month(DayNumber remind_date, DayNumber today) {
  CalendarDate date{};
  split_day(remind_date, date);
  std::int16_t month = date.month, day = date.day, year = date.year;
  for (;;) {
    if (++month > 12) {
      month = 1;
      if (++year > last_valid_year) return 0;
    }
    // A day lowered to a short month's length stays lowered.
    if (day > month_length(month, year)) day = month_length(month, year);
    DayNumber n = date_to_day(day, month, year);
    if (n == 0) return 0;
    // Today is accepted here. From 31 January 2023 with today 15 March 2023, 28 February is too
    // early and the result is 28 March.
    if (n >= today) return n;
  }
}

DayNumber next_year(DayNumber remind_date, const char* description, DayNumber today) {
  CalendarDate date{};
  split_day(remind_date, date);
  // Starts a year after the event's own date even when that date is still ahead.
  std::int16_t year = static_cast<std::int16_t>(date.year + 1);
  if (is_holiday(description)) {
    if (const HolidayRule* rule = holiday_rule_of(description)) return holiday_date(*rule, year, today);
  }
  // From 29 February 2024 the years 2025-2027 give 0 and 2028 is the first candidate.
  for (; year <= last_valid_year; ++year) {
    // 0 for 29 February outside a leap year: it waits for the next one.
    DayNumber n = date_to_day(date.day, date.month, year);
    if (n != 0 && n >= today) return n;
  }
  return 0;
}

void derive_notify_date(EventRecord& event) { event.notify_date = event.remind_date - event.advance_days; }

void set_remind_date(EventRecord& event, DayNumber n) {
  event.remind_date = n;
  derive_notify_date(event);
}

void set_advance_days(EventRecord& event, std::int16_t days) {
  event.advance_days = days;
  derive_notify_date(event);
}

// Date 110, 10 advance days, k 3 and today 105: notify_date moves from 100 to 107, so the event
// stops being due until then.
bool lower_advance(EventRecord& event, std::int16_t k, DayNumber today) {
  if (event.remind_date <= today) return false;
  if (k < 0 || k >= event.advance_days) return false;
  set_advance_days(event, k);
  return true;
}

}  // namespace store
