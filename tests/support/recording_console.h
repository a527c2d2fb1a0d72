#pragma once
// A memory console that records what a user would have seen: every frame
// it was shown, the screen, cursor and mouse pointer as they stood when
// each keystroke was read, and the flashes. Beside it, the snapshot of a
// whole screen (text, attributes and cursor) that screen tests compare
// with a literal through EXPECT_SCREEN.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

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
  // The snapshot of the screen and cursor last presented, and of those seen
  // when keystroke `key` was read.
  std::string snapshot() const;
  std::string snapshot_seen(std::size_t key) const;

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

// A whole screen as one text to compare with a literal kept in the test:
// a line per row, the row's 80 characters between bars (UTF-8) and then
// its attribute runs as screen_attrs writes them, and a last line for the
// cursor. A difference shows as the rows that differ, text and colours
// side by side. With VELMOR_SHOW_SNAPSHOTS set in the environment each
// snapshot taken is also written to standard error, to paste as a new
// expectation after a deliberate change of a screen.
inline std::string screen_snapshot(const Frame& f, const platform::CursorState& cursor) {
  const std::string attrs = screen_attrs(f);
  std::string out = "\n";  // the literal's first row starts on a line of its own
  std::size_t runs = 0;
  for (int row = 1; row <= platform::kScreenRows; ++row) {
    std::string line = "|";
    for (int column = 1; column <= platform::kScreenColumns; ++column)
      line += platform::cp437_utf8(cell_of(f, column, row).ch);
    const std::size_t end = attrs.find('\n', runs);
    line += "| " + attrs.substr(runs, end - runs);
    runs = end + 1;
    out += line + "\n";
  }
  char text[96];
  const bool hidden = (cursor.start & 0x20) != 0;
  std::snprintf(text, sizeof text, "cursor %d,%d %s lines %d-%d\n", cursor.column, cursor.row,
                hidden ? "hidden" : "shown", cursor.start & 0x1F, cursor.end);
  out += text;
  if (std::getenv("VELMOR_SHOW_SNAPSHOTS")) std::fprintf(stderr, "R\"(%s)\"\n", out.c_str());
  return out;
}

inline std::string RecordingConsole::snapshot() const { return screen_snapshot(last_, cursor()); }

// Counted from the end: a test may clear `seen` alone between runs.
inline std::string RecordingConsole::snapshot_seen(std::size_t key) const {
  return screen_snapshot(seen.at(key), cursors.at(cursors.size() - seen.size() + key));
}

namespace snapshot_detail {

// The lines of a snapshot; the leading empty one dropped.
inline std::vector<std::string> lines_of(const std::string& snapshot) {
  std::vector<std::string> lines;
  std::istringstream in(snapshot);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  if (!lines.empty() && lines.front().empty()) lines.erase(lines.begin());
  return lines;
}

// A row line's 80 characters (as UTF-8 sequences) and 80 attributes.
inline void split_row(const std::string& line, std::vector<std::string>& chars,
                      std::vector<std::string>& attrs) {
  chars.clear();
  attrs.clear();
  const std::size_t bar = line.rfind("| ");
  if (line.empty() || line[0] != '|' || bar == std::string::npos || bar == 0) return;
  for (std::size_t i = 1; i < bar;) {
    std::size_t n = 1;
    while (i + n < bar && (static_cast<unsigned char>(line[i + n]) & 0xC0) == 0x80) ++n;
    chars.push_back(line.substr(i, n));
    i += n;
  }
  std::istringstream runs(line.substr(bar + 2));
  for (std::string run; runs >> run;) {
    const std::size_t star = run.find('*');
    if (star == std::string::npos) continue;
    const int count = std::atoi(run.c_str() + star + 1);
    for (int k = 0; k < count; ++k) attrs.push_back(run.substr(0, star));
  }
}

}  // namespace snapshot_detail

// Compares a screen snapshot with the expected one and, where they differ,
// says so row by row: the row as shown, as expected, and a mark under each
// column whose character or attribute differs. Used as EXPECT_SCREEN.
inline ::testing::AssertionResult same_screen(const char* shown_expr, const char*,
                                              const std::string& shown,
                                              const std::string& expected) {
  if (shown == expected) return ::testing::AssertionSuccess();
  const std::vector<std::string> a = snapshot_detail::lines_of(shown);
  const std::vector<std::string> b = snapshot_detail::lines_of(expected);
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  failure << "The screen of " << shown_expr << " differs from the expected one:\n";
  const std::size_t count = std::max(a.size(), b.size());
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& x = i < a.size() ? a[i] : std::string();
    const std::string& y = i < b.size() ? b[i] : std::string();
    if (x == y) continue;
    const bool is_row = i < static_cast<std::size_t>(platform::kScreenRows);
    char label[16];
    std::snprintf(label, sizeof label, is_row ? "row %2zu" : "cursor", i + 1);
    failure << label << " shown:    " << x << "\n" << label << " expected: " << y << "\n";
    if (!is_row) continue;
    std::vector<std::string> xc, xa, yc, ya;
    snapshot_detail::split_row(x, xc, xa);
    snapshot_detail::split_row(y, yc, ya);
    std::string marks;
    for (std::size_t c = 0; c < static_cast<std::size_t>(platform::kScreenColumns); ++c) {
      const bool differs = (c < xc.size()) != (c < yc.size()) || (c < xc.size() && xc[c] != yc[c]) ||
                           (c < xa.size()) != (c < ya.size()) || (c < xa.size() && xa[c] != ya[c]);
      marks += differs ? '^' : ' ';
    }
    marks.erase(marks.find_last_not_of(' ') + 1);
    failure << std::string(std::strlen(label) + 12, ' ') << marks << "\n";
  }
  failure << "The whole screen shown:\n" << shown;
  return failure;
}

#define EXPECT_SCREEN(shown, expected) EXPECT_PRED_FORMAT2(same_screen, shown, expected)
