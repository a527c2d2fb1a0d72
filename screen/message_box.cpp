/*
 * Draws message boxes centred in the current window, and paints the items and key hints of the
 * menus. A MessageBox describes one message: show_message fills in what its flags leave out,
 * measures the lines, draws the box and, when asked to wait, saves the cells beneath and puts them
 * back after the key or the timeout. timed_message wraps that for a short notice centred on the
 * whole screen, and toggle_explode announces its new setting through it. The menu painting chooses
 * between colours and monochrome attributes by color_display.
 */
#include "screen/message_box.h"

#include <algorithm>
#include <cstring>

#include "platform/fatal.h"
#include "screen/console.h"
#include "screen/keys.h"
#include "screen/settings.h"
#include "screen/windows.h"

namespace screen {

namespace {

constexpr int kWaitStepMs = 20;

// A field counts only when its flag is set; otherwise whatever the caller left in it is
// overwritten here, in the caller's own box.
void apply_defaults(MessageBox& box) {
  if (!(box.flags & kBoxStyle)) box.style = 1;
  if (!(box.flags & kBoxFrameFg)) box.frame_fg = 0;
  if (!(box.flags & kBoxBackground)) box.background = 4;
  if (!(box.flags & kBoxTextFg)) box.text_fg = 7;
  if (!(box.flags & kBoxMinWidth)) box.min_width = 0;
  if (!(box.flags & kBoxTimeout)) box.timeout = 0;
  if (!(box.flags & kBoxWait)) box.wait = 1;
}

// A line flagged present without text is left out rather than read.
bool line_present(const MessageBox& box, int i) {
  return (box.flags & (kBoxLine0 << i)) && box.lines[i];
}

// The key that ends the wait, or 0 when the time ran out.
std::int16_t wait_for_key(MessageBox& box) {
  Console& con = console();
  if (box.timeout == 0) return read_key(0);
  // A timeout that is no multiple of 20 ends with its last short step
  // instead of running on past zero.
  while (box.timeout > 0) {
    if (con.key_ready()) return read_key(0);
    // A timeout of 50 pauses 20, 20 and 10. The countdown happens in the caller's box, so a box
    // shown again needs its timeout set anew: 0 would wait for a key without limit.
    int step = static_cast<int>(std::min<std::uint32_t>(box.timeout, kWaitStepMs));
    box.timeout -= static_cast<std::uint32_t>(step);
    con.pause_ms(step);
  }
  return 0;
}

void set_menu_colors() {
  if (color_display) {
    color_foreground(3);
    color_background(1);
  } else {
    console().set_attribute(startup_text_info.attribute);
  }
}

// The box in its colours, or black on white without colours, leaving the
// text's colours set; false when it could not be drawn.
bool draw_frame(const MessageBox& box, Rect frame, int colors, int explode) {
  Console& con = console();
  bool drawn;
  if (colors) {
    drawn = draw_box(frame, box.style, {true, box.frame_fg, box.background}, explode, true);
    con.set_foreground(box.text_fg);
    con.set_background(box.background);
  } else {
    drawn = draw_box(frame, box.style, {true, 0, 7}, explode, false);
    con.set_attribute(0x70);
  }
  return drawn;
}

}  // namespace

std::int16_t show_message(MessageBox& box, int colors) {
  Console& con = console();
  TextInfo info;
  con.query_text_info(info);

  int widest = 0, count = 0;
  for (int i = 0; i < 7; ++i)
    if (line_present(box, i)) {
      widest = std::max(widest, static_cast<int>(std::strlen(box.lines[i])));
      ++count;
    }
  apply_defaults(box);
  int explode = (box.flags & kBoxNoExplode) ? 1 : 20;
  if (count == 0) {
    box.lines[0] = "Press any key to continue";
    box.flags |= kBoxLine0;
    widest = static_cast<int>(std::strlen(box.lines[0]));
    count = 1;
  }

  // The frame spans width + 1 columns and height + 1 rows. The default text of 25 characters gives
  // width 30: 31 columns, made up of two frame columns, two blanks on either side and the text.
  // Vertically, one blank row stands above and below the lines.
  const int width = std::max(widest, static_cast<int>(box.min_width)) + 5, height = count + 3;
  const int window_width = info.winright - info.winleft + 1;
  const int window_height = info.winbottom - info.wintop + 1;
  int left = window_width / 2 - width / 2;
  if (width % 2 == 0 && window_width % 2 == 1) ++left;
  int top = window_height / 2 - height / 2;
  // An even height covers an odd number of rows and can be centred exactly in an odd window. In 25
  // rows, height 4 gives 12 - 2 = 10, raised to 11: rows 11 to 15, with ten free on either side.
  if (height % 2 == 0 && window_height % 2 == 1) ++top;
  const int right = left + width, bottom = top + height;
  // left and top are relative to the window, while info holds its screen edges. In an 80-column
  // window width 79 still fits, from column 1 to 80; width 80 gives left 0 and is refused before
  // anything is drawn.
  if (left < 1 || info.winleft + left > info.winright || info.wintop + height > info.winbottom)
    return -1;

  // The save area takes in the shadow.
  int save_right = right, save_bottom = bottom;
  if (info.wintop + bottom - 1 < info.winbottom) ++save_bottom;
  if (info.winleft + right < info.winright) save_right += 2;
  else if (info.winleft + right - 1 < info.winright) ++save_right;
  RegionBuffer saved;
  // Only a box that waits is taken away again, so one left standing needs no saved cells.
  if (box.wait == 1) {
    saved = save_region(left, top, save_right, save_bottom);
    if (!saved) return -1;
  }

  CursorShape shape;
  hold_cursor_shape(0, shape);
  cursor_style(0);
  if (!draw_frame(box, {left, top, right, bottom}, colors, explode)) {
    con.set_attribute(info.attribute);
    hold_cursor_shape(1, shape);
    return -1;
  }

  int row = top + 2;
  for (int i = 0; i < 7; ++i)
    if (line_present(box, i)) {
      // row advances only for lines that are present, so a skipped line leaves no gap and the rows
      // match the height computed from count.
      con.move_cursor(left + 1 + (width - static_cast<int>(std::strlen(box.lines[i]))) / 2, row++);
      con.write_string(box.lines[i]);
    }
  con.set_attribute(info.attribute);

  std::int16_t key = 0;
  if (box.wait == 1) {
    key = wait_for_key(box);
    save_region(left, top, save_right, save_bottom, 1, std::move(saved));
  }
  con.move_cursor(info.curx, info.cury);
  hold_cursor_shape(1, shape);
  // A box left standing is shown now: its caller may work for a long time
  // without a pause or a wait that would show it.
  if (box.wait != 1) con.flush();
  return key;
}

void timed_message(const char* text, int ms) {
  Console& con = console();
  TextInfo info;
  con.query_text_info(info);
  // The box is centred in the current window, so the full screen is made current first. The cursor
  // position is relative to the window and therefore goes back only after the caller's window
  // does.
  con.set_window(1, 1, platform::kScreenColumns, platform::kScreenRows);

  MessageBox box;
  box.lines[0] = text;
  box.background = 6;
  // A negative ms becomes 0, which means waiting for a key rather than closing at once.
  box.timeout = static_cast<std::uint32_t>(std::max(ms, 0));
  box.flags = kBoxLine0 | kBoxBackground | kBoxTimeout;
  if (explode_delay == 1) box.flags |= kBoxNoExplode;
  if (show_message(box, color_display) == -1)
    internal_error();

  con.set_window(info.winleft, info.wintop, info.winright, info.winbottom);
  con.move_cursor(info.curx, info.cury);
  // Keys typed while the notice stood must not reach the screen that follows.
  flush_keys();
}

void paint_menu_item(const char* text, int normal, int column, int row, int hot1, int hot1_offset,
                     int hot2, int hot2_offset, int state) {
  Console& con = console();
  // Disabled takes precedence over the highlight, which is chosen by normal being 0.
  if (state == kItemDisabled) {
    color_foreground(0);
    color_background(1);
  } else if (normal) {
    color_foreground(3);
    color_background(1);
  } else {
    con.set_foreground(0);
    con.set_background(color_display == 0 ? 7 : 3);
  }
  con.move_cursor(column, row);
  if (state == kItemDisabled && color_display == 0) {
    con.set_attribute(startup_text_info.attribute);
    con.write_formatted("%-*c", 34, ' ');
  } else {
    // Padding to 34 cells lets the highlight cover the full bar and wipes a longer text painted
    // there before.
    con.write_formatted("%-*s", 34, text);
  }
  mark_hot_key(normal, hot1, column + hot1_offset, row, state);
  if (hot2_offset != -1) mark_hot_key(normal, hot2, column + hot2_offset, row, state);
}

void paint_menu_item(const MenuItem& item, int normal, int state) {
  paint_menu_item(item.text, normal, item.column, item.row, item.hot1, item.hot1_offset, item.hot2,
                  item.hot2_offset, state);
}

// Colour repaints the letter itself, while monochrome puts a caret in the row below. Both may
// write to that lower cell, so a layout has to keep it free beneath each hot letter.
void mark_hot_key(int normal, int ch, int column, int row, int state) {
  Console& con = console();
  char letter[2] = {static_cast<char>(ch), 0};
  if (normal && state != kItemDisabled) {
    if (color_display) {
      con.move_cursor(column, row);
      color_foreground(14);
      con.write_string(letter);
      color_background(1);
    } else {
      con.set_attribute(startup_text_info.attribute);
      con.move_cursor(column, row + 1);
      con.write_string("^");
    }
  }
  set_menu_colors();
  // Takes away a caret left under the letter by a monochrome paint.
  if ((normal && color_display == 1) || (state == kItemDisabled && color_display == 0)) {
    con.move_cursor(column, row + 1);
    con.write_string(" ");
  }
}

void draw_esc_label() {
  Console& con = console();
  con.move_cursor(30, 24);
  con.set_foreground(0);
  con.set_background(color_display == 1 ? 3 : 7);
  con.write_formatted("  %s  ", "Press ESC to quit");
  if (color_display) con.set_background(1);
  else con.set_attribute(startup_text_info.attribute);
}

void toggle_explode() {
  if (explode_delay == 1) {
    // The setting changes before the notice is shown, so the notice itself already opens in the
    // new manner.
    explode_delay = 15;
    timed_message("  Explode ON  ", 1000);
  } else {
    explode_delay = 1;
    timed_message("  Explode OFF  ", 1000);
  }
}

}  // namespace screen
