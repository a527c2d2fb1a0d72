#pragma once
// The screen toolkit's fixture: a recording memory console, and the display
// settings put back to a colour screen before each test.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/start_state.h"
#include "screen/console.h"
#include "screen/effects.h"
#include "screen/settings.h"
#include "screen/windows.h"
#include "tests/support/recording_console.h"

template <int Buttons = 0, int VideoMode = 3>
struct ToolkitFixtureT : ::testing::Test {
  RecordingConsole backend{Buttons, VideoMode};
  screen::Console con{backend};
  void SetUp() override {
    platform::reset_globals();
    screen::install_console(&con);
    screen::color_display = VideoMode == 7 ? 0 : 1;
    screen::mouse_present = static_cast<std::int16_t>(Buttons);
    screen::startup_text_info.currmode = static_cast<std::uint8_t>(VideoMode);
  }
  void TearDown() override {
    platform::set_fixed_clock(std::nullopt);
    platform::reset_globals();
  }

  // The whole screen as cells, to compare before and after.
  Frame screen() const {
    Frame f;
    for (int row = 1; row <= platform::kScreenRows; ++row)
      for (int column = 1; column <= platform::kScreenColumns; ++column)
        f[(row - 1) * platform::kScreenColumns + column - 1] = {con.char_at(column, row),
                                                                con.attr_at(column, row)};
    return f;
  }
  // The snapshot of the console's own cells and cursor, presented or not.
  std::string snapshot() const {
    platform::CursorState cursor{con.cursor_x_absolute(), con.cursor_y_absolute(), con.cursor_start(),
                                 con.cursor_end()};
    return screen_snapshot(screen(), cursor);
  }
  // Fills the screen with a pattern of characters and attributes.
  void scribble() {
    for (int row = 1; row <= platform::kScreenRows; ++row)
      for (int column = 1; column <= platform::kScreenColumns; ++column) {
        std::uint8_t cell[2] = {static_cast<std::uint8_t>('A' + (row + column) % 26),
                                static_cast<std::uint8_t>(0x10 + row % 7)};
        con.write_cells(column, row, column, row, cell);
      }
  }
  // Cells of a row as UTF-8, the way row_text shows them.
  std::string cells(int column, int row, int length) const {
    std::string s;
    for (int i = 0; i < length; ++i) s += platform::cp437_utf8(con.char_at(column + i, row));
    return s;
  }
  std::string text(int column, int row, int length) const {
    std::string s;
    for (int i = 0; i < length; ++i) s += static_cast<char>(con.char_at(column + i, row));
    return s;
  }
};

using ToolkitFixture = ToolkitFixtureT<>;
