#pragma once
// The list of the program's drive, for a sync: loaded, and stored whole
// as the sync left it, through event_file.h's rules.
#include <vector>

#include "store/event_list.h"
#include "sync/sync_session.h"

namespace cal {

class DriveList : public caldav::ListAccess {
 public:
  explicit DriveList(const char* argv0) : argv0_(argv0) {}
  std::vector<store::EventRecord> load() override;
  void store(const std::vector<store::EventRecord>& events) override;

 private:
  const char* argv0_;
};

}  // namespace cal
