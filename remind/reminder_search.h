#pragma once
// The reminder search: every due event of the list, one at a time, on a
// full screen with eight actions.
#include <cstdint>

namespace remind {

// mode 0 from the main menu, 1 for -s, 2 for -o (those two draw the border
// of the boot-time screen). 1 when the full-screen interface is open at the
// end (it showed at least one event, or was open before), else 0. Changes
// the list and event_list.data_changed; storing is the caller's business.
std::int16_t reminder_search(int mode);

// Tests: the mouse pointer's remembered cell goes back to the Esc label.
void reset_search_pointer();

}  // namespace remind
