#pragma once
// The keys of the items the reminder search's and the view screen's action
// menus both open with (screen/action_menu_layout.h places them); each
// screen adds its own after them.
#include <array>

#include "screen/keys.h"
#include "screen/option_menu.h"

namespace remind {

// Keys arrive upper-cased.
inline constexpr std::array<screen::ItemKeys, 3> kFirstActionKeys = {{
    {{screen::kSpace, '1', 'C', 'N', screen::kF1, 0}},
    {{'2', 'D', screen::kF2, 0}},
    {{'3', 'A', screen::kF3, 0}},
}};

}  // namespace remind
