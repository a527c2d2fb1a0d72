/*
 * Holds the 80 x 25 text screen as an array of cells and changes only that array when something is
 * drawn. Text goes through the current window, cursor and attribute; read_cells, write_cells and
 * move_cells take absolute coordinates and leave all three alone. The backend gets the cells in
 * flush, which the pauses and the key and input calls run first, so a drawing loop without any of
 * these shows nothing until later. install_console must come before the first use of console(),
 * which otherwise ends the program.
 */
#include "screen/console.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/cp437.h"
#include "platform/start_state.h"

namespace screen {

namespace {
Console* current_console = nullptr;
const platform::StartValues kept(current_console);
constexpr int kCols = platform::kScreenColumns;
constexpr int kRows = platform::kScreenRows;

// Guards cell(), which does not check its indexes. An area with its edges swapped is refused too.
bool on_screen(int left, int top, int right, int bottom) {
  return left >= 1 && top >= 1 && right <= kCols && bottom <= kRows && left <= right &&
         top <= bottom;
}
}  // namespace

Console& console() {
  if (!current_console) {
    std::fprintf(stderr, "console used before it was installed\n");
    std::abort();
  }
  return *current_console;
}

// Keeps the pointer only: the caller owns the console and must keep it alive while it is
// installed.
void install_console(Console* c) { current_console = c; }

Console::Console(platform::ConsoleBackend& backend) : backend_(backend) {}

// Absolute and counted from 1, row after row: column 80 of row 25 is 24 * 80 + 79 = 1999, the last
// cell.
platform::ScreenCell& Console::cell(int column, int row) {
  return cells_[(row - 1) * kCols + (column - 1)];
}
const platform::ScreenCell& Console::cell(int column, int row) const {
  return cells_[(row - 1) * kCols + (column - 1)];
}

// A bad area is ignored and the old window stays. A good one also sends the cursor to its top left
// corner, so callers position the cursor afterwards.
void Console::set_window(int left, int top, int right, int bottom) {
  if (!on_screen(left, top, right, bottom)) return;
  left_ = left, top_ = top, right_ = right, bottom_ = bottom;
  cursor_.column = left_;
  cursor_.row = top_;
}

// Relative to the window: in the window 6,4 to 78,24, the position 26,10 is column 31, row 13 of
// the screen. A target outside the window leaves the cursor where it was.
void Console::move_cursor(int x, int y) {
  int column = left_ + x - 1, row = top_ + y - 1;
  if (x < 1 || y < 1 || column > right_ || row > bottom_) return;
  cursor_.column = column;
  cursor_.row = row;
}

// Copies from the top down, so each row is read before it is overwritten. The cursor stays; the
// freed bottom row takes the current attribute.
void Console::scroll_window_up() {
  for (int row = top_; row < bottom_; ++row)
    for (int column = left_; column <= right_; ++column) cell(column, row) = cell(column, row + 1);
  for (int column = left_; column <= right_; ++column) cell(column, bottom_) = {' ', attribute_};
}

void Console::put_char(std::uint8_t ch) {
  switch (ch) {
    case '\n':
      // The column is kept, so a new line needs \r as well.
      if (cursor_.row < bottom_) ++cursor_.row;
      else scroll_window_up();
      return;
    case '\r':
      cursor_.column = left_;
      return;
    case '\b':
      // Only moves back, and not past the window's edge; the character there remains.
      if (cursor_.column > left_) --cursor_.column;
      return;
    case '\a':
      speaker_on(1000);
      speaker_off();
      return;
    default:
      break;
  }
  put_glyph(ch);
}

void Console::put_glyph(std::uint8_t ch) {
  cell(cursor_.column, cursor_.row) = {ch, attribute_};
  // Wraps as soon as the last column is filled. Writing the bottom right cell of a window
  // therefore scrolls it; write_cells can fill that cell without scrolling.
  if (++cursor_.column > right_) {
    cursor_.column = left_;
    if (cursor_.row < bottom_) ++cursor_.row;
    else scroll_window_up();
  }
}

void Console::write_string(const char* text) {
  // The cast keeps codes 128-255 intact where char is signed.
  for (const char* p = text; *p; ++p) put_char(static_cast<std::uint8_t>(*p));
}

void Console::write_glyphs(const char* text) {
  for (const char* p = text; *p; ++p) put_glyph(static_cast<std::uint8_t>(*p));
}

void Console::write_formatted(const char* format, ...) {
  va_list args;
  va_start(args, format);
  char small[256];
  int n = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (n < 0) return;
  // n leaves out the terminating zero: 255 characters still fit, 256 take the larger buffer.
  if (static_cast<size_t>(n) < sizeof small) {
    write_string(small);
    return;
  }
  std::vector<char> big(static_cast<size_t>(n) + 1);
  // The first vsnprintf has used up the arguments, so they are started again.
  va_start(args, format);
  std::vsnprintf(big.data(), big.size(), format, args);
  va_end(args);
  write_string(big.data());
}

// Up to the window's right edge, not the screen's. The blanks take the current attribute, so the
// background is set beforehand; the cursor does not move.
void Console::clear_eol() {
  for (int column = cursor_.column; column <= right_; ++column)
    cell(column, cursor_.row) = {' ', attribute_};
}

void Console::clear_window() {
  for (int row = top_; row <= bottom_; ++row)
    for (int column = left_; column <= right_; ++column) cell(column, row) = {' ', attribute_};
  cursor_.column = left_;
  cursor_.row = top_;
}

// Bits 0-3 are the colour and bit 7 is blink, so a plain colour also switches blink off. From
// 0x07, set_background(4) gives 0x47 and set_foreground(14) then 0x4E.
void Console::set_foreground(int c) {
  attribute_ = static_cast<std::uint8_t>((attribute_ & 0x70) | (c & 0x8F));
}
// Changes bits 4-6 only; blink and foreground stay.
void Console::set_background(int c) {
  attribute_ = static_cast<std::uint8_t>((attribute_ & 0x8F) | ((c << 4) & 0x70));
}
void Console::set_attribute(int a) { attribute_ = static_cast<std::uint8_t>(a); }

void Console::query_text_info(TextInfo& info) const {
  info.winleft = static_cast<std::uint8_t>(left_);
  info.wintop = static_cast<std::uint8_t>(top_);
  info.winright = static_cast<std::uint8_t>(right_);
  info.winbottom = static_cast<std::uint8_t>(bottom_);
  info.attribute = attribute_;
  info.normattr = normal_attribute_;
  info.currmode = static_cast<std::uint8_t>(backend_.video_mode());
  info.screenheight = kRows;
  info.screenwidth = kCols;
  info.curx = static_cast<std::uint8_t>(cursor_column());
  info.cury = static_cast<std::uint8_t>(cursor_row());
}

int Console::cursor_column() const { return cursor_.column - left_ + 1; }
int Console::cursor_row() const { return cursor_.row - top_ + 1; }

// The buffer needs two bytes for each cell, 4000 for the whole screen. On false it is untouched.
bool Console::read_cells(int left, int top, int right, int bottom, std::uint8_t* buffer) const {
  if (!on_screen(left, top, right, bottom)) return false;
  for (int row = top; row <= bottom; ++row)
    for (int column = left; column <= right; ++column) {
      *buffer++ = cell(column, row).ch;
      *buffer++ = cell(column, row).attr;
    }
  return true;
}

bool Console::write_cells(int left, int top, int right, int bottom, const std::uint8_t* buffer) {
  if (!on_screen(left, top, right, bottom)) return false;
  for (int row = top; row <= bottom; ++row)
    for (int column = left; column <= right; ++column) {
      cell(column, row).ch = *buffer++;
      cell(column, row).attr = *buffer++;
    }
  return true;
}

bool Console::move_cells(int left, int top, int right, int bottom, int to_left, int to_top) {
  // Distances between the edges, one less than the number of cells: columns 2 to 5 give 3. Hence
  // the + 1 in the buffer size.
  int width = right - left, height = bottom - top;
  if (!on_screen(left, top, right, bottom) ||
      !on_screen(to_left, to_top, to_left + width, to_top + height))
    return false;
  // Through a copy, so that source and target may overlap.
  std::vector<std::uint8_t> copy(static_cast<size_t>((width + 1) * (height + 1) * 2));
  read_cells(left, top, right, bottom, copy.data());
  return write_cells(to_left, to_top, to_left + width, to_top + height, copy.data());
}

void Console::insert_row() {
  // From the bottom up, so no row is overwritten before it is copied. The window's last row is
  // lost.
  for (int row = bottom_; row > cursor_.row; --row)
    for (int column = left_; column <= right_; ++column) cell(column, row) = cell(column, row - 1);
  for (int column = left_; column <= right_; ++column) cell(column, cursor_.row) = {' ', attribute_};
}

void Console::set_cursor_kind(int k) {
  if (k == 0) set_cursor_shape(0x20, 0);
  else if (k == 1) set_cursor_shape(0, 7);
  else set_cursor_shape(6, 7);
}

void Console::read_cursor_shape(int& start, int& end) const {
  start = cursor_.start;
  end = cursor_.end;
}

void Console::set_cursor_shape(int start, int end) {
  cursor_.start = start;
  cursor_.end = end;
}

void Console::flush() {
  // Poll loops flush hundreds of times a second: what the backend shows
  // already is not handed over again (the pointer is drawn by the backend,
  // so its state counts too).
  if (output_held_) return;
  // A held flush returns before this point and records nothing, so the first one after the release
  // still sees every change.
  const platform::MouseDriver& m = backend_.mouse();
  const Shown now{m.pointer_shown(), m.pointer_column(), m.pointer_row()};
  if (presented_ && cursor_ == presented_cursor_ && now == presented_pointer_ &&
      std::memcmp(cells_, presented_cells_, sizeof cells_) == 0)
    return;
  std::memcpy(presented_cells_, cells_, sizeof cells_);
  presented_cursor_ = cursor_;
  presented_pointer_ = now;
  presented_ = true;
  backend_.present(cells_, cursor_);
}

void Console::pause_ms(int ms) {
  flush();
  backend_.pause_ms(ms);
}

int Console::wait_input(int timeout_ms) {
  flush();
  return backend_.wait_input(timeout_ms);
}

void Console::speaker_on(int hz) { backend_.speaker_on(hz); }
void Console::speaker_off() { backend_.speaker_off(); }

bool Console::key_ready() {
  backend_.require_screen();
  flush();
  return backend_.key_ready();
}

// Any cell that differs from a fresh one counts as drawn, so a blank in another colour may be
// enough. After a key was read the answer stays true, even if the screen is wiped.
bool Console::screen_in_use() const {
  if (key_read_) return true;
  for (const platform::ScreenCell& c : cells_)
    if (!(c == platform::ScreenCell{})) return true;
  return false;
}

int Console::read_raw_key() {
  // Set before the read, so screen_in_use already holds while it is under way.
  key_read_ = true;
  backend_.require_screen();
  flush();
  return backend_.read_key_byte();
}

void Console::finish() {
  flush();
  backend_.finish(cells_);
}

// 80 characters, but often more bytes, as a CP437 code above 127 takes several in UTF-8.
std::string Console::row_text(int row) const {
  std::string text;
  for (int column = 1; column <= kCols; ++column) text += platform::cp437_utf8(cell(column, row).ch);
  return text;
}

std::uint8_t Console::char_at(int column, int row) const { return cell(column, row).ch; }
std::uint8_t Console::attr_at(int column, int row) const { return cell(column, row).attr; }

}  // namespace screen
