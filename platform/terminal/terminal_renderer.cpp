#include "platform/terminal/terminal_renderer.h"

#include <cstdio>

#include "platform/cp437.h"

namespace platform {
namespace {

constexpr int kCells = kScreenRows * kScreenColumns;

constexpr char kAsciiLow[] = " oo*****#o#mfdd*><|!PS-|^v><L-^v";
constexpr char kAsciiHigh[] =
    "CueaaaaceeeiiiAA"  // 80h
    "EaAooouuyOUcLYPf"  // 90h
    "aiounNao?--%%!<>"  // A0h
    ":%#|++++++|+++++"  // B0h
    "++++-++++++++=++"  // C0h
    "+++++++++++#####"  // D0h
    "aBGpSsutFOOd8fen"  // E0h
    "=+><()/~o..vn2# ";  // F0h
static_assert(sizeof kAsciiLow == 33 && sizeof kAsciiHigh == 129);

// DOS colour numbers run blue-green-red in bits 0-2, ANSI red-green-blue.
constexpr int kAnsiOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};

bool blank(std::uint8_t ch) { return ch == ' ' || ch == 0x00 || ch == 0xFF; }

// Which cursor the scan lines make: 0 hidden, 1 block, 2 underline. Bit 5
// of the start line, or a start below the end, hides it as on a VGA card.
int cursor_kind(const CursorState& c) {
  if ((c.start & 0x20) || c.start > c.end) return 0;
  if (c.start > 0 && c.end - c.start <= 1) return 2;
  return 1;
}

}  // namespace

char cp437_ascii(std::uint8_t ch) {
  if (ch < 0x20) return kAsciiLow[ch];
  if (ch == 0x7F) return '^';
  if (ch < 0x80) return static_cast<char>(ch);
  return kAsciiHigh[ch - 0x80];
}

void append_glyph(std::string& out, std::uint8_t ch, bool utf8) {
  if (ch >= 0x20 && ch < 0x7F) out += static_cast<char>(ch);
  else if (utf8) out += cp437_utf8(ch);
  else out += cp437_ascii(ch);
}

void append_sgr(std::string& out, std::uint8_t attr, bool colour) {
  int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
  bool blink = attr & 0x80;
  char buf[32];
  if (colour) {
    int ansi_fg = (fg & 8) ? 90 + kAnsiOf[fg & 7] : 30 + kAnsiOf[fg];
    std::snprintf(buf, sizeof buf, "\x1b[0;%d;%d%sm", ansi_fg, 40 + kAnsiOf[bg],
                  blink ? ";5" : "");
    out += buf;
    return;
  }
  // Monochrome as on an MDA: light background = reverse, bit 3 = bold,
  // foreground 1 on black = underline, equal colours = invisible.
  out += "\x1b[0";
  if (fg & 8) out += ";1";
  if ((fg & 7) == 1 && bg == 0) out += ";4";
  if (bg != 0) out += ";7";
  if (blink) out += ";5";
  if ((fg & 7) == bg && !(fg & 8)) out += ";8";
  out += 'm';
}

std::string screen_report(const ScreenCell* cells, const TerminalStyle& style, bool terminal) {
  auto row_end = [&](int row) {  // one past the last non-blank cell
    int end = kScreenColumns;
    while (end > 0 && blank(cells[row * kScreenColumns + end - 1].ch)) --end;
    return end;
  };
  int first = 0, last = kScreenRows - 1;
  while (first < kScreenRows && row_end(first) == 0) ++first;
  while (last >= first && row_end(last) == 0) --last;
  std::string out;
  for (int row = first; row <= last; ++row) {
    int attr = -1;
    for (int column = 0, end = row_end(row); column < end; ++column) {
      const ScreenCell& cell = cells[row * kScreenColumns + column];
      if (terminal && cell.attr != attr) {
        append_sgr(out, cell.attr, style.colour);
        attr = cell.attr;
      }
      append_glyph(out, blank(cell.ch) ? ' ' : cell.ch, style.utf8);
    }
    out += terminal ? (attr >= 0 ? "\x1b[0m\r\n" : "\r\n") : "\n";
  }
  return out;
}

