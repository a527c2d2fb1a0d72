// velmor-cal sync: the list and one CalDAV calendar kept in step, both ways.
#include "cal/commands.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "cal/drive_list.h"
#include "cal/event_file.h"
#include "platform/files/dos_files.h"
#include "platform/printable_text.h"
#include "platform/std_streams.h"
#include "store/event_list.h"
#include "sync/sync_config.h"
#include "sync/sync_session.h"

namespace cal {
namespace {

constexpr int exit_failure = 1;

// Serves both modes, and an empty string means the option was not given. run_setup reads the
// address, user, password, certificate and create fields, run_sync the switches and max_delete;
// config is read by both.
struct SyncArgs {
  bool setup = false;
  bool dry_run = false;
  bool verbose = false;
  bool holidays = false;
  bool accept_deletions = false;
  std::string max_delete;
  std::string config;
  std::string url, user, password_command, ca_file;
  bool password_stdin = false;
  bool create = false;
};

// The name a calendar made by --setup shows in every client.
constexpr const char* kNewCalendarName = "VELMOR";

// Ends the command from any depth with exit code 1; wrong usage is thrown separately with its own
// code.
[[noreturn]] void fail(const std::string& why) { throw CalError(exit_failure, "sync: " + why); }

// Returns the present value without a question when input is no terminal, and also on an empty
// line or at the end of input, so an empty answer keeps a value and never clears it. The question
// goes to standard error, apart from the results on standard output.
std::string ask(const char* question, const std::string& now) {
  if (!platform::stdin_is_terminal()) return now;
  std::fprintf(stderr, "%s%s%s%s: ", question, now.empty() ? "" : " [", platform::printable_text(now).c_str(),
               now.empty() ? "" : "]");
  std::string answer;
  if (!std::getline(std::cin, answer)) return now;
  return answer.empty() ? now : answer;
}


// Yes unless the answer starts with n; no answer at all is a no.
bool ask_yes(const std::string& question) {
  std::fprintf(stderr, "%s [Y/n]: ", question.c_str());
  std::string answer;
  if (!std::getline(std::cin, answer)) return false;
  // Only the first character counts, and a bare Enter is a yes.
  return answer.empty() || (answer[0] != 'n' && answer[0] != 'N');
}

// 1 to count, asked until one is given; 0 when the input ends.
std::size_t ask_number(const std::string& question, std::size_t count) {
  for (;;) {
    std::fprintf(stderr, "%s (1-%zu): ", question.c_str(), count);
    std::string answer;
    if (!std::getline(std::cin, answer)) return 0;
    char* end = nullptr;
    unsigned long n = std::strtoul(answer.c_str(), &end, 10);
    // Refuses an empty line (nothing converted), "3x" (text left over) and 0. A "-1" wraps to a
    // huge number and fails the upper bound, as does a value too large for the type.
    if (end != answer.c_str() && *end == '\0' && n >= 1 && n <= count) return n;
  }
}

// Added to the failures in settle_calendar, all of which come before run_setup writes the file, so
// that the user knows any earlier settings still stand.
const char* const kNotWritten = "; the settings were not written";

// The URL the settings get: the one given when it leads to one calendar,
// else the one chosen of several, or one made on an account with none.
std::string settle_calendar(const SyncArgs& args, const caldav::SyncConfig& config) {
  caldav::SetupServer server;
  caldav::Discovery found;
  if (platform::Result explored = server.explore(config, found); !explored) fail(explored.reason() + kNotWritten);
  // The URL stays as the user gave it, even where it is the server's or the principal's and the
  // calendar was found through it.
  if (found.calendars.size() == 1) return config.url;
  if (found.calendars.empty()) {
    const std::string where = caldav::url_path(found.home_url);
    // --create settles it before any question is asked. Without it a terminal is needed, so a
    // script never makes a calendar unless told to.
    if (!args.create &&
        !(platform::stdin_is_terminal() && ask_yes("No calendar for events at " + platform::printable_text(where) +
                                ". Make one named " + kNewCalendarName + "?")))
      fail("no calendar for events at " + where + " (--create makes one named " + kNewCalendarName + ")" +
           kNotWritten);
    caldav::Collection made;
    if (platform::Result created = server.make_calendar(found.home_url, kNewCalendarName, made); !created)
      fail(created.reason() + kNotWritten);
    platform::print_message(stdout, std::string("Calendar ") + kNewCalendarName + " made: " + made.url);
    return made.url;
  }
  // A script cannot be asked to choose, so the run ends with the list of URLs to choose from.
  if (!platform::stdin_is_terminal())
    fail("several calendars: give one of these with --url" + std::string(kNotWritten) + ":" +
         caldav::calendar_lines(found.calendars));
  std::string menu = "Calendars on the account:";
  // calendar_lines is called for one calendar at a time, and its first three characters give way
  // to the line break, indent and number put here. A change to how those lines begin must change
  // the 3 too.
  for (std::size_t i = 0; i < found.calendars.size(); ++i)
    menu += "\n  " + std::to_string(i + 1) + ". " + caldav::calendar_lines({found.calendars[i]}).substr(3);
  platform::print_message(stderr, menu);
  const std::size_t n = ask_number("Calendar to sync", found.calendars.size());
  if (n == 0) fail("no calendar chosen" + std::string(kNotWritten));
  // The menu counts from 1; the 0 of an ended input has been dealt with above, so the index cannot
  // wrap.
  return found.calendars[n - 1].url;
}

// Gathers the settings, checks that they read back, checks them against the server, and writes the
// file last, so a failure at any earlier step leaves the old file as it was.
void run_setup(const SyncArgs& args) {
  const std::string path = args.config.empty() ? caldav::config_path() : args.config;
  caldav::SyncConfig config;
  // The settings there so far, if any, as the defaults of the questions: one
  // that can't be read is no reason to stop.
  (void)caldav::load_config(path, config);
  // The stored words are joined with single spaces to serve as the question's default; split_words
  // takes the answer apart again below.
  std::string command;
  for (const std::string& w : config.password_command) command += (command.empty() ? "" : " ") + w;
  config.url = args.url.empty() ? ask("Calendar URL (the calendar, your principal or the server)", config.url)
                                : args.url;
  config.user = args.user.empty() ? ask("User name", config.user) : args.user;
  if (!args.password_stdin)
    command = args.password_command.empty() ? ask("Command that prints the password (e.g. pass show dav)", command)
                                            : args.password_command;
  // There is no question for this one: a file named in the old settings stays unless the option
  // replaces it.
  if (!args.ca_file.empty()) config.ca_file = args.ca_file;
  if (args.password_stdin) {
    std::string password;
    // One line is read. With piped input ask has consumed nothing, so the password is the first
    // line of the pipe; at a terminal it follows the answers to the questions above.
    if (!std::getline(std::cin, password) || password.empty()) fail("no password on standard input");
    config.password = password;
    config.has_password = true;
    // Only one source of the password is kept: a password clears the command here, and a command
    // clears the password below. With neither given, what was loaded stays.
    config.password_command.clear();
  } else if (!command.empty()) {
    if (platform::Result why = caldav::split_words(command, config.password_command); !why)
      fail("password command: " + why.reason());
    config.has_password = false;
    config.password.clear();
  }
  // What the file would hold must read back as valid settings.
  caldav::SyncConfig check;
  // Only the verdict is used; the parsed copy is dropped.
  if (platform::Result why = caldav::parse_config(caldav::config_text(config), check); !why)
    fail("settings not written: " + why.reason());
  // The settings must lead to one calendar before they are written: a
  // sync that can't find one fails every time.
  config.url = settle_calendar(args, config);
  if (platform::Result why = caldav::write_config(path, config); !why) fail(why.reason());
  platform::print_message(stdout, "Settings written to " + path);
}

// Everything that can be wrong on the command line is settled before the list is opened and the
// session begins.
void run_sync(const SyncArgs& args, CalRun& run) {
  set_today_from_clock();
  caldav::SessionOptions options;
  options.config_path = args.config;
  options.program_path = platform::program_dos_path(run.argv0);
  options.dry_run = args.dry_run;
  options.holidays = args.holidays;
  options.accept_deletions = args.accept_deletions;
  // Without the option, max_delete in the session's options is left unset. A limit that can't be
  // parsed is wrong usage, not a failed sync, and so gets the other exit code.
  if (!args.max_delete.empty()) {
    caldav::DeleteLimit limit;
    if (platform::Result why = caldav::parse_delete_limit(args.max_delete, limit); !why)
      throw CalError(exit_usage, "sync: --max-delete: " + why.reason());
    options.max_delete = limit;
  }
  DriveList list(run.argv0);
  caldav::SessionReport report = caldav::run_session(options, list);
  // Printed before the status is looked at, so that a sync that fails still shows its notes and
  // the lines it got to.
  if (args.verbose) {
    for (const std::string& line : report.notes) platform::print_message(stdout, line);
    for (const std::string& line : report.outcome.lines) platform::print_message(stdout, line);
  }
  if (!report.status) fail(report.status.reason());
  if (args.dry_run) std::printf("dry run, nothing changed: %s\n", caldav::summary_line(report.outcome).c_str());
  else std::printf("%s\n", caldav::summary_line(report.outcome).c_str());
  std::fflush(stdout);
}

}  // namespace

// The parser writes into args after this function returns, so the callback holds a share of it.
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
  sync->add_flag("--create", args->create,
                 "With --setup: make a calendar named VELMOR when the account has none, without asking");
  sync->add_option("--ca-file", args->ca_file, "With --setup: the CA certificates the server's is checked with");
  sync->add_option("--config", args->config, "The settings file to use instead");
  sync->add_flag("-n,--dry-run", args->dry_run, "Print what would happen both ways; change nothing");
  sync->add_flag("-v,--verbose", args->verbose, "One line for each event brought in or sent");
  sync->add_flag("--holidays", args->holidays, "Send the holidays of the fill too");
  sync->add_flag("--accept-deletions", args->accept_deletions,
                 "Make the deletions this sync plans, however many (a calendar emptied, most events deleted)");
  // Kept as text because it may be a number or a percentage; run_sync parses it.
  sync->add_option("--max-delete", args->max_delete,
                   "Stop before writing anything when a sync would delete more than N or N% of the synced "
                   "events on one side (default: max_delete in the settings, else 50%)");
  // One mode per run: --setup writes the settings and no sync follows.
  sync->callback([args, &run] {
    if (args->setup) run_setup(*args);
    else run_sync(*args, run);
  });
}

}  // namespace cal
