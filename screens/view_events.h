#pragma once
// View and browse: a walk through the list (or the events matching a
// search text) with the six actions on the shown event.

// offer_search 1 asks for a search text first, 0 shows every event.
void view_events(int offer_search);

// Where the mouse pointer was left on this screen; it comes back there.
struct ViewPointer {
  int column = 30, row = 24;  // on the Esc label
};
extern ViewPointer view_pointer;
