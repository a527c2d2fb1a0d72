#pragma once
// The UIDs the list's events go out with in an export, which an import of
// that file knows them by again: a synced event's is its UID on the server
// (sync-state.json beside the list), so that an app that has it from the
// server and imports the export sees one event; every other numbered
// event's is made from its number and the list's tag; a holiday's from its
// name (interop's event_uid).
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "store/event_identity.h"
#include "store/event_list.h"
#include "sync/sync_state.h"

namespace cal {

class ListUids {
 public:
  // For an export, after load_list: CalError on a tag or a sync state that
  // cannot be read (the export would not know which numbers are taken).
  static ListUids for_export();
  // The tag made when there is none yet, once the list is stored (its
  // folder is there then); CalError when it cannot be.
  void make_tag();
  // For an import: what can be read; nothing is made.
  static ListUids for_import();

  // The synced events, for the numbering: a holiday's records are left to
  // the sync.
  const std::vector<store::identity::Synced>& synced() const { return synced_; }
  std::string uid_of(const store::EventRecord& event) const;

  // Moved, never copied: it points into its own state.
  ListUids(ListUids&&) = default;
  ListUids(const ListUids&) = delete;

 private:
  ListUids() = default;
  void take_state();

  std::string tag_;
  caldav::SyncState state_;
  std::unordered_map<std::uint16_t, const caldav::SyncedEvent*> by_number_;
  std::vector<store::identity::Synced> synced_;
};

}  // namespace cal
