/*
 * Puts the reminder code in a known state before each test: 16 December 2026 as today, no events
 * and cleared change and due counters. The code under test reads its date and list from globals,
 * so the helpers set those directly and TearDown resets them for the next test. Tests build a
 * record with event(), insert it, and look at the list afterwards with find(), count_of() or
 * listing(). Tests that need another day call set_today(), which keeps the clock and the date
 * globals in step.
 */
#pragma once
// A colour memory console (with a three-button mouse when asked), a fixed
// today and an empty event list with the due rule installed.
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "calendar/settings.h"
#include "platform/clock.h"
#include "remind/due_rules.h"
#include "store/data_file.h"
#include "store/event_list.h"
#include "tests/screen/toolkit_fixture.h"

namespace cal = std::chrono;

// The DayNumber of a date by std::chrono, independent of the calendar code.
inline DayNumber day_of(cal::year_month_day date) {
  // 31 December 1969 is day 0; 16 December 2026 is day 20804.
  return static_cast<DayNumber>(
      (cal::sys_days{date} - cal::sys_days{cal::year{1969} / cal::December / 31}).count());
}
inline cal::year_month_day date_of(DayNumber n) {
  return cal::year_month_day{cal::sys_days{cal::year{1969} / cal::December / 31} + cal::days{n}};
}

template <int Buttons = 0, int VideoMode = 3>
struct RemindFixtureT : ToolkitFixtureT<Buttons, VideoMode> {
  void SetUp() override {
    // The toolkit's part comes first here and last in TearDown, so it is in place while the list
    // and the clock are set up and cleared.
    ToolkitFixtureT<Buttons, VideoMode>::SetUp();
    set_today(cal::year{2026} / cal::December / 16);  // a Wednesday
    create_list_head();
    empty_event_list();
    set_due_test(is_due);
    data_changed = 0;
    due_count = 0;
  }
  void TearDown() override {
    empty_event_list();
    platform::set_fixed_clock(std::nullopt);
    today_day = 0;
    ToolkitFixtureT<Buttons, VideoMode>::TearDown();
  }

  static void set_today(cal::year_month_day date) {
    const int y = static_cast<int>(date.year()), m = static_cast<unsigned>(date.month()),
              d = static_cast<unsigned>(date.day());
    platform::set_fixed_local_date(y, m, d);
    today_day = day_of(date);
    // The fields are in the order year, day, month.
    today_date = {static_cast<std::int16_t>(y), static_cast<std::uint8_t>(d),
                  static_cast<std::uint8_t>(m)};
    // The remainders keep each part to two digits, as in 12/16/26, so the length of the text is
    // fixed.
    std::snprintf(today_text, sizeof today_text, "%02u/%02u/%02u", static_cast<unsigned>(m) % 100,
                  static_cast<unsigned>(d) % 100, static_cast<unsigned>(y) % 100);
  }

  static EventRecord event(const char* text, DayNumber remind, std::int16_t advance,
                           std::int16_t year = -1) {
    // The record starts as zeros and the copy stops one byte before the end, so an overlong text
    // is cut and still ends in a zero. A year of -1 stands for no reference year.
    EventRecord record{};
    std::strncpy(record.description, text, description_size - 1);
    record.advance_days = advance;
    record.reference_year = year;
    record.remind_date = remind;
    record.notify_date = remind - advance;
    return record;
  }
  static EventNode* find(const std::string& text) {
    // The head carries no event, so the walk starts behind it. The first description containing
    // the text wins, and null means that none does.
    for (EventNode* node = list_head->next; node; node = node->next)
      if (std::strstr(node->record.description, text.c_str())) return node;
    return nullptr;
  }
  static int count_of(const std::string& text) {
    int n = 0;
    for (EventNode* node = list_head->next; node; node = node->next)
      n += std::strstr(node->record.description, text.c_str()) != nullptr;
    return n;
  }
  // The list as "description@date/advance" entries, in order.
  static std::vector<std::string> listing() {
    std::vector<std::string> out;
    for (EventNode* node = list_head->next; node; node = node->next)
      out.push_back(std::string(node->record.description) + "@" +
                    std::to_string(node->record.remind_date) + "/" +
                    std::to_string(node->record.advance_days));
    return out;
  }
};

using RemindFixture = RemindFixtureT<>;
