/*
 * Builds the command line from the functions it is handed, checks the first word itself, then lets
 * CLI11 parse. The commands run as callbacks inside that parse and throw CalError to fail; one
 * that succeeds leaves its exit code in the shared CalRun. Usage errors are reworded by
 * usage_message before they are reported, and they end with exit code 2 whatever code CLI11 gives
 * them.
 */
#include "cal/cal_program.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/fatal.h"
#include "platform/printable_text.h"

namespace cal {
namespace {

// Every message may quote outside text: a server's, a file's, its name.
void report(const std::string& message) { platform::print_message(stderr, "velmor-cal: " + message); }

void report_fatal(const char* message) {
  report(message);
  // Ends the process without unwinding, so the catch blocks of run_cal_program do not see a fatal
  // error.
  std::exit(exit_write);
}

// CLI11's own words name its parts ("A subcommand", "argument"): these say
// it as a user would.
std::string usage_message(const CLI::App& app, const CLI::ParseError& e, const std::string& commands) {
  if (dynamic_cast<const CLI::ExtrasError*>(&e)) {
    // With true the words left over inside a command count too: "agenda --foo" gives "unknown
    // option '--foo' for agenda".
    const std::vector<std::string> extra = app.remaining(true);
    const std::vector<CLI::App*> used = app.get_subcommands();
    const std::string in = used.empty() ? "" : " for " + used.front()->get_name();
    if (!extra.empty())
      return (extra.front()[0] == '-' ? "unknown option '" : "unexpected word '") + extra.front() + "'" + in;
  }
  const std::string what = e.what();
  // The option's name is what stands before the colon: "--days: ... missing" becomes "--days needs
  // a value".
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&e) && what.ends_with(" missing"))
    return what.substr(0, what.find(':')) + " needs a value";
  // With a command already named, something else is missing, and CLI11's own text says what.
  if (dynamic_cast<const CLI::RequiredError*>(&e) && app.get_subcommands().empty())
    return "a command is needed (" + commands + ")";
  return what;
}

}  // namespace

int run_cal_program(int argc, char** argv, std::initializer_list<AddCommand> commands) {
  set_fatal_handler(report_fatal);
  CLI::App app{"velmor-cal: the VELMOR event list in shells, scripts and other calendars.", "velmor-cal"};
  app.set_version_flag("--version", "velmor-cal " VELMOR_VERSION);
  app.require_subcommand(1);
  app.footer("Exit codes: 0 done, 1 a failure to write or to sync, 2 bad usage or input that cannot be read,\n"
             "3 something is due (agenda --quiet).");
  CalRun run;
  run.argv0 = argc > 0 ? argv[0] : nullptr;
  run.argv = argv;
  for (AddCommand add : commands) add(app, run);
  // A word that is no command is named as such, not as an extra argument.
  std::string names;
  // No argument, or an option first, is left to CLI11; this also keeps the loop below from reading
  // argv[1] when there is none.
  bool known = argc < 2 || argv[1][0] == '-';
  for (const CLI::App* sub : app.get_subcommands({})) {
    names += (names.empty() ? "" : ", ") + sub->get_name();
    known = known || sub->check_name(argv[1]);
  }
  if (!known) {
    report("unknown command '" + std::string(argv[1]) + "' (" + names +
           ")\nRun 'velmor-cal --help' for more information.");
    return exit_usage;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help and --version arrive as exceptions with code 0, and exit prints their text.
    if (e.get_exit_code() == 0) return app.exit(e);
    report(usage_message(app, e, names) + "\nRun 'velmor-cal --help' for more information.");
    return exit_usage;
  } catch (const CalError& e) {
    report(e.what());
    return e.code;
  }
  return run.exit_code;
}

}  // namespace cal
