#pragma once
// View and browse: a walk through the list (or the events matching a
// search text) with the six actions on the shown event.

// offer_search 1 asks for a search text first, 0 shows every event.
void view_events(int offer_search);
