#pragma once
// A memory console that keeps every frame it was shown, and a fixture that
// puts the display settings back to a colour screen before each test.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/memory_console.h"
#include "screen/console.h"
#include "screen/effects.h"
#include "screen/settings.h"
#include "screen/windows.h"

using Frame = std::array<platform::ScreenCell, platform::kScreenColumns * platform::kScreenRows>;

class RecordingConsole : public platform::MemoryConsole {
 public:
  using MemoryConsole::MemoryConsole;
  void present(const platform::ScreenCell* cells, const platform::CursorState& cursor) override {
    Frame frame;
    std::copy(cells, cells + frame.size(), frame.begin());
    frames.push_back(frame);
    MemoryConsole::present(cells, cursor);
  }
  std::vector<Frame> frames;
};

inline const platform::ScreenCell& cell_of(const Frame& f, int column, int row) {
  return f[(row - 1) * platform::kScreenColumns + (column - 1)];
}

template <int Buttons = 0, int VideoMode = 3>
struct ToolkitFixtureT : ::testing::Test {
  RecordingConsole backend{Buttons, VideoMode};
  Console con{backend};
  void SetUp() override {
    install_console(&con);
    color_display = VideoMode == 7 ? 0 : 1;
    explode_delay = 15;
    mouse_present = static_cast<std::int16_t>(Buttons);
    screen_open = 0;
    menu_started = 0;
    startup_text_info = {1, 1, 80, 25, 0x07, 0x07, static_cast<std::uint8_t>(VideoMode), 25, 80, 1, 1};
    forget_cursor_shapes();
    saved_screen.reset();
  }
  void TearDown() override { install_console(nullptr); }

  // The whole screen as cells, to compare before and after.
  Frame screen() const {
    Frame f;
    for (int row = 1; row <= platform::kScreenRows; ++row)
      for (int column = 1; column <= platform::kScreenColumns; ++column)
        f[(row - 1) * platform::kScreenColumns + column - 1] = {con.char_at(column, row),
                                                                con.attr_at(column, row)};
    return f;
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
