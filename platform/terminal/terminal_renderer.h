#pragma once
// The console's cells as terminal output. Pure: it keeps what the terminal
// shows and turns the next frame into the bytes that change only what
// differs, so byte counts and sequences can be tested without a terminal.
#include <cstdint>
#include <string>

#include "platform/terminal/console_backend.h"

namespace platform {

struct TerminalStyle {
  bool utf8 = true;            // glyphs as UTF-8, else an ASCII approximation
  bool colour = true;          // SGR colours, else monochrome emphasis
  bool linux_console = false;  // cursor shape through the console's own sequence
  bool cursor_visibility = true;  // DECTCEM hides and shows the cursor
  bool cursor_shape = true;       // block and underline can be chosen
};

struct PointerState {
  bool shown = false;
  int column = 1, row = 1;
};

// The character shown for a CP437 byte outside a UTF-8 locale.
char cp437_ascii(std::uint8_t ch);
void append_glyph(std::string& out, std::uint8_t ch, bool utf8);
// An SGR sequence that sets exactly this DOS attribute.
void append_sgr(std::string& out, std::uint8_t attr, bool colour);

// The rows of a screen from its first non-blank row to its last, blanks
// at each row's end dropped, as ordinary lines: with their colours and
// "\r\n" ends for a terminal, as plain text with "\n" ends otherwise.
std::string screen_report(const ScreenCell* cells, const TerminalStyle& style, bool terminal);

class TerminalRenderer {
 public:
  // Shown instead of the screen by a terminal below 80 x 24; a terminal of
  // 24 rows shows rows 1-24, as the screens keep their content there.
  static constexpr const char* kTooSmallNotice = "Please enlarge the terminal to 80x24";
  static constexpr const char* kLeaveHint = "Esc: leave";
  static constexpr int kMinimumRows = kScreenRows - 1;

  explicit TerminalRenderer(TerminalStyle style) : style_(style) {}

  // The terminal's size; a change repaints everything at the next frame.
  void resize(int columns, int rows);
  // The terminal's content is unknown (start, resume): repaint at the next frame.
  void invalidate();
  // The bytes that bring the terminal to these cells and cursor; empty when
  // nothing changed. A shown pointer is its cell with the attribute inverted.
  std::string frame(const ScreenCell* cells, const CursorState& cursor, PointerState pointer);

  bool too_small() const { return columns_ < kScreenColumns || rows_ < kMinimumRows; }
  // The rows of the 80 x 25 screen the terminal shows.
  int shown_rows() const { return rows_ < kScreenRows ? rows_ : kScreenRows; }
  const TerminalStyle& style() const { return style_; }

 private:
  void move_to(std::string& out, int row, int column);

  TerminalStyle style_;
  int columns_ = kScreenColumns, rows_ = kScreenRows;
  ScreenCell shown_[kScreenRows * kScreenColumns];
  bool valid_ = false;        // shown_ is what the terminal shows
  bool notice_shown_ = false;
  int attr_ = -1;             // attribute in force on the terminal, -1 unknown
  int row_ = 0, column_ = 0;  // terminal cursor, 0 unknown
  int cursor_visible_ = -1, cursor_shape_ = -1;
};

}  // namespace platform
