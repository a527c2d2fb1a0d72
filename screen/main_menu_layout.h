#pragma once
// Where the main menu's parts stand: its painting, its clicks, its
// highlight bar and its tests all read them here. Columns and rows count
// from 1 on the 80 x 25 screen.
#include <array>

#include "screen/rect.h"

namespace screen {

namespace main_menu_layout {

struct ItemPlace {
  int row;
  int blank;        // cells blanked before the item is painted
  int click_right;  // a click from kClickLeft to here, on the row, chooses it
  int bar_right;    // the bar covers half this width from kItemColumn on, up to here
};

inline constexpr int kItems = 6;
inline constexpr int kItemColumn = 19;
inline constexpr int kClickLeft = 18;
// Item 1 is longer: its count of due events can run to two digits.
inline constexpr std::array<ItemPlace, kItems> kPlaces = {{
    {8, 40, 63, 77},
    {10, 30, 45, 50},
    {12, 30, 45, 50},
    {14, 30, 45, 50},
    {16, 30, 45, 50},
    {18, 30, 45, 50},
}};

constexpr const ItemPlace& place(int item) { return kPlaces[item - 1]; }
constexpr int row_of(int item) { return place(item).row; }
// The last column the highlight bar of item covers.
constexpr int bar_last_column(int item) {
  const int right = place(item).bar_right;
  const int end = kItemColumn + right / 2 - 1;
  return end < right ? end : right;
}

// The box and the dividers under the title line and above the bottom rows.
inline constexpr Rect kBox{10, 4, 72, 22};
inline constexpr int kTitleDividerRow = 6;
inline constexpr int kBottomDividerRow = 20;

// The Esc marker in the title line: drawn there, a click on it quits, and
// the pointer starts on it.
inline constexpr int kEscColumn = 14;
inline constexpr int kEscRow = 5;
// Where the pointer is held while the menu waits.
inline constexpr Rect kPointerLimits{kEscColumn, kEscRow, 24, kPlaces[kItems - 1].row};

// The command-line switches shown beside the items they start.
inline constexpr int kSwitchColumn = 59;
// The printer's dot beside item 6.
inline constexpr int kPrinterDotColumn = 56;
inline constexpr int kPrinterDotRow = 18;

}  // namespace main_menu_layout

}  // namespace screen
