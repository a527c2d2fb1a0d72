/*
 * Draws the boxed list of command-line options, waits for a key or click, then either returns to
 * the running menu or ends the program. The text is written cell by cell only once; the finished
 * screen is read back into help_image, and later showings copy it from there. The box itself is
 * drawn anew each time, before the image goes over it.
 */
#include "app/help_screen.h"

#include <new>

#include "app/globals.h"
#include "platform/fatal.h"
#include "platform/start_state.h"
#include "screen/colors.h"
#include "screen/console.h"
#include "screen/effects.h"
#include "screen/keys.h"
#include "screen/settings.h"
#include "screen/windows.h"

using namespace screen;

namespace app {

namespace {

// Two bytes a cell, the character and its attribute.
constexpr int kImageBytes = platform::kScreenColumns * platform::kScreenRows * 2;

// The finished help screen, drawn once and put back at later showings;
// its first byte stays 0 until then.
RegionBuffer help_image;
const platform::StartReset forgotten([] { help_image.reset(); });

// column 0: go on where the previous text ended.
void write_at(int column, int row, int color, const char* text) {
  Console& con = console();
  if (column) con.move_cursor(column, row);
  color_foreground(color);
  con.write_string(text);
}

void draw_help_text() {
  Console& con = console();
  color_background(kBlue);
  con.move_cursor(8, 3);
  color_foreground(kYellow);
  con.write_formatted("VELMOR  Version %s (%s)", version_text, release_date_text);
  write_at(8, 5, kCyan, "Syntax: ");
  write_at(0, 0, kLightCyan, "VELMOR [-s -o -h -c -x -e]");
  write_at(58, 5, kLightGrey, "(Add 'velmor -s'");
  write_at(59, 6, kLightGrey, "to autoexec.bat)");
  write_at(17, 7, kCyan, "-s   Search for Important Events w/o menu.");
  write_at(17, 8, kCyan, "-o   Same as '-s', list is checked only once per day.");
  write_at(17, 9, kCyan, "-h   Help / Information.");
  write_at(17, 10, kCyan, "-c   Monochrome display.");
  write_at(0, 0, kLightGrey, "  (w/o color)");
  write_at(17, 11, kCyan, "-x   Non-exploding menu screen. ");
  write_at(17, 12, kCyan, "-e   European date format ");
  write_at(0, 0, kLightGrey, "(dd/mm/yy).");
}

}  // namespace

void help_screen() {
  Console& con = console();
  if (!help_image) {
    help_image.reset(new (std::nothrow) std::uint8_t[kImageBytes]());
    if (!help_image) fatal_error("can't allocate memory");
  }
  // Asked for on the command line, help comes before main has opened the screen.
  if (!screen_open) {
    opening_effect();
    cursor_mode(0);
  }
  if (!draw_box({3, 2, 78, 24}, 2, display_colors(kCyan, kBlue), explode_delay, false))
    internal_error();
  // The image spans the whole screen, so a later showing also brings back what lay around the box
  // at the first one.
  if (help_image[0] != 0) {
    con.write_cells(1, 1, platform::kScreenColumns, platform::kScreenRows, help_image.get());
  } else {
    draw_help_text();
    con.read_cells(1, 1, platform::kScreenColumns, platform::kScreenRows, help_image.get());
  }

  wait_key_or_click(0);
  if (menu_started == 1) return;
  closing_effect();
  con.set_attribute(startup_text_info.attribute);
  cursor_mode(1);
  con.clear_eol();
  // For a command-line request main has not read Caps Lock yet: the value is still -1, which is
  // none of caps_lock's operations.
  caps_lock(caps_lock_saved);
  program_end(0);
}

}  // namespace app
