#pragma once
// What the last sync left behind, beside the list: for each synced event
// the number it carries in its record's reserved field (its rules are
// store/event_identity.h's), its UID, where it lives on the server, the
// ETag it had and the record as last synced (the common ancestor of a
// three-way decision); the server items the list cannot hold; the
// collection and its change token. Never a password.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/result.h"
#include "store/event_list.h"

namespace caldav {

struct SyncedEvent {
  std::uint16_t id = 0;  // in the record's reserved field; 0: never synced
  std::string uid;
  std::string href;
  std::string etag;
  store::EventRecord base{};    // as last synced
  bool yearly = false;   // the server's item repeats every year
  // Written by the sync after the token was taken: a change list from that
  // token may leave its deletion out (the item was not there at the token).
  bool after_token = false;
};

struct LeftAlone {
  std::string href;
  std::string etag;
  std::string reason;
  std::string summary;  // UTF-8, for -v
  bool event = true;    // false: a task or a note, not counted as an event
  // A second copy of an event the list held: taken in once the list holds
  // no event of this content.
  bool copy = false;
  store::EventRecord record{};
};

struct SyncState {
  std::string config_url;      // the url setting this state belongs to
  std::string collection_url;  // what it led to
  bool sync_collection = false;
  std::string token;
  std::vector<SyncedEvent> events;
  std::vector<LeftAlone> others;
};

std::string state_text(const SyncState& state);
// Empty or the reason.
platform::Result parse_state(const std::string& text, SyncState& out);

// The host path of the state file: sync-state.json beside the list.
std::string state_path();
// Whether the two would be stored as the same text.
bool same_state(const SyncState& a, const SyncState& b);

// A missing file is an empty state. Empty or the reason.
platform::Result load_state(const std::string& path, SyncState& out);
platform::Result save_state(const std::string& path, const SyncState& state);
// Written only when it differs from the state loaded (stored: null when
// there was no file): a sync that changed nothing rewrites no state file.
platform::Result save_state(const std::string& path, const SyncState& state, const SyncState* stored);

}  // namespace caldav
