#pragma once
// Today and the date order, fixed at start-up.
#include <cstdint>

struct TodayDate {
  std::int16_t year;   // e.g. 2026
  std::uint8_t day;    // 1-31
  std::uint8_t month;  // 1-12
};

extern TodayDate today_date;        // read once at start-up
extern std::int32_t today_day;      // its DayNumber
extern char today_text[9];          // "%02d/%02d/%02d" in the chosen order
extern std::int16_t european_order; // 1 = day before month in numeric dates
