#pragma once
// Day numbers: every date of the program is a count of days from
// 1 January 1970 (= 1) to 31 December 2069 (= 36525); 0 means no date.
// The routines keep no state; check_date and infer_year read the clock at
// every call, the next-occurrence rules compare with the day they are given.
#include <cstdint>

namespace calendar {

using DayNumber = std::int32_t;
static_assert(sizeof(DayNumber) == 4, "DayNumber is a signed 32-bit count");

constexpr std::int16_t first_valid_year = 1970;
constexpr std::int16_t last_valid_year = 2069;
constexpr DayNumber last_valid_day = 36525;  // 31 December 2069

// Weekdays: 0 Sunday ... 6 Saturday.
struct CalendarDate {
  std::int16_t month;    // 1-12
  std::int16_t day;      // 1-31
  std::int16_t year;     // full year
  std::int16_t weekday;  // 0-6
};

// Reads a date from text (when text is not null) or from month/day/year,
// validates it, rewrites the text in output form 1-12 (form 0: leaves it;
// the buffer must then hold 21 bytes), and checks the window of max_past
// days before and max_ahead days after today (negative: no limit). Returns
// the DayNumber, or 0; only on success are month, day and year replaced.
// A negative input year means "missing" and is inferred.
DayNumber check_date(char* text, std::int16_t prefer_future, std::int16_t digit_form,
                     std::int16_t european, std::int16_t& month, std::int16_t& day,
                     std::int16_t& year, std::int16_t form, std::int16_t max_past,
                     std::int16_t max_ahead, std::int16_t allow_offset,
                     std::int16_t allow_words, std::uint16_t& found_form);

// 0 for an invalid date; no window.
DayNumber date_to_day(std::int16_t day, std::int16_t month, std::int16_t year);
// Year -1: the next occurrence of month and day. max_past < 0: no limit.
DayNumber mdy_to_day(std::int16_t month, std::int16_t day, std::int16_t year,
                     std::int16_t max_past);
// The text is read in european_order with offsets and words; not changed.
DayNumber text_to_day(const char* text, std::int16_t max_past);

// No checks: months past 12 add the whole year, years before 1970 add nothing.
DayNumber day_number(std::int16_t month, std::int16_t day, std::int16_t year);
// True when the date exists and its year (two digits as full_year reads
// them) lies from first_valid_year to last_valid_year.
bool valid_date(std::int16_t month, std::int16_t day, std::int16_t year);
// Two-digit years: 0-69 -> 2000-2069, 70-99 -> 1970-1999; 100-1969 -> -1.
std::int16_t full_year(std::int16_t year);
// The year that puts month/day next (prefer_future 1) or last on the clock.
std::int16_t infer_year(std::int16_t month, std::int16_t day, std::int16_t prefer_future);
std::int16_t weekday_of(DayNumber n);
std::int16_t split_day(DayNumber n, CalendarDate& date);  // always 1
std::int16_t year_difference(DayNumber n, std::int16_t reference_year);

// Next occurrence on or after the day `from`, from year on; 0 when it would
// lie past 2069 or the arguments name no month/weekday of 1970-2069.
DayNumber nth_weekday(std::int16_t n, std::int16_t weekday, std::int16_t month,
                      std::int16_t year, DayNumber from);
DayNumber last_weekday(std::int16_t weekday, std::int16_t month, std::int16_t year,
                       DayNumber from);
DayNumber easter_sunday(std::int16_t year, DayNumber from);

}  // namespace calendar
