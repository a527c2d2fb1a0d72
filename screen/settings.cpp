/*
 * Defines the display settings with their starting values and hands them to a StartValues object,
 * which stands after them so that they hold those values when it is built.
 */
#include "screen/settings.h"

#include "platform/start_state.h"

namespace screen {

std::int16_t color_display = 1;
std::int16_t explode_delay = 15;
std::int16_t mouse_present = 0;
std::int16_t screen_open = 0;
std::int16_t menu_started = 0;
std::int16_t reminder_border_color = 2;
TextInfo startup_text_info = {1, 1, 80, 25, 0x07, 0x07, 3, 25, 80, 1, 1};

namespace {
const platform::StartValues kept(color_display, explode_delay, mouse_present, screen_open,
                                 menu_started, reminder_border_color, startup_text_info);
}  // namespace

}  // namespace screen
