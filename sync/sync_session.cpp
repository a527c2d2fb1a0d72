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

using namespace store;

namespace caldav {
namespace {

class Session {
 public:
  Session(const SessionOptions& options, ListAccess& list) : options_(options), list_(list) {}
  SessionReport run() {
    report_.status = sync();
    return std::move(report_);
  }

 private:
  platform::Result sync();
  platform::Result prepare();
  bool missing_list() const;
  platform::Result find_calendar(HttpClient& http);
  std::string stop_hint() const;

  const SessionOptions& options_;
  ListAccess& list_;
  SessionReport report_;
  std::string config_path_, state_path_;
  SyncConfig config_;
  SyncState state_;
};

// The settings, the list's folder and the state file's path.
platform::Result Session::prepare() {
  config_path_ = options_.config_path.empty() ? config_path() : options_.config_path;
  if (platform::Result loaded = load_config(config_path_, config_); !loaded) return loaded;
  if (options_.program_path.empty()) return platform::fail("can't find the program's own path");
  build_paths(options_.program_path.c_str());
  // A folder that cannot be made fails the list's store, which says so.
  if (!platform::is_directory(event_list.data_dir)) (void)platform::make_directory(event_list.data_dir);
  state_path_ = state_path();
  if (state_path_.empty()) return platform::fail("can't find the list's folder");
  return {};
}

// A list file that is gone (an emptied list is still an empty file) while
// its state names synced events would delete every one of them on the
// server: nothing is sent until the user says which side is right.
bool Session::missing_list() const {
  return !state_.events.empty() && !platform::file_exists(event_list.data_path);
}

platform::Result Session::find_calendar(HttpClient& http) {
  if (state_.config_url == config_.url && !state_.collection_url.empty()) return {};
  Collection found;
  if (platform::Result discovered = DavServer::discover(http, config_.url, found); !discovered) return discovered;
  // Another calendar: nothing of the old state applies, and equal events
  // pair. The same one under another URL keeps it.
  if (!state_.collection_url.empty() && found.url != state_.collection_url) {
    report_.notes.push_back("another calendar: the list and it are paired afresh");
    state_ = SyncState{};
  }
  state_.config_url = config_.url;
  state_.collection_url = found.url;
  state_.sync_collection = found.sync_collection;
  return {};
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

platform::Result Session::sync() {
  if (platform::Result prepared = prepare(); !prepared) return prepared;
  // One sync of a list at a time, from before its password and load to
  // after its state is stored: a second one would find the state newer
  // than its list.
  const std::string lock_path = std::string(event_list.data_dir) + "\\sync.lck";
  platform::FileLock lock(lock_path.c_str(), 0);
  if (!lock.locked()) return platform::fail("another sync of this list is running");
  if (platform::Result password = resolve_password(config_); !password) return password;
  std::vector<EventRecord> events = list_.load();
  if (platform::Result loaded = load_state(state_path_, state_); !loaded) return loaded;
  const bool had_state = platform::host_file_exists(state_path_.c_str());
  const SyncState loaded = state_;
  if (missing_list()) {
    const platform::ResultOf<std::string> host = platform::host_path(event_list.data_path);
    const std::string list_file = host ? host.value() : std::string(event_list.data_path);
    return platform::fail("the list " + list_file + " is missing, but " + std::to_string(state_.events.size()) +
                " of its events are on the server: nothing was changed there. Put the list back, or, to take "
                "the calendar's events into a new list, remove " + state_path_);
  }
  HttpClient http(http_settings(config_));
  if (platform::Result found = find_calendar(http); !found) return found;
  report_.notes.push_back("calendar: " + state_.collection_url);

  DavServer server(http, {state_.collection_url, state_.sync_collection});
  // New items get their UIDs from the list's tag and their numbers, as the
  // export's. Only a list with events sends any (its folder is there); a
  // dry run makes no tag.
  const platform::ResultOf<std::string> tag = identity::list_tag(!options_.dry_run && !events.empty());
  if (!tag) return tag.status();
  IcalCodec codec(tag.value());
  SyncOptions sync;
  sync.dry_run = options_.dry_run;
  sync.holidays = options_.holidays || config_.holidays;
  sync.accept_deletions = options_.accept_deletions;
  sync.max_delete = options_.max_delete.value_or(config_.max_delete);
  report_.outcome = run_sync(server, codec, events, state_, sync);
  if (const platform::Result& synced = report_.outcome.status; !synced)
    return platform::fail(synced.reason() + stop_hint());
  if (options_.dry_run) return {};
  // The list first, then the state: a state never names an event the
  // stored list has not got.
  if (report_.outcome.list_changed) list_.store(events);
  return save_state(state_path_, state_, had_state ? &loaded : nullptr);
}

}  // namespace

SessionReport run_session(const SessionOptions& options, ListAccess& list) {
  return Session(options, list).run();
}

platform::Result SetupServer::explore(const SyncConfig& settings, Discovery& out) {
  SyncConfig config = settings;
  if (platform::Result password = resolve_password(config); !password) return password;
  http_ = std::make_unique<HttpClient>(http_settings(config));
  return DavServer::explore(*http_, config.url, out);
}

platform::Result SetupServer::make_calendar(const std::string& home_url, const std::string& name,
                                            Collection& out) {
  if (!http_) return platform::fail("making the calendar: no server found yet");
  return DavServer::make_calendar(*http_, home_url, name, out);
}

}  // namespace caldav
