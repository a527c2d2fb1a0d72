// velmor-cal sync: the list and one CalDAV calendar kept in step, both ways.
#include "cal/commands.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <memory>

#include "cal/event_file.h"
#include "platform/dos_files.h"
#include "platform/file_replace.h"
#include "store/data_file.h"
#include "store/event_list.h"
#include "sync/dav_server.h"
#include "sync/http_client.h"
#include "sync/ical_codec.h"
#include "sync/sync_config.h"
#include "sync/sync_run.h"
#include "sync/sync_state.h"

namespace cal {
namespace {

constexpr int exit_failure = 1;

struct SyncArgs {
  bool setup = false;
  bool dry_run = false;
  bool verbose = false;
  bool holidays = false;
  bool accept_deletions = false;
  std::string config;
  std::string url, user, password_command, ca_file;
  bool password_stdin = false;
};

[[noreturn]] void fail(const std::string& why) { throw CalError(exit_failure, "sync: " + why); }

std::string ask(const char* question, const std::string& now) {
  if (!::isatty(STDIN_FILENO)) return now;
  std::fprintf(stderr, "%s%s%s%s: ", question, now.empty() ? "" : " [", now.c_str(), now.empty() ? "" : "]");
  std::string answer;
  if (!std::getline(std::cin, answer)) return now;
  return answer.empty() ? now : answer;
}

void run_setup(const SyncArgs& args) {
  const std::string path = args.config.empty() ? caldav::config_path() : args.config;
  caldav::SyncConfig config;
  caldav::load_config(path, config);  // the settings there so far, if any
  std::string command;
  for (const std::string& w : config.password_command) command += (command.empty() ? "" : " ") + w;
  config.url = args.url.empty() ? ask("Calendar URL (the calendar, your principal or the server)", config.url)
                                : args.url;
  config.user = args.user.empty() ? ask("User name", config.user) : args.user;
  if (!args.password_stdin)
    command = args.password_command.empty() ? ask("Command that prints the password (e.g. pass show dav)", command)
                                            : args.password_command;
  if (!args.ca_file.empty()) config.ca_file = args.ca_file;
  if (args.password_stdin) {
    std::string password;
    if (!std::getline(std::cin, password) || password.empty()) fail("no password on standard input");
    config.password = password;
    config.has_password = true;
    config.password_command.clear();
  } else if (!command.empty()) {
    if (std::string why = caldav::split_words(command, config.password_command); !why.empty())
      fail("password command: " + why);
    config.has_password = false;
    config.password.clear();
  }
  // What the file would hold must read back as valid settings.
  caldav::SyncConfig check;
  if (std::string why = caldav::parse_config(caldav::config_text(config), check); !why.empty())
    fail("settings not written: " + why);
  if (std::string why = caldav::write_config(path, config); !why.empty()) fail(why);
  std::printf("Settings written to %s\n", path.c_str());
}

void file_list(const std::vector<EventRecord>& events) {
  empty_event_list();
  for (const EventRecord& e : events) insert_event(e);
  data_changed = 1;
}

void run_sync(const SyncArgs& args, CalRun& run) {
  const std::string path = args.config.empty() ? caldav::config_path() : args.config;
  caldav::SyncConfig config;
  if (std::string why = caldav::load_config(path, config); !why.empty()) fail(why);
  if (std::string why = caldav::resolve_password(config); !why.empty()) fail(why);
  set_today_from_clock();

  // One sync of a list at a time, from before its load to after its state
  // is stored: a second one would find the state newer than its list.
  const std::string program = platform::program_dos_path(run.argv0);
  if (program.empty()) fail("can't find the program's own path");
  build_paths(program.c_str());
  if (!platform::is_directory(data_dir)) platform::make_directory(data_dir);
  const std::string lock_path = std::string(data_dir) + "\\sync.lck";
  platform::FileLock lock(lock_path.c_str(), 0);
  if (!lock.locked()) fail("another sync of this list is running");
  load_list(run.argv0);

  const std::string state_file = caldav::state_path();
  if (state_file.empty()) fail("can't find the list's folder");
  caldav::SyncState state;
  if (std::string why = caldav::load_state(state_file, state); !why.empty()) fail(why);
  // A list file that is gone (an emptied list is still an empty file) while
  // its state names synced events would delete every one of them on the
  // server: nothing is sent until the user says which side is right.
  if (!state.events.empty() && !platform::file_exists(data_path)) {
    std::string list_file;
    if (!platform::host_path(data_path, list_file)) list_file = data_path;
    fail("the list " + list_file + " is missing, but " + std::to_string(state.events.size()) +
         " of its events are on the server: nothing was changed there. Put the list back, or, to take "
         "the calendar's events into a new list, remove " + state_file);
  }
  caldav::HttpClient http(caldav::http_settings(config));
  if (state.config_url != config.url || state.collection_url.empty()) {
    caldav::Collection found;
    std::string error;
    if (!caldav::DavServer::discover(http, config.url, found, error)) fail(error);
    // Another calendar: nothing of the old state applies, and equal events
    // pair. The same one under another URL keeps it.
    if (!state.collection_url.empty() && found.url != state.collection_url) {
      if (args.verbose) std::printf("another calendar: the list and it are paired afresh\n");
      state = caldav::SyncState{};
    }
    state.config_url = config.url;
    state.collection_url = found.url;
    state.sync_collection = found.sync_collection;
  }
  if (args.verbose) std::printf("calendar: %s\n", state.collection_url.c_str());
  caldav::DavServer server(http, {state.collection_url, state.sync_collection});
  caldav::IcalCodec codec;
  caldav::SyncOptions options;
  options.dry_run = args.dry_run;
  options.holidays = args.holidays || config.holidays;
  options.accept_deletions = args.accept_deletions;
  std::vector<EventRecord> events = list_events();
  caldav::SyncOutcome outcome = caldav::run_sync(server, codec, events, state, options);
  if (args.verbose)
    for (const std::string& line : outcome.lines) std::printf("%s\n", line.c_str());
  if (outcome.calendar_emptied)
    fail(outcome.error + ". If they were deleted on purpose, run velmor-cal sync --accept-deletions to delete "
         "them from the list too; to send the list to the calendar again, remove " + state_file);
  if (!outcome.error.empty()) fail(outcome.error);
  if (args.dry_run) {
    std::printf("dry run, nothing changed: %s\n", caldav::summary_line(outcome).c_str());
    return;
  }
  // The list first, then the state: a state never names an event the
  // stored list has not got.
  if (outcome.list_changed) {
    file_list(events);
    store_list_keeping_stamp();
  }
  if (std::string why = caldav::save_state(state_file, state); !why.empty()) fail(why);
  std::printf("%s\n", caldav::summary_line(outcome).c_str());
  std::fflush(stdout);
}

}  // namespace

void add_sync_command(CLI::App& app, CalRun& run) {
  auto args = std::make_shared<SyncArgs>();
  CLI::App* sync = app.add_subcommand(
      "sync", "Keep the list and a CalDAV calendar in step, both ways.");
  sync->footer(
      "Settings: $XDG_CONFIG_HOME/velmor/sync.conf (~/.config/velmor/sync.conf), made by --setup.\n"
      "Prints one line: N in, N out, N conflicts kept, N server events left as they are.\n"
      "Exit codes: 0 done, 1 the sync failed (the reason on standard error), 2 bad usage.");
  sync->add_flag("--setup", args->setup, "Write the settings (asks for what the options below leave out)");
  sync->add_option("--url", args->url, "With --setup: the calendar, your principal or the server's URL");
  sync->add_option("--user", args->user, "With --setup: the user name");
  sync->add_option("--password-command", args->password_command,
                   "With --setup: a command that prints the password (run without a shell)");
  sync->add_flag("--password-stdin", args->password_stdin,
                 "With --setup: read the password from standard input into the private settings file");
  sync->add_option("--ca-file", args->ca_file, "With --setup: the CA certificates the server's is checked with");
  sync->add_option("--config", args->config, "The settings file to use instead");
  sync->add_flag("-n,--dry-run", args->dry_run, "Print what would happen both ways; change nothing");
  sync->add_flag("-v,--verbose", args->verbose, "One line for each event brought in or sent");
  sync->add_flag("--holidays", args->holidays, "Send the holidays of the fill too");
  sync->add_flag("--accept-deletions", args->accept_deletions,
                 "Delete the list's events though every synced one is gone from the calendar at once");
  sync->callback([args, &run] {
    if (args->setup) run_setup(*args);
    else run_sync(*args, run);
  });
}

}  // namespace cal
