#pragma once
// The data file velmor.dat and its backup velmor.bak in \bin of the program's
// drive: event_list's paths, its load and its store.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "store/event_list.h"
#include "platform/result.h"

namespace store {

// Inserts front before the content of text, in place; text holds size bytes.
// Content that would not fit is cut, the terminator always stays.
void prepend_text(char* text, std::size_t size, const char* front);

// Fills event_list's paths from the program's path (its first character is the
// drive letter).
void build_paths(const char* program_path);

// Empties the list and loads the data file; a missing file is an empty list.
// Fails with the message for fatal_error. What it loaded is what the next
// store merges against. A file of the wrong length, or holding a record no
// version of the program writes (a notice outside 0-45, a date outside
// 1970-2069...), is refused with the invalid-file message and left as it is.
platform::Result load_events();

// Writes the list when event_list.data_changed is 1. At every moment velmor.dat holds
// either the previous content or the new content in full; velmor.bak holds
// the previous content afterwards. Fails with the message for fatal_error.
// event_list.data_changed is left for the caller to clear.
//
// When another copy of the program stored the file since this copy loaded
// or last stored it, the list first takes in what that copy added and
// removed (list_merge.h), so the file and the list afterwards hold the
// changes of both.
//
// Stores of every copy take turns (a lock), and none writes without its
// turn. While another copy stores, `wait` is called about every 10 ms: it
// may show that the store waits and pause a moment itself; false gives the
// store up, which then fails with turn_given_up_message, nothing written.
using TurnWait = std::function<bool()>;
extern const char* const turn_given_up_message;
platform::Result save_events(const TurnWait& wait);
// save_events for the stores no one watches (a termination signal, the
// first start's holidays): waits up to a minute.
platform::Result save_events();

// The list in the data file's form, handed to put in pieces of about 64 KiB:
// every record with its handled mark 1 (0 in memory afterwards), then the
// end byte; event_list.event_count is counted again. False when put fails.
using ListSink = std::function<bool(const unsigned char* bytes, std::size_t count)>;
bool write_event_list(const ListSink& put);

// True when the last save_events changed the list by taking in another
// copy's changes: what shows counts or events is out of date.
bool save_took_in_changes();

}  // namespace store
