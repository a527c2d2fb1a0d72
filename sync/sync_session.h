#pragma once
// One run of velmor-cal sync, from its settings to the stored list and
// state: the list's folder found from the program's path, the sync's lock
// taken before the password is asked (a password command that hangs holds
// back the runs a timer starts after it, rather than letting them pile
// up), the list loaded and its state read, the calendar found, the sync
// made, then the list stored first and the state after it. How the list
// is read and stored is the caller's.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "store/event_list.h"
#include "sync/dav_server.h"
#include "sync/http_client.h"
#include "sync/sync_config.h"
#include "sync/sync_plan.h"
#include "sync/sync_run.h"

namespace caldav {

class ListAccess {
 public:
  virtual ~ListAccess() = default;
  // The list of the folder the session set up; may throw.
  virtual std::vector<store::EventRecord> load() = 0;
  // The list as the sync left it (in any order); may throw.
  virtual void store(const std::vector<store::EventRecord>& events) = 0;
};

struct SessionOptions {
  std::string config_path;   // empty: config_path()
  std::string program_path;  // the program's DOS path: its drive holds the list
  bool dry_run = false;
  bool holidays = false;
  bool accept_deletions = false;
  std::optional<DeleteLimit> max_delete;  // over the settings' max_delete
};

struct SessionReport {
  std::vector<std::string> notes;  // for -v, before the outcome's lines
  SyncOutcome outcome;
  platform::Result status;  // success when the sync is done (and stored, unless a dry run)
};

SessionReport run_session(const SessionOptions& options, ListAccess& list);

// --setup: the calendars the settings lead to, and one made where there is
// none, over one connection to the server with the password asked once.
class SetupServer {
 public:
  // Fails with the password command's or the server's reason.
  platform::Result explore(const SyncConfig& config, Discovery& out);
  // After explore: a calendar with this name in the home it found.
  platform::Result make_calendar(const std::string& home_url, const std::string& name, Collection& out);

 private:
  std::unique_ptr<HttpClient> http_;
};

}  // namespace caldav
