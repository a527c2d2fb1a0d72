#pragma once
// A colour memory console (with a three-button mouse when asked) that keeps
// the screen as it stood each time a key was taken, a fixed today and an
// empty event list with the due rule installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "calendar/settings.h"
#include "platform/clock.h"
#include "platform/memory_console.h"
#include "store/due_rules.h"
#include "remind/reminder_search.h"
#include "screen/console.h"
#include "screen/effects.h"
#include "screen/settings.h"
#include "screen/windows.h"
#include "store/data_file.h"
#include "store/event_list.h"
#include "tests/support/event_builder.h"

using Frame = std::array<platform::ScreenCell, platform::kScreenColumns * platform::kScreenRows>;

class SeenConsole : public platform::MemoryConsole {
 public:
  using MemoryConsole::MemoryConsole;
  void present(const platform::ScreenCell* cells, const platform::CursorState& cursor) override {
    std::copy(cells, cells + last_.size(), last_.begin());
    flashes += std::all_of(cells, cells + last_.size(),
                           [](const platform::ScreenCell& c) { return c.attr == 0x70; });
    last_cursor_ = cursor;
    MemoryConsole::present(cells, cursor);
  }
  int read_key_byte() override {
    if (!extended_) {
      seen.push_back(last_);
      cursors.push_back(last_cursor_);
    }
    int byte = MemoryConsole::read_key_byte();
    extended_ = byte == 0;
    return byte;
  }
  // The screen as shown when each keystroke was read.
  std::vector<Frame> seen;
  // Screens shown all black on light grey: flashes.
  int flashes = 0;
  std::vector<platform::CursorState> cursors;  // and the cursor

 private:
  Frame last_{};
  platform::CursorState last_cursor_;
  bool extended_ = false;
};

inline std::uint8_t frame_attr(const Frame& f, int column, int row) {
  return f[(row - 1) * platform::kScreenColumns + column - 1].attr;
}

// Characters of a frame's row, as raw code page 437 bytes.
inline std::string frame_text(const Frame& f, int column, int row, int length) {
  std::string s;
  for (int i = 0; i < length; ++i)
    s += static_cast<char>(f[(row - 1) * platform::kScreenColumns + column - 1 + i].ch);
  return s;
}

namespace cal = std::chrono;

// The DayNumber of a date by std::chrono, independent of the calendar code.
inline DayNumber day_of(cal::year_month_day date) {
  return static_cast<DayNumber>(
      (cal::sys_days{date} - cal::sys_days{cal::year{1969} / cal::December / 31}).count());
}
inline cal::year_month_day date_of(DayNumber n) {
  return cal::year_month_day{cal::sys_days{cal::year{1969} / cal::December / 31} + cal::days{n}};
}

template <int Buttons = 0>
struct RemindFixtureT : ::testing::Test {
  SeenConsole backend{Buttons, 3};
  Console con{backend};

  void SetUp() override {
    install_console(&con);
    color_display = 1;
    explode_delay = 15;
    mouse_present = static_cast<std::int16_t>(Buttons);
    screen_open = 0;
    menu_started = 0;
    reminder_border_color = 2;
    startup_text_info = {1, 1, 80, 25, 0x07, 0x07, 3, 25, 80, 1, 1};
    forget_cursor_shapes();
    saved_screen.reset();
    reset_search_pointer();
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
    install_console(nullptr);
  }

  std::string text(int column, int row, int length) const {
    std::string s;
    for (int i = 0; i < length; ++i) s += static_cast<char>(con.char_at(column + i, row));
    return s;
  }
  // A key or click after a pause longer than any timed message, so that
  // the search's discarding of waiting keys and the messages leave it be.
  void key(int code) {
    backend.push_idle(3000);
    backend.push_key(code);
  }
  void keys(const std::string& text) {
    for (char c : text) key(static_cast<unsigned char>(c));
  }
  void click(int button, int column, int row) {
    backend.push_idle(3000);
    backend.push_click(button, column, row);
  }

  static void set_today(cal::year_month_day date) {
    const int y = static_cast<int>(date.year()), m = static_cast<unsigned>(date.month()),
              d = static_cast<unsigned>(date.day());
    platform::set_fixed_local_date(y, m, d);
    today_day = day_of(date);
    today_date = {static_cast<std::int16_t>(y), static_cast<std::uint8_t>(d),
                  static_cast<std::uint8_t>(m)};
    std::snprintf(today_text, sizeof today_text, "%02u/%02u/%02u", static_cast<unsigned>(m) % 100,
                  static_cast<unsigned>(d) % 100, static_cast<unsigned>(y) % 100);
  }

  static EventRecord event(const char* text, DayNumber remind, std::int16_t advance,
                           std::int16_t year = -1) {
    return make_event(text, remind, advance, year);
  }
  static EventNode* find(const std::string& text) {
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
