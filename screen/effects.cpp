/*
 * Saves the screen found at the start, clears it for the interface and puts the old one back at
 * the end, cell by cell in random order or in one go. opening_effect has to run first: it fills
 * saved_screen, and closing_effect does nothing without it. Memory that cannot be had costs the
 * effect, not the program.
 */
#include "screen/effects.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>

#include "platform/start_state.h"
#include "screen/console.h"
#include "screen/settings.h"

namespace screen {

// Character and attribute pairs of the whole screen, 4000 bytes; null until opening_effect obtains
// it.
RegionBuffer saved_screen;
std::int16_t saved_cursor_row = 1;

namespace {

const platform::StartValues kept(saved_cursor_row);
const platform::StartReset forgotten([] { saved_screen.reset(); });

constexpr int kColumns = platform::kScreenColumns;
constexpr int kRows = platform::kScreenRows;
constexpr int kCells = kColumns * kRows;
constexpr int kBytes = kCells * 2;

// Cells between two shown frames of the dissolve and the pause after each:
// 50 frames of 4 ms let the eye follow it and keep it well under a second.
constexpr int kCellsPerFrame = 40;
constexpr int kFrameMs = 4;

void put_back_at_once() { console().write_cells(1, 1, kColumns, kRows, saved_screen.get()); }

bool dissolve() {
  RegionBuffer copy{new (std::nothrow) std::uint8_t[kBytes]};
  std::unique_ptr<std::int16_t[]> order{new (std::nothrow) std::int16_t[kCells]};
  // Fails only here, before a cell has changed, so closing_effect can still restore everything at
  // once.
  if (!copy || !order) return false;
  std::copy(saved_screen.get(), saved_screen.get() + kBytes, copy.get());

  Console& con = console();
  TextInfo info;
  con.query_text_info(info);
  con.set_window(1, 1, kColumns, kRows);
  dissolve_order(order.get());
  for (int i = 0; i < kCells; ++i) {
    int cell = order[i];
    // Cell 80 becomes column 1 of row 2, cell 1999 column 80 of row 25.
    int column = cell % kColumns + 1, row = cell / kColumns + 1;
    con.write_cells(column, row, column, row, &copy[2 * cell]);
    if ((i + 1) % kCellsPerFrame == 0) con.pause_ms(kFrameMs);
  }
  con.set_window(info.winleft, info.wintop, info.winright, info.winbottom);
  return true;
}

}  // namespace

// Fills order with each cell number from 0 to 1999 once: a random start, then the next cell not
// yet taken, from 0 again past the end. A free one is there in every round, so the second search
// ends.
void dissolve_order(std::int16_t order[2000]) {
  bool restored[kCells] = {};
  for (int i = 0; i < kCells; ++i) {
    // 0-32767 whatever RAND_MAX is, so the start cell stays below 2000.
    int r = std::rand() % 32768;
    // The largest r gives 32767 * 2000 / 32768 = 1999.
    int cell = r * kCells / 32768;
    while (cell < kCells && restored[cell]) ++cell;
    if (cell == kCells)
      for (cell = 0; restored[cell]; ++cell) {
      }
    restored[cell] = true;
    order[i] = static_cast<std::int16_t>(cell);
  }
}

void opening_effect() {
  Console& con = console();
  con.backend().require_screen();
  if (!saved_screen) saved_screen.reset(new (std::nothrow) std::uint8_t[kBytes]);
  if (saved_screen) {
    con.read_cells(1, 1, kColumns, kRows, saved_screen.get());
    saved_cursor_row = static_cast<std::int16_t>(con.cursor_row());
  }
  screen_open = 1;
  con.set_background(0);
  con.clear_window();
}

void closing_effect() {
  if (!saved_screen) return;
  if (explode_delay == 1 || !dissolve()) put_back_at_once();
  // Last, because the set_window in dissolve sends the cursor home.
  console().move_cursor(1, saved_cursor_row);
}

void dim_screen() {
  if (color_display != 1) return;
  RegionBuffer cells{new (std::nothrow) std::uint8_t[kBytes]};
  if (!cells) return;
  Console& con = console();
  con.read_cells(1, 1, kColumns, kRows, cells.get());
  // Odd offsets are the attributes; the characters stay and turn dark grey on black.
  for (int i = 1; i < kBytes; i += 2) cells[i] = 0x08;
  con.write_cells(1, 1, kColumns, kRows, cells.get());
}

}  // namespace screen
