/*
 * Gives wall time, its local calendar breakdown and monotonic milliseconds on top of the C
 * library. Two overrides are kept for the whole program: fixed_seconds replaces wall time, and
 * tick_clock feeds timer_ticks alone, so monotonic_ms and sleep_ms still follow the real clock.
 * Dates pass both ways through std::tm, whose years count from 1900 and months from 0.
 */
#include "platform/clock.h"

#include <ctime>
#include <utility>

namespace platform {
namespace {
std::optional<std::int64_t> fixed_seconds;
std::function<std::int64_t()> tick_clock;
}

std::int64_t clock_seconds() {
  if (fixed_seconds) return *fixed_seconds;
  return static_cast<std::int64_t>(std::time(nullptr));
}

namespace {
LocalTime from_tm(const std::tm& tm) {
  return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                   tm.tm_min,         tm.tm_sec,     tm.tm_wday};
}
}  // namespace

std::optional<LocalTime> local_time_of(std::int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  if (!localtime_r(&t, &tm)) return std::nullopt;
  return from_tm(tm);
}

// mktime brings fields that are out of range back into it, so 32 January gives the moment of 1
// February.
std::int64_t local_moment(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;  // the zone's rule for that day decides
  return static_cast<std::int64_t>(std::mktime(&tm));
}

// A value without a breakdown gives the zeroed tm instead, which reads as year 1900, month 1, day
// 0.
LocalTime local_time(std::int64_t seconds) { return local_time_of(seconds).value_or(from_tm(std::tm{})); }

LocalTime local_now() { return local_time(clock_seconds()); }

std::int64_t monotonic_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void sleep_ms(int ms) {
  timespec left{ms / 1000, static_cast<long>(ms % 1000) * 1000000};
  // An interrupted sleep writes the time that remains into left, so the next round waits only for
  // the rest.
  while (clock_nanosleep(CLOCK_MONOTONIC, 0, &left, &left) != 0) {
  }
}

std::uint32_t timer_ticks() {
  std::int64_t ms = tick_clock ? tick_clock() : monotonic_ms();
  // 18.2 a second: 182 ticks in 10,000 ms; the count wraps at 32 bits.
  return static_cast<std::uint32_t>(ms * 182 / 10000);
}

void set_tick_clock(std::function<std::int64_t()> ms) { tick_clock = std::move(ms); }

void set_fixed_clock(std::optional<std::int64_t> seconds) { fixed_seconds = seconds; }

void set_fixed_local_date(int year, int month, int day, int hour) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_isdst = -1;
  fixed_seconds = static_cast<std::int64_t>(std::mktime(&tm));
}

}  // namespace platform
