#pragma once
// The list, as velmor keeps it, for velmor-cal: read and stored only
// through the store, with its drive rule, lock, crash-safe save and
// velmor.bak; the once-a-day stamp (the list's date) stays where it was.
#include "store/event_list.h"

namespace cal {

// today_date and today_day from the clock; CalError outside 1970-2069.
void set_today_from_clock();

// Loads the list of the program's drive; CalError on a list that cannot be
// read.
void load_list(const char* argv0);

// Stores the list when event_list.data_changed; the list's date stamp stays as it
// was, a new list gets yesterday's, so that velmor -o still shows the day's
// reminder. CalError (a write failure) when the save fails.
void store_list_keeping_stamp();

}  // namespace cal
