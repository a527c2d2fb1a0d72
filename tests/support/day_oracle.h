#pragma once
// Day numbers and dates worked out by std::chrono, apart from the calendar
// code they check: day 1 is 1 January 1970.
#include <chrono>
#include <ctime>

#include "calendar/day_number.h"

namespace test_support {

inline constexpr std::chrono::sys_days day_zero =
    std::chrono::sys_days{std::chrono::year{1969} / std::chrono::December / 31};

inline calendar::DayNumber day_of(std::chrono::year_month_day date) {
  return static_cast<calendar::DayNumber>((std::chrono::sys_days{date} - day_zero).count());
}
inline std::chrono::year_month_day date_of(calendar::DayNumber n) {
  return std::chrono::year_month_day{day_zero + std::chrono::days{n}};
}

// Today by the real clock in the local time zone: the day a program the
// test starts without a faked date takes for today.
inline std::chrono::year_month_day local_today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return std::chrono::year{local.tm_year + 1900} / (local.tm_mon + 1) / local.tm_mday;
}

}  // namespace test_support
