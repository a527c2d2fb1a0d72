#pragma once
// Where the reminder search's and the view screen's action menus stand:
// their painting, their clicks and their tests all read them here. Both
// menus open with Continue, Delete and Change Advance Notice down the left
// column and keep their changes in the right one. Columns and rows count
// from 1 on the 80 x 25 screen.
#include <array>

#include "screen/message_box.h"  // MenuItem
#include "screen/rect.h"

namespace screen {

namespace action_menu_layout {

// An item is painted from its column's paint column on; a click on the
// item's row from click_left to click_right chooses it.
struct Column {
  int paint, click_left, click_right;
};
inline constexpr Column kLeftColumn{5, 5, 38};
inline constexpr Column kRightColumn{43, 42, 72};

constexpr const Column& column_of(const MenuItem& item) {
  return item.column == kLeftColumn.paint ? kLeftColumn : kRightColumn;
}

// "Press ESC to quit" in the bottom frame line: a click on it leaves, the
// mouse marker stands at its start and the pointer starts there.
inline constexpr int kEscLeft = 30, kEscRight = 50, kEscRow = 24;

// The three items both menus open with, from row top on, one row free
// between them.
constexpr std::array<MenuItem, 3> first_items(int top) {
  return {{{" 1.  Continue / Next (SPACE BAR).", kLeftColumn.paint, top, 'C', 5, 'N', 16},
           {" 2.  Delete.", kLeftColumn.paint, top + 2, 'D', 5, 0, -1},
           {" 3.  Change Advance Notice.", kLeftColumn.paint, top + 4, 'A', 12, 0, -1}}};
}

inline constexpr auto kReminderFirst = first_items(16);
inline constexpr std::array<MenuItem, 8> kReminderItems = {{
    kReminderFirst[0],
    kReminderFirst[1],
    kReminderFirst[2],
    {" 4.  Remind Again Next Year.", kLeftColumn.paint, 22, 'Y', 23, 0, -1},
    {" 5.  Change Remind Date.", kRightColumn.paint, 16, 'R', 12, 0, -1},
    {" 6.  Change Event Description.", kRightColumn.paint, 18, 'E', 12, 0, -1},
    {" 7.  Remind Again Next Week.", kRightColumn.paint, 20, 'W', 23, 0, -1},
    {" 8.  Remind Again Next Month.", kRightColumn.paint, 22, 'M', 23, 0, -1},
}};
// Where the pointer is held while the reminder waits.
inline constexpr Rect kReminderPointerLimits{10, 16, 71, 24};

inline constexpr auto kViewFirst = first_items(18);
inline constexpr std::array<MenuItem, 6> kViewItems = {{
    kViewFirst[0],
    kViewFirst[1],
    kViewFirst[2],
    {" 4.  Change Remind Date.", kRightColumn.paint, 18, 'R', 12, 0, -1},
    {" 5.  Change Event Description.", kRightColumn.paint, 20, 'E', 12, 0, -1},
    {" 6.  Change Reference Year.", kRightColumn.paint, 22, 'Y', 22, 0, -1},
}};
inline constexpr Rect kViewPointerLimits{10, 18, 72, 24};

}  // namespace action_menu_layout

}  // namespace screen
