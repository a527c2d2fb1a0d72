/*
 * Paints the main menu: main_screen lays down background, frame, title and all items, while
 * paint_item and show_item touch up single lines as the loop moves the bar or the printer's status
 * changes. Each item's wording is worked out at the moment it is painted, from event_list,
 * menu_printer_ok and color_display, so a changed list shows only after a repaint. Items that
 * can't be used are written in black without a hot letter.
 */
#include "app/main_menu.h"

#include <cstdint>

#include "app/globals.h"
#include "calendar/settings.h"
#include "platform/fatal.h"
#include "platform/start_state.h"
#include "screen/colors.h"
#include "screen/console.h"
#include "screen/keys.h"
#include "screen/main_menu_layout.h"
#include "screen/settings.h"
#include "screen/windows.h"
#include "screens/print_list.h"
#include "store/data_file.h"
#include "store/event_list.h"

using namespace calendar;
using namespace store;
using namespace screen;
using namespace screens;

namespace app {

std::int16_t main_box_explode = 15;
bool menu_printer_ok = false;

using namespace main_menu_layout;

namespace {

const platform::StartValues kept(main_box_explode, menu_printer_ok);

constexpr std::uint8_t kSmallDot = 0xF9;

void write(const char* text) { console().write_string(text); }

// Colour: only the foreground, as the colour wrappers do; monochrome shows
// everything in the attribute the terminal started with.
void end_item() {
  if (color_display == 0) console().set_attribute(startup_text_info.attribute);
}

void paint_search() {
  Console& con = console();
  // An empty list is not counted. recount() runs before due_count is printed: 1 gives "Search for
  // 1 Important Event.", 3 gives "Search for 3 Important Events."
  if (event_list.event_count > 0 && event_list.recount() > 0) {
    write(" 1.  ");
    hot_letter('S');
    con.write_formatted("earch for %d Important Event%s", static_cast<int>(event_list.due_count),
                        event_list.due_count == 1 ? "." : "s.");
  } else {
    color_foreground(kBlack);
    write(" 1.  No Important Events.");
  }
}

void paint_view() {
  Console& con = console();
  if (event_list.event_count > 0) {
    write(" 3.  ");
    hot_letter('V');
    write("iew ");
    if (event_list.event_count == 1) con.write_formatted("1%s.", " Event");
    else con.write_formatted("%d%ss.", static_cast<int>(event_list.event_count), " Event");
  } else {
    color_foreground(kBlack);
    write(" 3.  No Events To View.");
    color_foreground(kCyan);
  }
}

void paint_print() {
  if (event_list.event_count == 0) {
    color_foreground(kBlack);
    write(" 4.  No Events to Print.   ");
  } else if (!menu_printer_ok) {
    color_foreground(kBlack);
    write(" 4.  Print Event List.     ");
  } else {
    write(" 4.  Print Event List.     ");
    // The line is written whole, then its first letter again as the hot letter: " 4.  " takes five
    // columns, so the P stands at kItemColumn + 5.
    console().move_cursor(kItemColumn + 5, row_of(4));
    hot_letter('P');
  }
}

void paint_quit() {
  write(" 6.  ");
  hot_letter('Q');
  write("uit");
  // The dot after "Quit" marks changes not yet stored.
  if (event_list.data_changed == 1) {
    color_foreground(kLightGrey);
    const char dot[2] = {static_cast<char>(kSmallDot), 0};
    write(dot);
  }
}

}  // namespace

void hot_letter(char c) {
  Console& con = console();
  const char letter[2] = {c, 0};
  if (color_display != 0) {
    color_foreground(kYellow);
    write(letter);
    color_foreground(kCyan);
    return;
  }
  // Without colour a caret in the row below marks the letter. The cursor already stands one past
  // it: a letter at column 20 leaves it at 21, the caret goes to 20, and the cursor returns to 21
  // for the rest of the word. The row under an item must therefore be free.
  write(letter);
  const int column = con.cursor_column(), row = con.cursor_row();
  con.move_cursor(column - 1, row + 1);
  write("^");
  con.move_cursor(column, row);
  con.set_attribute(startup_text_info.attribute);
}

void paint_item(int item) {
  // show_item relies on this: callers pass -1 for no item.
  if (item < 1 || item > 6) return;
  Console& con = console();
  con.move_cursor(kItemColumn, row_of(item));
  color_foreground(kCyan);
  // Blanks the old text first, as the new one may be shorter; a width of 30 writes 30 spaces.
  con.write_formatted("%*c", place(item).blank, ' ');
  con.move_cursor(kItemColumn, row_of(item));
  switch (item) {
    case 1: paint_search(); return;
    case 2:
      write(" 2.  ");
      hot_letter('A');
      write("dd New Event.");
      break;
    case 3: paint_view(); break;
    case 4: paint_print(); break;
    case 5:
      write(" 5.  ");
      hot_letter('H');
      write("elp / ");
      hot_letter('I');
      write("nformation.");
      break;
    case 6: paint_quit(); break;
  }
  end_item();
}

void show_item(int highlight, int repaint) {
  // The repaint comes first, so with the same item in both arguments the bar ends up on top of
  // fresh text.
  paint_item(repaint);
  if (highlight < 1 || highlight > kItems) return;
  Console& con = console();
  const int row = row_of(highlight);
  const int right = place(highlight).bar_right;
  std::uint8_t cells[2 * platform::kScreenColumns];
  if (!con.read_cells(kItemColumn, row, right, row, cells)) return;
  const std::uint8_t bar = color_display == 0 ? 0x70 : 0x30;  // black on grey or cyan
  // Odd bytes are attributes, so the characters stay as painted. The bar ends after right / 2
  // cells or at column right, whichever comes first: with right at 40 it is at most 20 cells wide.
  for (int i = 0; i < right / 2 && kItemColumn + i <= right; ++i) cells[2 * i + 1] = bar;
  con.write_cells(kItemColumn, row, right, row, cells);
}

void printer_dot(bool ready) {
  Console& con = console();
  con.move_cursor(kPrinterDotColumn, kPrinterDotRow);
  color_foreground(kLightGrey);
  const char dot[2] = {static_cast<char>(ready ? kSmallDot : ' '), 0};
  write(dot);
}

void main_screen() {
  Console& con = console();
  // -x and a display without colour set explode_delay to 1, which keeps even the first box from
  // growing.
  if (explode_delay == 1) main_box_explode = 1;
  color_foreground(kLightGrey);
  cursor_mode(0);
  mouse_pointer(mouse_present, 0);

  con.set_window(1, 1, platform::kScreenColumns, platform::kScreenRows);
  // Both 0 and the -1 that detect_colours gives for modes below 2 get a plain cleared window.
  if (color_display == 1) {
    if (!fill_window(0xB0, display_colors(kLightGrey, kBlack))) internal_error();  // light shade
  } else {
    con.clear_window();
  }

  color_background(kBlue);
  const BoxColors frame = display_colors(kCyan, kBlue);
  if (!draw_box(kBox, 2, frame, main_box_explode, true) ||
      !draw_divider(kBox.left, kBottomDividerRow, kBox.right, 3, frame))
    internal_error();
  main_box_explode = 1;
  if (!draw_divider(kBox.left, kTitleDividerRow, kBox.right, 3, frame))
    internal_error();

  draw_mouse_marker(kEscColumn, kEscRow);

  // With a mouse the title line moves one column right, VELMOR from 15 to 16.
  const int shift = mouse_present != 0 ? 1 : 0;
  con.move_cursor(15 + shift, 5);
  color_foreground(kYellow);
  write("VELMOR");
  con.move_cursor(24 + shift, 5);
  color_foreground(kLightGrey);
  con.write_formatted("Version %s", version_text);
  con.move_cursor(60 + shift, 5);
  color_foreground(kYellow);
  write(today_text);

  color_background(kBlue);
  color_foreground(kCyan);
  // Read before the items are painted, because item 4 is drawn from this flag; the loop later
  // compares new readings with it.
  menu_printer_ok = printer_ready(0);
  for (int item = 1; item <= kItems; ++item) paint_item(item);
  color_foreground(kBlack);
  con.move_cursor(kSwitchColumn, row_of(1));
  write("[-s]");
  con.move_cursor(kSwitchColumn, row_of(5));
  write("[-h]");
  color_background(kBlue);
}

}  // namespace app
