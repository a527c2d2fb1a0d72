/*
 * Converts between dates and day numbers, checks dates and finds yearly ones. check_date is the
 * centre for input: it reads text through parse_date_text or completes the given year, validates,
 * rewrites the text if asked, then applies the window around today. date_to_day, mdy_to_day and
 * text_to_day take the same path with fixed settings. The yearly rules share next_occurrence,
 * which asks a rule for its date year by year. day_number and split_day undo each other for valid
 * dates but check nothing themselves.
 */
#include "calendar/day_number.h"

#include "calendar/date_format.h"
#include "calendar/date_parser.h"
#include "calendar/settings.h"
#include "platform/clock.h"

namespace calendar {

namespace {

constexpr std::int16_t month_lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Divisible by four is exact for 1901-2099, so for the whole valid range.
bool leap(std::int32_t year) { return year % 4 == 0; }

std::int16_t month_length(std::int16_t month, std::int32_t year) {
  // month must be 1-12, since it indexes the table directly.
  return static_cast<std::int16_t>(month_lengths[month - 1] + (month == 2 && leap(year)));
}

}  // namespace

DayNumber day_number(std::int16_t month, std::int16_t day, std::int16_t year) {
  DayNumber n = 0;
  if (year > 1970) {
    // Whole years 1970..year-1 (at most 30797): 365 each plus the leap days.
    const std::int32_t years = year - 1970;
    // Counts the multiples of four from 1970 to year - 1. For 1973: 1972 / 4 - 492 = 1, so n = 3 *
    // 365 + 1 = 1096 and 1 January 1973 is day 1097.
    const std::int32_t leap_days = (year - 1) / 4 - 1969 / 4;
    n = years * 365 + leap_days;
  }
  // The bound of 12 keeps month_length inside its table when the month was not checked.
  for (std::int16_t m = 1; m < month && m <= 12; ++m) n += month_length(m, year);
  return n + day;
}

// Test for -1 before using the result again: passed back in, it counts as below 70 and yields
// 1999. Full years from 1970 come back unchanged, so a second call does them no harm.
std::int16_t full_year(std::int16_t year) {
  if (year < 70) return static_cast<std::int16_t>(year + 2000);
  if (year < 100) return static_cast<std::int16_t>(year + 1900);
  if (year >= 1970) return year;
  return -1;
}

bool valid_date(std::int16_t month, std::int16_t day, std::int16_t year) {
  const std::int16_t y = full_year(year);
  if (y == -1) return false;
  // The month is checked before month_length uses it as an index.
  if (month < 1 || month > 12 || y < first_valid_year || y > last_valid_year) return false;
  return day >= 1 && day <= month_length(month, y);
}

std::int16_t infer_year(std::int16_t month, std::int16_t day, std::int16_t prefer_future) {
  const platform::LocalTime now = platform::local_now();
  const auto year = static_cast<std::int16_t>(now.year);
  // The current day stays in this year either way. On 10 March, 6 January gives next year with
  // prefer_future 1 and this year without; 25 December gives this year and last year.
  if (prefer_future == 1) {
    if (month < now.month || (month == now.month && day < now.day)) return year + 1;
  } else {
    if (month > now.month || (month == now.month && day > now.day)) return year - 1;
  }
  return year;
}

std::int16_t weekday_of(DayNumber n) {
  // Day 1 was a Thursday: (1 + 3) % 7 = 4. Unsigned arithmetic keeps the result in 0..6 even for
  // days below 1.
  return static_cast<std::int16_t>((static_cast<std::uint32_t>(n) + 3u) % 7u);
}

std::int16_t split_day(DayNumber n, CalendarDate& date) {
  // Four-year cycles of 1461 days starting with 1970 (365, 365, 366, 365);
  // r stays 0..1460 within a cycle. Days before 1 stay in January 1970.
  std::int32_t r = n - 1;
  std::int32_t year = 1970;
  if (r > 0) {
    // Day 8407 has r = 8406, which holds 5 cycles (7305 days): year 1990, r = 1101. Taking off
    // 365, 365 and 366 leaves 5 in 1993, so 6 January.
    year += 4 * (r / 1461);
    r %= 1461;
    while (r >= (leap(year) ? 366 : 365)) {
      r -= leap(year) ? 366 : 365;
      ++year;
    }
  }
  std::int16_t month = 1;
  while (month < 12 && r >= month_length(month, year)) {
    r -= month_length(month, year);
    ++month;
  }
  date.month = month;
  date.day = static_cast<std::int16_t>(r + 1);
  date.year = static_cast<std::int16_t>(year);
  date.weekday = weekday_of(n);
  return 1;
}

std::int16_t year_difference(DayNumber n, std::int16_t reference_year) {
  CalendarDate date{};
  split_day(n, date);
  return static_cast<std::int16_t>(date.year - reference_year);
}

DayNumber check_date(char* text, std::int16_t prefer_future, std::int16_t digit_form,
                     std::int16_t european, std::int16_t& month, std::int16_t& day,
                     std::int16_t& year, std::int16_t form, std::int16_t max_past,
                     std::int16_t max_ahead, std::int16_t allow_offset,
                     std::int16_t allow_words, std::uint16_t& found_form) {
  found_form = 0;
  // Work goes on in copies, so a refused date leaves the caller's month, day and year alone.
  std::int16_t m = month, d = day, y = year;
  if (text != nullptr) {
    if (!parse_date_text(text, found_form, digit_form, european, allow_offset, allow_words,
                         upper_month_names, m, d, y, prefer_future))
      return 0;
  } else {
    // A negative year must be caught here, because full_year would turn -1 into 1999.
    y = y < 0 ? infer_year(m, d, prefer_future) : full_year(y);
    if (y == -1) return 0;
  }
  if (!valid_date(m, d, y)) return 0;
  // Comes before the window test, so the text is rewritten even when the date is then refused as
  // too far off.
  if (text != nullptr && form >= 1 && form <= 12) write_date_form(text, form, m, d, y, european);

  // The window follows the clock, which may have passed midnight since start-up.
  const platform::LocalTime now = platform::local_now();
  const DayNumber today = day_number(static_cast<std::int16_t>(now.month),
                                     static_cast<std::int16_t>(now.day),
                                     static_cast<std::int16_t>(now.year));
  const DayNumber n = day_number(m, d, y);
  // Zero is a real limit: max_past 0 admits today and refuses yesterday.
  if (max_past >= 0 && today - n > max_past) return 0;
  if (max_ahead >= 0 && n - today > max_ahead) return 0;
  month = m;
  day = d;
  year = y;
  return n;
}

DayNumber date_to_day(std::int16_t day, std::int16_t month, std::int16_t year) {
  std::uint16_t found = 0;
  // Without a text the digit form, field order, offset and word settings have no effect.
  return check_date(nullptr, 1, 1, 0, month, day, year, 0, -1, -1, 0, 0, found);
}

DayNumber mdy_to_day(std::int16_t month, std::int16_t day, std::int16_t year,
                     std::int16_t max_past) {
  std::uint16_t found = 0;
  return check_date(nullptr, 1, 1, european_order, month, day, year, 0, max_past, -1, 1, 1,
                    found);
}

DayNumber text_to_day(const char* text, std::int16_t max_past) {
  std::uint16_t found = 0;
  std::int16_t month = 0, day = 0, year = 0;
  // Form 0 never writes into the text, so a read-only text is safe here.
  return check_date(const_cast<char*>(text), 1, 1, european_order, month, day, year, 0,
                    max_past, -1, 1, 1, found);
}

namespace {

// Tries year, year + 1, ... until rule(year) is on or after from.
template <typename Rule>
DayNumber next_occurrence(std::int16_t year, DayNumber from, Rule rule) {
  for (std::int32_t y = year; y <= last_valid_year; ++y) {
    const DayNumber n = rule(static_cast<std::int16_t>(y));
    // A zero ends the search at once, unlike a date before from, which moves it on to the next
    // year.
    if (n == 0 || n > last_valid_day) return 0;
    if (n >= from) return n;
  }
  return 0;
}

bool valid_rule_arguments(std::int16_t weekday, std::int16_t month, std::int16_t year) {
  return weekday >= 0 && weekday <= 6 && month >= 1 && month <= 12 &&
         year >= first_valid_year && year <= last_valid_year;
}

}  // namespace

DayNumber nth_weekday(std::int16_t n, std::int16_t weekday, std::int16_t month,
                      std::int16_t year, DayNumber from) {
  if (!valid_rule_arguments(weekday, month, year) || n < 1 || n > 5) return 0;
  return next_occurrence(year, from, [&](std::int16_t y) {
    const DayNumber first = day_number(month, 1, y);
    // First Sunday of April 1993: the 1st is a Thursday, k = 0 - 4 = -4 becomes 3, so 4 April.
    std::int32_t k = weekday - weekday_of(first);  // -6..6, then 0..6
    if (k < 0) k += 7;
    return first + k + 7 * (n - 1);
  });
}

DayNumber last_weekday(std::int16_t weekday, std::int16_t month, std::int16_t year,
                       DayNumber from) {
  if (!valid_rule_arguments(weekday, month, year)) return 0;
  return next_occurrence(year, from, [&](std::int16_t y) {
    const DayNumber last = day_number(month, month_length(month, y), y);
    // Last Saturday of May 1994: the 31st is a Tuesday, k = 6 - 2 = 4 becomes -3, so 28 May.
    std::int32_t k = weekday - weekday_of(last);  // -6..6, then -6..0
    if (k > 0) k -= 7;
    return last + k;
  });
}

DayNumber easter_sunday(std::int16_t year, DayNumber from) {
  // Only the year is really tested; 0 and 1 are a weekday and month that always pass.
  if (!valid_rule_arguments(0, 1, year)) return 0;
  // Years whose Easter lies before from cannot hold the next one, so the
  // search may start at from's year.
  CalendarDate start{};
  split_day(from, start);
  const std::int16_t first = year < start.year ? start.year : year;
  return next_occurrence(first, from, [](std::int16_t y) {
    // Gauss's Easter method; 24 and 5 are its constants for 1900-2099. For 1993: a = 17, d = 17, e
    // = 3, s = 42, so 11 April.
    const std::int32_t a = y % 19;                       // 0..18
    const std::int32_t d = (19 * a + 24) % 30;           // 0..29
    const std::int32_t e = (2 * (y % 4) + 4 * (y % 7) + 6 * d + 5) % 7;  // 0..6
    const std::int32_t s = 22 + d + e;                   // 22..57
    if (s <= 31) return day_number(3, static_cast<std::int16_t>(s), y);
    std::int32_t april = s - 31;
    // The two exceptions that keep Easter on or before 25 April.
    if (april == 26) april = 19;
    // In 2049 a = 16, d = 28 and e = 6 turn 25 April into the 18th; in 1981 the line above turns
    // the 26th into the 19th.
    if (april == 25 && d == 28 && e == 6 && a > 10) april = 18;
    return day_number(4, static_cast<std::int16_t>(april), y);
  });
}

}  // namespace calendar
