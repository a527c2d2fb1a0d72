#pragma once
// The toolkit's fixture on a colour screen (with a three-button mouse when
// asked), a fixed today, and an empty event list with the due rule
// installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "calendar/settings.h"
#include "platform/clock.h"
#include "store/due_rules.h"
#include "remind/reminder_search.h"
#include "screen/console.h"
#include "screen/effects.h"
#include "screen/settings.h"
#include "screen/windows.h"
#include "store/data_file.h"
#include "store/event_list.h"
#include "tests/support/recording_console.h"
#include "tests/support/toolkit_fixture.h"
#include "tests/support/day_oracle.h"
#include "tests/support/event_builder.h"

using test_support::date_of;
using test_support::day_of;

template <int Buttons = 0>
struct RemindFixtureT : ToolkitFixtureT<Buttons> {
  void SetUp() override {
    ToolkitFixtureT<Buttons>::SetUp();
    set_today(std::chrono::year{2026} / std::chrono::December / 16);  // a Wednesday
    store::event_list.create_head();
    store::event_list.set_due_test(store::is_due);
  }
  // A key or click after a pause longer than any timed message, so that
  // the search's discarding of waiting keys and the messages leave it be.
  void key(int code) {
    this->backend.push_idle(3000);
    this->backend.push_key(code);
  }
  void keys(const std::string& text) {
    for (char c : text) key(static_cast<unsigned char>(c));
  }
  void click(int button, int column, int row) {
    this->backend.push_idle(3000);
    this->backend.push_click(button, column, row);
  }

  static void set_today(std::chrono::year_month_day date) {
    const int y = static_cast<int>(date.year()), m = static_cast<unsigned>(date.month()),
              d = static_cast<unsigned>(date.day());
    platform::set_fixed_local_date(y, m, d);
    calendar::set_today({static_cast<std::int16_t>(y), static_cast<std::uint8_t>(d),
                 static_cast<std::uint8_t>(m)});
  }

  static store::EventRecord event(const char* text, calendar::DayNumber remind, std::int16_t advance,
                           std::int16_t year = -1) {
    return make_event(text, remind, advance, year);
  }
  static store::EventNode* find(const std::string& text) {
    for (store::EventNode* node = store::event_list.list_head->next; node; node = node->next)
      if (std::strstr(node->record.description, text.c_str())) return node;
    return nullptr;
  }
  static int count_of(const std::string& text) {
    int n = 0;
    for (store::EventNode* node = store::event_list.list_head->next; node; node = node->next)
      n += std::strstr(node->record.description, text.c_str()) != nullptr;
    return n;
  }
  // The list as "description@date/advance" entries, in order.
  static std::vector<std::string> listing() {
    std::vector<std::string> out;
    for (store::EventNode* node = store::event_list.list_head->next; node; node = node->next)
      out.push_back(std::string(node->record.description) + "@" +
                    std::to_string(node->record.remind_date) + "/" +
                    std::to_string(node->record.advance_days));
    return out;
  }
};

using RemindFixture = RemindFixtureT<>;
