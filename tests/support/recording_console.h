#pragma once
// A memory console that records what a user would have seen: every frame
// it was shown, the screen, cursor and mouse pointer as they stood when
// each keystroke was read, and the flashes. Beside it, views of a frame for comparing whole
// screens against a literal: its 25 rows as text, and its attributes.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/cp437.h"
#include "platform/terminal/memory_console.h"

using Frame = std::array<platform::ScreenCell, platform::kScreenColumns * platform::kScreenRows>;

class RecordingConsole : public platform::MemoryConsole {
 public:
  using MemoryConsole::MemoryConsole;
  void present(const platform::ScreenCell* cells, const platform::CursorState& cursor) override {
    std::copy(cells, cells + last_.size(), last_.begin());
    frames.push_back(last_);
    flashes += std::all_of(cells, cells + last_.size(),
                           [](const platform::ScreenCell& c) { return c.attr == 0x70; });
    last_cursor_ = cursor;
    MemoryConsole::present(cells, cursor);
  }
  int read_key_byte() override {
    // An extended key is two bytes: the screen is taken at the first.
    if (!extended_) {
      seen.push_back(last_);
      cursors.push_back(last_cursor_);
      pointers.push_back({mouse().pointer_column(), mouse().pointer_row()});
    }
    int byte = MemoryConsole::read_key_byte();
    extended_ = byte == 0;
    return byte;
  }
  // The screen as last presented.
  const Frame& shown() const { return last_; }

  std::vector<Frame> frames;                   // every frame presented
  std::vector<Frame> seen;                     // the screen when each keystroke was read
  std::vector<platform::CursorState> cursors;  // and the cursor
  std::vector<std::pair<int, int>> pointers;   // and the mouse pointer's cell
  int flashes = 0;                             // frames all black on light grey

 private:
  Frame last_{};
  platform::CursorState last_cursor_;
  bool extended_ = false;
};

inline const platform::ScreenCell& cell_of(const Frame& f, int column, int row) {
  return f[(row - 1) * platform::kScreenColumns + (column - 1)];
}

inline std::uint8_t frame_attr(const Frame& f, int column, int row) {
  return cell_of(f, column, row).attr;
}

// Characters of a frame's row, as raw code page 437 bytes.
inline std::string frame_text(const Frame& f, int column, int row, int length) {
  std::string s;
  for (int i = 0; i < length; ++i) s += static_cast<char>(cell_of(f, column + i, row).ch);
  return s;
}

// The 25 rows as the terminal shows them (UTF-8), each ending in a newline,
// with the blanks at their ends left off.
inline std::string screen_text(const Frame& f) {
  std::string out;
  for (int row = 1; row <= platform::kScreenRows; ++row) {
    std::string line;
    for (int column = 1; column <= platform::kScreenColumns; ++column)
      line += platform::cp437_utf8(cell_of(f, column, row).ch);
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + "\n";
  }
  return out;
}

// The attributes of the 25 rows, each row its runs of one attribute as
// "1F*26 4E*28 1F*26" and a newline.
inline std::string screen_attrs(const Frame& f) {
  std::string out;
  for (int row = 1; row <= platform::kScreenRows; ++row) {
    int column = 1;
    while (column <= platform::kScreenColumns) {
      const std::uint8_t attr = frame_attr(f, column, row);
      int length = 1;
      while (column + length <= platform::kScreenColumns && frame_attr(f, column + length, row) == attr)
        ++length;
      char run[16];
      std::snprintf(run, sizeof run, "%s%02X*%d", column == 1 ? "" : " ", attr, length);
      out += run;
      column += length;
    }
    out += "\n";
  }
  return out;
}
