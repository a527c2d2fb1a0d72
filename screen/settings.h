#pragma once
// Display settings, set at start-up and read by every screen.
#include <cstdint>

#include "screen/console.h"

namespace screen {

extern std::int16_t color_display;   // 1 colour, 0 monochrome, -1 40-column mode
extern std::int16_t explode_delay;   // ms a growth step of exploding boxes; 1 = off
extern std::int16_t mouse_present;   // buttons of the mouse driver; 0 = no mouse
extern std::int16_t screen_open;     // 1 once the opening effect has run
extern std::int16_t menu_started;    // 1 once the main menu has been entered
extern std::int16_t reminder_border_color;  // border colour of the boot-time reminder screen
extern TextInfo startup_text_info;   // the screen as found; its attribute is restored at the ends

}  // namespace screen
