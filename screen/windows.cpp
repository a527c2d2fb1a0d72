/*
 * Draws boxes, shadows, dividers and fills by preparing character and attribute pairs in a buffer
 * and writing them to the screen in one go, and keeps the cursor shapes. Callers give coordinates
 * relative to the current window, counted from 1; they are made absolute and tested against the
 * window here, and a box that does not fit is refused. draw_box goes through draw_frame, which
 * calls itself for the growing steps of an explosion and draw_shadow for the shade. The cursor
 * functions share remembered shapes, so a shape must be recorded before it can be put back.
 */
#include "screen/windows.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "platform/start_state.h"
#include "screen/console.h"
#include "screen/settings.h"

namespace screen {

namespace {

struct Window {
  int left, top, right, bottom;  // absolute
};

Window current_window() {
  TextInfo info;
  console().query_text_info(info);
  return {info.winleft, info.wintop, info.winright, info.winbottom};
}

std::uint8_t current_attribute() {
  TextInfo info;
  console().query_text_info(info);
  return info.attribute;
}

// Without applied colours the current attribute is used as it is. With both given, a new one is
// built with the blink bit clear: fg 14 on bg 1 gives 14 + 16 = 0x1E. A negative colour keeps that
// part of the current attribute: bg 4 alone turns 0x07 into 0x47, and the mask 0x8F spares the
// blink bit.
std::uint8_t box_attribute(BoxColors colors) {
  int attr = current_attribute();
  if (!colors.applied) return static_cast<std::uint8_t>(attr);
  const int fg = colors.fg, bg = colors.bg;
  if (fg >= 0 && bg >= 0) return static_cast<std::uint8_t>((fg & 0x0F) + 16 * (bg & 0x07));
  if (fg >= 0) attr = (attr & 0xF0) | (fg & 0x0F);
  if (bg >= 0) attr = (attr & 0x8F) | ((bg & 0x07) << 4);
  return static_cast<std::uint8_t>(attr);
}

// Negative coordinates ask for the plain shadow; all four are then taken
// by absolute value.
bool take_absolute(int& left, int& top, int& right, int& bottom) {
  bool plain = left < 0 || top < 0 || right < 0 || bottom < 0;
  left = std::abs(left), top = std::abs(top), right = std::abs(right), bottom = std::abs(bottom);
  return plain;
}

// Window-relative to absolute, and the test that the box is at least 2 x 2
// and ends inside the window.
bool to_screen(const Window& w, int& left, int& top, int& right, int& bottom) {
  // The arguments are changed in place, even when the test fails: in a window starting at column
  // 11, column 3 becomes 13.
  left += w.left - 1, right += w.left - 1;
  top += w.top - 1, bottom += w.top - 1;
  return 1 <= left && left < right && right <= w.right && 1 <= top && top < bottom &&
         bottom <= w.bottom;
}

std::uint8_t* new_cells(int columns, int rows) {
  // Two bytes a cell, character then attribute; nothrow makes a lack of memory come back as null,
  // which the callers test.
  return new (std::nothrow) std::uint8_t[static_cast<size_t>(columns) * rows * 2 + 1];
}

// Darkens a strip of cells as a shadow: black on black where the text was
// black (it vanishes), dark grey on black elsewhere.
bool shade_strip(int left, int top, int right, int bottom, bool plain) {
  // An empty strip counts as drawn: below a box two columns wide, left + 2 is already past right.
  if (left > right || top > bottom) return true;
  RegionBuffer strip{new_cells(right - left + 1, bottom - top + 1)};
  if (!strip) return false;
  Console& con = console();
  con.read_cells(left, top, right, bottom, strip.get());
  int cells = (right - left + 1) * (bottom - top + 1);
  for (int i = 0; i < cells; ++i) {
    std::uint8_t& attr = strip[2 * i + 1];
    attr = ((attr & 0x0F) == 0 && !plain) ? 0x00 : 0x08;
  }
  return con.write_cells(left, top, right, bottom, strip.get());
}

struct FrameChars {
  std::uint8_t top_left, top_right, bottom_left, bottom_right, horizontal, vertical;
};

// Styles 1 and 2 are the single and double line characters of code page 437; a value other than 0
// to 2 is itself the character for the whole frame.
FrameChars frame_chars(int style) {
  switch (style) {
    case 0: return {' ', ' ', ' ', ' ', ' ', ' '};
    case 1: return {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3};
    case 2: return {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA};
    default: {
      auto c = static_cast<std::uint8_t>(style);
      return {c, c, c, c, c, c};
    }
  }
}

// The two remembered shapes of cursor_mode and the one of cursor_style.
bool mode_shape_known = false;
CursorShape mode_shape, mode_second_slot;
bool style_shape_known = false;
CursorShape style_shape;
const platform::StartValues kept(mode_shape_known, mode_shape, mode_second_slot, style_shape_known,
                                 style_shape);

void set_shape(int start, int end) { console().set_cursor_shape(start, end); }

}  // namespace

namespace {

// The box, its explosion's steps drawn with the plain shadow.
bool draw_frame(Rect box, int style, BoxColors colors, int explode, bool shadow, bool plain) {
  const Rect rel = box;
  Console& con = console();
  con.backend().require_screen();
  int left = box.left, top = box.top, right = box.right, bottom = box.bottom;
  if (!to_screen(current_window(), left, top, right, bottom)) return false;
  const int columns = right - left + 1, rows = bottom - top + 1;

  FrameChars f = frame_chars(style);
  RegionBuffer cells{new_cells(columns, rows)};
  if (!cells) return false;
  // Read before anything is drawn, so that with explode 0, which blanks nothing, the old contents
  // go back inside the new frame.
  con.read_cells(left, top, right, bottom, cells.get());
  std::uint8_t attr = box_attribute(colors);

  if (explode > 1 && right - left > 3 && bottom - top > 2) {
    // Finds how many steps fit. For 40 by 12 cells, s = min(9, 5) = 5, so the first step is 20 by
    // 2 and each next one is 4 columns and 2 rows larger; five are drawn before the full box. The
    // smallest step is still at least 4 by 2, enough for to_screen.
    int s = std::min(columns / 4 - 1, rows / 2 - 1);
    Rect step{rel.left + 2 * s, rel.top + s, rel.right - 2 * s, rel.bottom - s};
    while (step.left > rel.left) {
      // Explode 1 blanks the inside but fails the test above, so the call goes no deeper.
      if (!draw_frame(step, style, colors, 1, shadow, true)) return false;
      step = {step.left - 2, step.top - 1, step.right + 2, step.bottom + 1};
      con.pause_ms(explode);
    }
  }

  auto put = [&](int column, int row, std::uint8_t ch) {
    std::uint8_t* cell = &cells[2 * (row * columns + column)];
    cell[0] = ch;
    cell[1] = attr;
  };
  if (explode != 0)
    for (int row = 0; row < rows; ++row)
      for (int column = 0; column < columns; ++column) put(column, row, ' ');
  put(0, 0, f.top_left);
  put(columns - 1, 0, f.top_right);
  put(0, rows - 1, f.bottom_left);
  put(columns - 1, rows - 1, f.bottom_right);
  for (int column = 1; column < columns - 1; ++column) {
    put(column, 0, f.horizontal);
    put(column, rows - 1, f.horizontal);
  }
  for (int row = 1; row < rows - 1; ++row) {
    put(0, row, f.vertical);
    put(columns - 1, row, f.vertical);
  }
  con.write_cells(left, top, right, bottom, cells.get());
  // A negative left is what draw_shadow reads as a request for the plain shadow; its result is not
  // used, so a missing shadow does not fail the box.
  if (shadow) draw_shadow(plain ? -rel.left : rel.left, rel.top, rel.right, rel.bottom);
  return true;
}

}  // namespace

// -1, the 40-column mode, also applies the colours here, while color_foreground and
// color_background act only on 1.
BoxColors display_colors(int fg, int bg) { return {color_display != 0, fg, bg}; }

bool draw_box(Rect box, int style, BoxColors colors, int explode, bool shadow) {
  return draw_frame(box, style, colors, explode, shadow, false);
}

bool draw_shadow(int left, int top, int right, int bottom) {
  bool plain = take_absolute(left, top, right, bottom);
  Window w = current_window();
  if (!to_screen(w, left, top, right, bottom)) return false;
  bool below = bottom + 1 <= w.bottom;
  // A box at columns 5 to 20, rows 3 to 8 of an 80 by 25 window gets row 9 from column 7 to 20,
  // then columns 21 and 22 from row 4 to 9.
  if (below && !shade_strip(left + 2, bottom + 1, right, bottom + 1, plain)) return false;
  if (right + 1 > w.right) return true;
  // One column when only one is free or the box is under 11 columns wide, otherwise two.
  int width = (right + 1 == w.right || right - left < 10) ? 1 : 2;
  return shade_strip(right + 1, top + 1, right + width, below ? bottom + 1 : bottom, plain);
}

bool draw_divider(int left, int row, int right, int style, BoxColors colors) {
  Console& con = console();
  Window w = current_window();
  if (row < 1 || w.top + row - 1 > w.bottom || left < 1 || right < left) return false;
  std::uint8_t ends[3];
  switch (style) {
    case 0: ends[0] = ends[1] = ends[2] = ' '; break;
    case 1: ends[0] = 0xC3, ends[1] = 0xC4, ends[2] = 0xB4; break;
    case 2: ends[0] = 0xCC, ends[1] = 0xCD, ends[2] = 0xB9; break;
    // Style 3 joins a single rule to double sides, style 4 a double rule to single sides.
    case 3: ends[0] = 0xC7, ends[1] = 0xC4, ends[2] = 0xB6; break;
    case 4: ends[0] = 0xC6, ends[1] = 0xCD, ends[2] = 0xB5; break;
    default: ends[0] = ends[1] = ends[2] = static_cast<std::uint8_t>(style); break;
  }
  std::uint8_t entry_attr = current_attribute();
  if (colors.applied) {
    if (colors.fg >= 0) con.set_foreground(colors.fg);
    if (colors.bg >= 0) con.set_background(colors.bg);
  }
  std::uint8_t attr = current_attribute();
  int columns = right - left + 1;
  RegionBuffer cells{new_cells(columns, 1)};
  if (!cells) return false;
  for (int i = 0; i < columns; ++i) {
    cells[2 * i] = i == 0 ? ends[0] : i == columns - 1 ? ends[2] : ends[1];
    cells[2 * i + 1] = attr;
  }
  // Cells rather than text, so a divider on the window's last row never
  // scrolls it.
  int abs_left = w.left + left - 1, abs_row = w.top + row - 1;
  bool drawn = con.write_cells(abs_left, abs_row, abs_left + columns - 1, abs_row, cells.get());
  con.move_cursor(left, row);
  con.move_cursor(right + 1, row);
  if (colors.applied) con.set_attribute(entry_attr);
  return drawn;
}

// A nonzero restore writes buffer back and returns it, so it can be used again; zero ignores
// buffer and returns a new copy, or null when the region leaves the window or memory runs out. The
// buffer carries no size, so a restore must name a region as wide and high as the one saved.
RegionBuffer save_region(int left, int top, int right, int bottom, int restore,
                         RegionBuffer buffer) {
  Window w = current_window();
  int abs_left = w.left + left - 1, abs_top = w.top + top - 1;
  int abs_right = w.left + right - 1, abs_bottom = w.top + bottom - 1;
  bool inside = left >= 1 && top >= 1 && left <= right && top <= bottom && abs_right <= w.right &&
                abs_bottom <= w.bottom;
  Console& con = console();
  if (restore) {
    if (inside && buffer) con.write_cells(abs_left, abs_top, abs_right, abs_bottom, buffer.get());
    return buffer;
  }
  if (!inside) return nullptr;
  RegionBuffer saved{new_cells(right - left + 1, bottom - top + 1)};
  if (saved) con.read_cells(abs_left, abs_top, abs_right, abs_bottom, saved.get());
  return saved;
}

bool fill_window(int ch, BoxColors colors) {
  Window w = current_window();
  int columns = w.right - w.left + 1, rows = w.bottom - w.top + 1;
  RegionBuffer cells{new_cells(columns, rows)};
  if (!cells) return false;
  std::uint8_t attr = box_attribute(colors);
  for (int i = 0; i < columns * rows; ++i) {
    cells[2 * i] = static_cast<std::uint8_t>(ch);
    cells[2 * i + 1] = attr;
  }
  return console().write_cells(w.left, w.top, w.right, w.bottom, cells.get());
}

bool cursor_mode(int mode) {
  switch (mode) {
    case 0:
      // Only the first call records the shape; a second mode 0 would otherwise store the shape set
      // by the first, and mode 1 could no longer bring back the original.
      if (!mode_shape_known) {
        hold_cursor_shape(0, mode_shape);
        mode_shape_known = true;
      }
      console().set_cursor_kind(0);
      return true;
    case 1:
      if (!mode_shape_known) return false;
      hold_cursor_shape(1, mode_shape);
      return true;
    case 3:
      console().set_cursor_kind(1);
      return true;
    case 4:
      // Unlike mode 0 this records on every call, so 4 and 5 must be used in pairs.
      hold_cursor_shape(0, mode_second_slot);
      set_shape(20, 19);
      return true;
    case 5:
      hold_cursor_shape(1, mode_second_slot);
      return true;
    default:
      return false;
  }
}

bool cursor_style(int style) {
  if (!style_shape_known) {
    if (style == 1) return false;
    hold_cursor_shape(0, style_shape);
    style_shape_known = true;
  }
  TextInfo info;
  console().query_text_info(info);
  // The scan lines follow the character height, which is smaller with 43 rows and larger in mode
  // 7, the monochrome text mode.
  bool tall = info.screenheight == 43, mono = info.currmode == 7;
  switch (style) {
    // Bit 5 of the start line turns the cursor off on PC text adapters.
    case 0: set_shape(0x20, 0); break;
    case 1: hold_cursor_shape(1, style_shape); break;
    case 2:
      if (mono) set_shape(11, 12);
      else if (tall) set_shape(6, 0);
      else set_shape(6, 7);
      break;
    case 3:
      if (tall) set_shape(0, 8);
      else if (mono) set_shape(0, 12);
      else set_shape(0, 7);
      break;
    case 4:
      if (tall) set_shape(4, 8);
      else if (mono) set_shape(6, 12);
      else set_shape(3, 7);
      break;
    default: break;
  }
  return true;
}

void hold_cursor_shape(int restore, CursorShape& shape) {
  if (restore) {
    set_shape(shape.start, shape.end);
    return;
  }
  int start = 0, end = 0;
  console().read_cursor_shape(start, end);
  shape.start = static_cast<std::int16_t>(start);
  shape.end = static_cast<std::int16_t>(end);
}

void color_foreground(int c) {
  if (color_display == 1) console().set_foreground(c);
}

void color_background(int c) {
  if (color_display == 1) console().set_background(c);
}

void write_at(int column, int row, const char* text) {
  console().move_cursor(column, row);
  console().write_string(text);
}

void draw_mouse_marker(int x, int y) {
  if (mouse_present == 0) return;
  Console& con = console();
  con.move_cursor(x, y);
  color_foreground(0);
  color_background(7);
  con.write_string("\x04");
  if (color_display) color_background(1);
  else con.set_attribute(startup_text_info.attribute);
}

// Afterwards cursor_mode(1) and cursor_style(1) return false again until a shape has been
// recorded.
void forget_cursor_shapes() {
  mode_shape_known = style_shape_known = false;
  mode_shape = mode_second_slot = style_shape = {};
}

}  // namespace screen
