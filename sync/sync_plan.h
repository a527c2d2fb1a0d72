#pragma once
// What one sync will do, decided before anything is written: from the
// list, the state the last sync left and the server's listing, each synced
// event gets its step (bring the server's change in, send the list's out,
// delete on one side, keep both of a conflict...), each new server item is
// paired, added or left alone, and each new event of the list is queued
// for upload. Nothing here talks to the server: the sync carries the plan
// out, and a write the server refuses (412) is decided again, for that one
// event, with what the server holds then.
//
// The plan counts its deletions on each side, so that a sync that would
// delete most of the calendar (a phone that deleted in bulk, a list wiped)
// stops before it does.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/result.h"
#include "store/event_list.h"
#include "sync/calendar_server.h"
#include "sync/event_codec.h"
#include "sync/sync_state.h"

namespace caldav {

enum class Side { kUnchanged, kChanged, kDeleted };

// Where a synced event stands on the server.
struct ServerSide {
  Side side = Side::kUnchanged;
  std::string etag;
  DecodedItem item;
};

enum class Step {
  kNothing,         // in agreement (perhaps under a new ETag)
  kBringChange,     // the server's change into the list
  kDropFromList,    // the server's event became one the list cannot hold
  kDeleteInList,    // deleted on the server
  kSendChange,      // the list's change to the server
  kDeleteOnServer,  // deleted in the list
  kBothChanged,     // the same change on both sides, or a conflict
  kSendAgain,       // changed in the list, deleted on the server: the change wins
  kBringBack,       // deleted in the list, changed on the server: the change wins
  kForget,          // deleted on both sides
};

// The step for a synced event from where it stands on each side.
Step decide(Side local, const ServerSide& server);

// One event of the list that goes to the server as a new item.
struct Upload {
  std::size_t index;      // into the list
  std::string uid;        // the one to keep, when it had one
  bool conflict = false;  // the list's side of a change on both sides
};

struct SyncedPlan {
  SyncedEvent event;                // the state's entry (its base and ETag brought up to date)
  bool in_scope = true;             // false: a holiday the sync leaves as it is
  std::optional<std::size_t> local; // its record in the list
  Side local_side = Side::kDeleted;
  ServerSide server;
  Step step = Step::kNothing;
};

// A server item the last sync did not know.
struct NewItemPlan {
  enum Kind { kLeave, kPair, kAdd } kind = kAdd;
  ServerItem item;
  DecodedItem decoded;    // kLeave: with the reason
  bool copy = false;      // kLeave: a second copy of an event the list holds
  std::size_t pair = 0;   // kPair: the list's event (an index) it pairs with
};

// What finds a record by content (same_event) and by the pairing key
// (date and description) in one look, however long the list.
std::string content_key(const store::EventRecord& r);
std::string pairing_key(const store::EventRecord& r);

// The events the list will hold, for telling a server's copy of one.
class PlannedList {
 public:
  void add(const store::EventRecord& r);
  void replace(std::size_t index, const store::EventRecord& r);
  void drop(std::size_t index);
  bool holds(const store::EventRecord& r) const;

 private:
  std::vector<store::EventRecord> records_;
  std::vector<bool> present_;
  std::unordered_map<std::string, int> held_;  // present records by content key
};

// The list's events queued for upload, by pairing key, in queue order: a
// new server item pairs with the first of them.
class PairingQueue {
 public:
  PairingQueue() = default;
  PairingQueue(const std::vector<store::EventRecord>& list, const std::vector<Upload>& uploads);
  std::optional<std::size_t> first(const store::EventRecord& r) const;  // its index in the list
  void take(const store::EventRecord& r);  // the first is paired: the next one is first

 private:
  std::unordered_map<std::string, std::deque<std::size_t>> queued_;
};

struct DeleteLimit {
  long value = 50;
  bool percent = true;
};

// "N" or "N%". Empty or the reason.
platform::Result parse_delete_limit(const std::string& text, DeleteLimit& out);
std::string delete_limit_text(const DeleteLimit& limit);

struct SyncPlan {
  // Records of the list whose number changes before anything else: a copy
  // that carries another's number loses it (0), a record that lost its
  // number gets it back.
  std::vector<std::pair<std::size_t, std::uint16_t>> numbers;
  std::vector<SyncedPlan> synced;  // in the state's order
  std::vector<NewItemPlan> new_items;
  std::vector<Upload> uploads;
  std::vector<LeftAlone> others;         // the state's items left alone that stay so
  std::vector<std::string> look_again;   // left alone as copies whose twin is gone: fetched and taken
  std::vector<std::string> hrefs_taken;  // every href the calendar or the state names
  std::vector<std::uint16_t> ids_taken;  // every number the list or the state holds

  int synced_count = 0;         // synced events taking part
  int deletions_in_list = 0;    // of them, deleted from the list
  int deletions_on_server = 0;  // of them, deleted on the server
  // Every synced event is gone from the calendar and the list holds two
  // or more of them (this many).
  int emptied_calendar_held = 0;
};

// The whole plan. holidays: the holiday fill's events take part.
SyncPlan make_plan(const std::vector<store::EventRecord>& list, const SyncState& state, const ServerChanges& changes,
                   EventCodec& codec, bool holidays);

// What a new server item becomes: left alone (the list cannot hold it, a
// holiday, or a second copy of an event in contents), paired with the
// first of the queued uploads equal in date and description, or added.
NewItemPlan plan_new_item(const ServerItem& item, EventCodec& codec, bool holidays, const PairingQueue& uploads,
                          const PlannedList& contents);

// Empty, or why the plan deletes too many of the synced events on one side.
platform::Result deletion_guard(const SyncPlan& plan, const DeleteLimit& limit);

}  // namespace caldav
