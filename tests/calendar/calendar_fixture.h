#pragma once
// A fixed clock and today_day for calendar tests, undone afterwards.
#include <gtest/gtest.h>

#include "calendar/day_number.h"
#include "calendar/settings.h"
#include "platform/clock.h"
#include "platform/start_state.h"

class FixedToday : public ::testing::Test {
 protected:
  // Noon, so that no time-zone offset moves the local date.
  static void set_today(int year, int month, int day, int hour = 12) {
    platform::set_fixed_local_date(year, month, day, hour);
    calendar::set_today({static_cast<std::int16_t>(year), static_cast<std::uint8_t>(day),
                 static_cast<std::uint8_t>(month)});
  }
  void SetUp() override {
    platform::reset_globals();
    set_today(2026, 12, 16);  // a Wednesday
  }
  void TearDown() override {
    platform::set_fixed_clock(std::nullopt);
    platform::reset_globals();
  }
};
