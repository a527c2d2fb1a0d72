#pragma once
// One sync of the list with a calendar collection: the server's changes
// since the last sync and the list's are compared with the state the last
// sync left, event by event (the record as last synced is the common
// ancestor), and each side gets what the other changed:
// - new on one side: added to the other; a first sync pairs events equal
//   in date and description instead of doubling them;
// - changed on one side: changed on the other;
// - deleted on one side and unchanged on the other: deleted on both;
//   deleted on one side and changed on the other: the change wins;
// - changed on both: both kept, the server's as the synced event, the
//   list's as a new event on both sides;
// - server items the list cannot hold stay on the server as they are, and
//   so does a second copy of an event the list holds, until it holds none.
// The whole plan is made first (see sync_plan.h), then carried out. A
// calendar that lost every synced event at once (wiped and made again at
// its URL, or emptied by a mistaken client), and a plan that deletes more
// of the synced events on one side than the limit allows (a phone that
// deleted in bulk, a list wiped), stop the sync before anything is
// written, unless the deletions are accepted.
// Writes to the server are conditional (If-None-Match: * for new,
// If-Match with the ETag for changed and deleted); a 412 goes through the
// same rules with what the server now holds.
//
// The list and the state are changed in memory only; the caller stores
// the list first and then the state, so that a sync cut off anywhere
// leaves what the next one completes without doubling anything: the
// server's writes are found again by their ETags and contents.
#include <string>
#include <vector>

#include "platform/result.h"
#include "store/event_list.h"
#include "sync/calendar_server.h"
#include "sync/event_codec.h"
#include "sync/sync_plan.h"
#include "sync/sync_state.h"

namespace caldav {

struct SyncOptions {
  bool dry_run = false;   // decide everything, write nothing
  bool holidays = false;  // the holiday fill's events take part
  // Go on whatever the plan deletes (otherwise the sync stops there: see
  // calendar_emptied and too_many_deletions).
  bool accept_deletions = false;
  DeleteLimit max_delete;  // on each side, of the synced events
};

struct SyncOutcome {
  int in = 0;         // changes brought into the list
  int out = 0;        // changes sent to the server
  int conflicts = 0;  // events changed on both sides, kept twice
  int left = 0;       // server events the list cannot hold, or that the sync may not read
  bool list_changed = false;
  // Stopped before changing anything: every event synced last time is gone
  // from the calendar and the list still holds two or more of them.
  bool calendar_emptied = false;
  // Stopped before changing anything: the plan deletes more synced events
  // on one side than max_delete allows.
  bool too_many_deletions = false;
  std::vector<std::string> lines;  // one per event, for -v
  platform::Result status;         // success when the sync finished
};

// list holds the list's events in list order and comes back as it should
// be (its order does not matter: the caller files it again).
SyncOutcome run_sync(CalendarServer& server, EventCodec& codec, std::vector<store::EventRecord>& list,
                     SyncState& state, const SyncOptions& options);

// "3 in, 1 out, 1 conflict kept, 2 server events left as they are"
std::string summary_line(const SyncOutcome& outcome);

}  // namespace caldav
