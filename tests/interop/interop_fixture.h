/*
 * Gives the format tests a known starting state: globals reset before and after a test, and a
 * today that does not follow the clock. The helpers build dates, print records for failure
 * messages and load sample files.
 */
#pragma once
// A fixed today for the format tests, and the list's events by date.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "calendar/day_number.h"
#include "calendar/settings.h"
#include "platform/start_state.h"
#include "store/event_list.h"
#include "../support/event_builder.h"

class InteropTest : public ::testing::Test {
 protected:
  static void set_today(int year, int month, int day) {
    // The date is filled as year, day, month, while callers pass year, month, day.
    calendar::set_today({static_cast<std::int16_t>(year), static_cast<std::uint8_t>(day),
                 static_cast<std::uint8_t>(month)});
  }
  static calendar::DayNumber on(int year, int month, int day) {
    return calendar::date_to_day(static_cast<std::int16_t>(day), static_cast<std::int16_t>(month),
                       static_cast<std::int16_t>(year));
  }
  void SetUp() override {
    // Comes first, so that the reset cannot undo the day set next.
    platform::reset_globals();
    set_today(2026, 12, 16);
  }
  void TearDown() override { platform::reset_globals(); }
};

inline std::string show(const store::EventRecord& e) {
  return std::string(e.description) + " @" + std::to_string(e.remind_date) + " -" +
         std::to_string(e.advance_days) + " y" + std::to_string(e.reference_year);
}

// A file in an app's shape, from tests/interop/files.
inline std::string app_file(const std::string& name) {
  // A file that cannot be opened fails the test but still returns, with an empty text.
  std::ifstream in(VELMOR_SOURCE_DIR "/tests/interop/files/" + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
