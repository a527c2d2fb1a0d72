#pragma once
// A store that failed where the program must end (a hang-up or a shutdown,
// or the fatal report of a failed store) keeps the unsaved list in a rescue
// file instead of losing it: in the user's state folder ($XDG_STATE_HOME/
// velmor, else ~/.local/state/velmor), readable by the user alone, named
// with the local time (velmor-20271225-183000.dat), in the data file's
// form, so that copying it over velmor.dat puts the list back. It is
// written as a store writes: whole under a name of its own, synced, and
// only then given its name, so a rescue file is never part of a list.
#include <string>

#include "platform/result.h"

namespace store {

// Writes the list; the rescue file's host path, or the reason.
platform::ResultOf<std::string> rescue_events();

// rescue_events as the sentence a failure report adds to its message: where
// the unsaved events are kept, or why they could not be kept.
std::string rescue_unsaved_events();

}  // namespace store