void TerminalRenderer::resize(int columns, int rows) {
  if (columns == columns_ && rows == rows_) return;
  columns_ = columns;
  rows_ = rows;
  invalidate();
}

void TerminalRenderer::invalidate() {
  valid_ = false;
  notice_shown_ = false;
  attr_ = -1;
  row_ = column_ = 0;
  cursor_visible_ = cursor_shape_ = -1;
}

void TerminalRenderer::move_to(std::string& out, int row, int column) {
  if (row == row_ && column == column_) return;
  char buf[24];
  std::snprintf(buf, sizeof buf, "\x1b[%d;%dH", row, column);
  out += buf;
  row_ = row;
  column_ = column;
}

std::string TerminalRenderer::frame(const ScreenCell* cells, const CursorState& cursor,
                                    PointerState pointer) {
  std::string out;
  if (too_small()) {
    if (notice_shown_) return out;
    auto fitted = [&](std::string text) {
      if (static_cast<int>(text.size()) > columns_) text.resize(columns_ > 0 ? columns_ : 0);
      return text;
    };
    // How to get out when the terminal cannot grow: on a line of its own,
    // so that a narrow terminal still shows it whole; first on a single row.
    out = "\x1b[0m\x1b[2J";
    if (style_.cursor_visibility) out += "\x1b[?25l";
    out += "\x1b[H";
    if (rows_ >= 2)
      out += fitted(kTooSmallNotice) + "\x1b[2;1H" + fitted(kLeaveHint);
    else
      out += fitted(std::string(kLeaveHint) + "  " + kTooSmallNotice);
    invalidate();
    notice_shown_ = true;
    return out;
  }
  if (!valid_) {
    // The area outside 80 x 25 of a larger terminal is cleared once here.
    out += "\x1b[0m\x1b[2J";
    attr_ = -1;
    row_ = column_ = 0;
  }
  int pointer_index = -1;
  if (pointer.shown && pointer.column >= 1 && pointer.column <= kScreenColumns &&
      pointer.row >= 1 && pointer.row <= kScreenRows)
    pointer_index = (pointer.row - 1) * kScreenColumns + pointer.column - 1;

  // Row 25 of a 24-row terminal is left out: it holds only frame lines,
  // shadows and hints.
  const int cells_shown = shown_rows() * kScreenColumns;
  for (int i = 0; i < cells_shown; ++i) {
    ScreenCell cell = cells[i];
    if (i == pointer_index) cell.attr ^= 0x77;  // as the DOS text pointer's XOR mask
    if (valid_ && shown_[i] == cell) continue;
    move_to(out, i / kScreenColumns + 1, i % kScreenColumns + 1);
    if (cell.attr != attr_) {
      append_sgr(out, cell.attr, style_.colour);
      attr_ = cell.attr;
    }
    append_glyph(out, cell.ch, style_.utf8);
    shown_[i] = cell;
    // After the last column the terminal's cursor position is its own
    // business (pending wrap, or a wider terminal): move absolutely next time.
    if (++column_ > kScreenColumns) row_ = column_ = 0;
  }
  valid_ = true;

  int kind = cursor.row <= shown_rows() ? cursor_kind(cursor) : 0;
  int visible = kind != 0;
  if (visible) move_to(out, cursor.row, cursor.column);
  if (visible != cursor_visible_ && style_.cursor_visibility) {
    out += visible ? "\x1b[?25h" : "\x1b[?25l";
    cursor_visible_ = visible;
  }
  if (visible && kind != cursor_shape_ && style_.cursor_shape) {
    if (style_.linux_console) out += kind == 2 ? "\x1b[?2c" : "\x1b[?6c";
    else out += kind == 2 ? "\x1b[3 q" : "\x1b[1 q";  // DECSCUSR, blinking as on a PC
    cursor_shape_ = kind;
  }
  return out;
}

}  // namespace platform
