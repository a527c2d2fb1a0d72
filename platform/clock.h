#pragma once
// The one clock of the programs: wall time and its local breakdown, and a
// monotonic millisecond count for time limits. Tests fix the wall clock.
#include <cstdint>
#include <functional>
#include <optional>

namespace platform {

struct LocalTime {
  int year;     // e.g. 2026
  int month;    // 1-12
  int day;      // 1-31
  int hour, minute, second;
  int weekday;  // 0 Sunday - 6 Saturday
};

// Seconds since 1 January 1970 UTC (time(2)), or the fixed test time.
std::int64_t clock_seconds();

// Local calendar breakdown of a clock value in the machine's time zone (TZ,
// else /etc/localtime); nullopt for a value the C library cannot break down
// (a year beyond its range).
std::optional<LocalTime> local_time_of(std::int64_t seconds);

// The seconds since 1970 of a time on this machine's clock (its zone and
// summer time), as a calendar written without a zone means it.
std::int64_t local_moment(int year, int month, int day, int hour, int minute, int second);

// The same for a value the clock gave, which always has a breakdown.
LocalTime local_time(std::int64_t seconds);

// Local time now.
LocalTime local_now();

// Milliseconds of CLOCK_MONOTONIC; never follows the wall clock.
std::int64_t monotonic_ms();

// Waits ms milliseconds of the monotonic clock (signals do not cut it short).
void sleep_ms(int ms);

// The PC timer: 18.2 ticks a second of the monotonic clock, as a 32-bit
// count that wraps.
std::uint32_t timer_ticks();

// Tests: the milliseconds timer_ticks counts from (a fake console's clock);
// an empty function gives the monotonic clock back.
void set_tick_clock(std::function<std::int64_t()> ms);

// Tests: fix the wall clock at a value (nullopt: the real clock again).
void set_fixed_clock(std::optional<std::int64_t> seconds);

// Tests: fix the clock at local midnight plus hours of a date.
void set_fixed_local_date(int year, int month, int day, int hour = 12);

}  // namespace platform
