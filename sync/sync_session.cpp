#include "sync/sync_session.h"

#include "platform/files/dos_files.h"
#include "platform/files/file_replace.h"
#include "platform/files/host_files.h"
#include "store/data_file.h"
#include "store/event_identity.h"
#include "sync/dav_server.h"
#include "sync/http_client.h"
#include "sync/ical_codec.h"
#include "sync/sync_config.h"
#include "sync/sync_state.h"

namespace caldav {
namespace {

class Session {
 public:
  Session(const SessionOptions& options, ListAccess& list) : options_(options), list_(list) {}
  SessionReport run() {
    sync();
    return std::move(report_);
  }

 private:
  bool sync();
  bool fail(const std::string& why) {
    report_.error = why;
    return false;
  }
  bool prepare();
  bool missing_list() const;
  bool find_calendar(HttpClient& http);
  std::string stop_hint() const;

  const SessionOptions& options_;
  ListAccess& list_;
  SessionReport report_;
  std::string config_path_, state_path_;
  SyncConfig config_;
  SyncState state_;
};

// The settings, the list's folder and the state file's path.
bool Session::prepare() {
  config_path_ = options_.config_path.empty() ? config_path() : options_.config_path;
  if (std::string why = load_config(config_path_, config_); !why.empty()) return fail(why);
  if (options_.program_path.empty()) return fail("can't find the program's own path");
  build_paths(options_.program_path.c_str());
  if (!platform::is_directory(event_list.data_dir)) platform::make_directory(event_list.data_dir);
  state_path_ = state_path();
  if (state_path_.empty()) return fail("can't find the list's folder");
  return true;
}

// A list file that is gone (an emptied list is still an empty file) while
// its state names synced events would delete every one of them on the
// server: nothing is sent until the user says which side is right.
bool Session::missing_list() const {
  return !state_.events.empty() && !platform::file_exists(event_list.data_path);
}

bool Session::find_calendar(HttpClient& http) {
  if (state_.config_url == config_.url && !state_.collection_url.empty()) return true;
  Collection found;
  std::string error;
  if (!DavServer::discover(http, config_.url, found, error)) return fail(error);
  // Another calendar: nothing of the old state applies, and equal events
  // pair. The same one under another URL keeps it.
  if (!state_.collection_url.empty() && found.url != state_.collection_url) {
    report_.notes.push_back("another calendar: the list and it are paired afresh");
    state_ = SyncState{};
  }
  state_.config_url = config_.url;
  state_.collection_url = found.url;
  state_.sync_collection = found.sync_collection;
  return true;
}

// How to go on after a guard stopped the sync.
std::string Session::stop_hint() const {
  const SyncOutcome& o = report_.outcome;
  if (o.calendar_emptied)
    return ". If they were deleted on purpose, run velmor-cal sync --accept-deletions to delete them from the "
           "list too; to send the list to the calendar again, remove " + state_path_;
  if (o.too_many_deletions)
    return ". If they were deleted on purpose, run velmor-cal sync --accept-deletions once; to let a sync "
           "delete more, give --max-delete N or N% (or max_delete in " + config_path_ + ")";
  return {};
}

bool Session::sync() {
  if (!prepare()) return false;
  // One sync of a list at a time, from before its password and load to
  // after its state is stored: a second one would find the state newer
  // than its list.
  const std::string lock_path = std::string(event_list.data_dir) + "\\sync.lck";
  platform::FileLock lock(lock_path.c_str(), 0);
  if (!lock.locked()) return fail("another sync of this list is running");
  if (std::string why = resolve_password(config_); !why.empty()) return fail(why);
  std::vector<EventRecord> events = list_.load();
  if (std::string why = load_state(state_path_, state_); !why.empty()) return fail(why);
  const bool had_state = platform::host_file_exists(state_path_.c_str());
  const SyncState loaded = state_;
  if (missing_list()) {
    std::string list_file;
    if (!platform::host_path(event_list.data_path, list_file)) list_file = event_list.data_path;
    return fail("the list " + list_file + " is missing, but " + std::to_string(state_.events.size()) +
                " of its events are on the server: nothing was changed there. Put the list back, or, to take "
                "the calendar's events into a new list, remove " + state_path_);
  }
  HttpClient http(http_settings(config_));
  if (!find_calendar(http)) return false;
  report_.notes.push_back("calendar: " + state_.collection_url);

  DavServer server(http, {state_.collection_url, state_.sync_collection});
  // New items get their UIDs from the list's tag and their numbers, as the
  // export's. Only a list with events sends any (its folder is there); a
  // dry run makes no tag.
  std::string tag;
  if (const char* why = identity::list_tag(!options_.dry_run && !events.empty(), tag)) return fail(why);
  IcalCodec codec(tag);
  SyncOptions sync;
  sync.dry_run = options_.dry_run;
  sync.holidays = options_.holidays || config_.holidays;
  sync.accept_deletions = options_.accept_deletions;
  sync.max_delete = options_.max_delete.value_or(config_.max_delete);
  report_.outcome = run_sync(server, codec, events, state_, sync);
  if (!report_.outcome.error.empty()) return fail(report_.outcome.error + stop_hint());
  if (options_.dry_run) return true;
  // The list first, then the state: a state never names an event the
  // stored list has not got.
  if (report_.outcome.list_changed) list_.store(events);
  if (std::string why = save_state(state_path_, state_, had_state ? &loaded : nullptr); !why.empty()) return fail(why);
  return true;
}

}  // namespace

SessionReport run_session(const SessionOptions& options, ListAccess& list) {
  return Session(options, list).run();
}

std::string SetupServer::explore(const SyncConfig& settings, Discovery& out) {
  SyncConfig config = settings;
  if (std::string why = resolve_password(config); !why.empty()) return why;
  http_ = std::make_unique<HttpClient>(http_settings(config));
  std::string error;
  DavServer::explore(*http_, config.url, out, error);
  return error;
}

std::string SetupServer::make_calendar(const std::string& home_url, const std::string& name, Collection& out) {
  std::string error;
  if (http_) DavServer::make_calendar(*http_, home_url, name, out, error);
  else error = "making the calendar: no server found yet";
  return error;
}

}  // namespace caldav
