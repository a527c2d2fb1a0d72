#pragma once
// Today and the date order, fixed at start-up.
#include <cstdint>

namespace calendar {

struct TodayDate {
  std::int16_t year;   // e.g. 2026
  std::uint8_t day;    // 1-31
  std::uint8_t month;  // 1-12
};

extern TodayDate today_date;        // read once at start-up
extern std::int32_t today_day;      // its DayNumber
extern char today_text[9];          // "%02d/%02d/%02d" in the chosen order
extern std::int16_t european_order; // 1 = day before month in numeric dates

// Today for the whole program: the date, its DayNumber and its text. False
// when the date lies outside 1970-2069 (today_day is 0 then).
bool set_today(TodayDate date);
// today_text again once the date order has been chosen.
void format_today_text();

}  // namespace calendar
