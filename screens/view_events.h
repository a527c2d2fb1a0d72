#pragma once
// View and browse: a walk through the list (or the events matching a
// search text) with the six actions on the shown event.

#include "screen/action_menu_layout.h"

namespace screens {

// offer_search 1 asks for a search text first, 0 shows every event.
void view_events(int offer_search);

// Where the mouse pointer was left on this screen; it comes back there.
struct ViewPointer {
  int column = screen::action_menu_layout::kEscLeft, row = screen::action_menu_layout::kEscRow;
};
extern ViewPointer view_pointer;

}  // namespace screens
