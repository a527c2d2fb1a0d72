#pragma once
// The items the reminder search's and the view screen's action menus both
// open with; each screen adds its own after them.
#include <array>

#include "screen/keys.h"
#include "screen/message_box.h"
#include "screen/option_menu.h"

// Continue, Delete and Change Advance Notice, down the left column from row
// top, one row free between them.
constexpr std::array<MenuItem, 3> first_action_items(int top) {
  return {{{" 1.  Continue / Next (SPACE BAR).", 5, top, 'C', 5, 'N', 16},
           {" 2.  Delete.", 5, top + 2, 'D', 5, 0, -1},
           {" 3.  Change Advance Notice.", 5, top + 4, 'A', 12, 0, -1}}};
}

// Their keys; keys arrive upper-cased.
inline constexpr std::array<ItemKeys, 3> kFirstActionKeys = {{
    {{kSpace, '1', 'C', 'N', kF1, 0}},
    {{'2', 'D', kF2, 0}},
    {{'3', 'A', kF3, 0}},
}};
