// velmor-cal: the event list in shells and scripts, to and from other
// calendars and address books.
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "cal/commands.h"
#include "platform/fatal.h"

namespace {

void report_fatal(const char* message) {
  std::fprintf(stderr, "velmor-cal: %s\n", message);
  std::exit(cal::exit_write);
}

}  // namespace

int main(int argc, char** argv) {
  set_fatal_handler(report_fatal);
  CLI::App app{"velmor-cal: the VELMOR event list in shells, scripts and other calendars.",
               "velmor-cal"};
  app.set_version_flag("--version", "velmor-cal " VELMOR_VERSION);
  app.require_subcommand(1);
  app.footer("Exit codes: 0 done, 1 a failure to write or to sync, 2 bad usage or input that cannot be read,\n"
             "3 something is due (agenda --quiet).");
  cal::CalRun run;
  run.argv0 = argc > 0 ? argv[0] : nullptr;
  cal::add_agenda_command(app, run);
  cal::add_export_command(app, run);
  cal::add_import_command(app, run);
  cal::add_sync_command(app, run);
  // A word that is no command is named as such, not as an extra argument.
  const auto known = [&app](const char* word) {
    for (const CLI::App* sub : app.get_subcommands({}))
      if (sub->check_name(word)) return true;
    return false;
  };
  if (argc > 1 && argv[1][0] != '-' && !known(argv[1])) {
    std::fprintf(stderr, "velmor-cal: unknown command '%s' (agenda, export, import or sync)\n"
                 "Run 'velmor-cal --help' for more information.\n", argv[1]);
    return cal::exit_usage;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e);
    std::fprintf(stderr, "velmor-cal: %s\nRun 'velmor-cal --help' for more information.\n", e.what());
    return cal::exit_usage;
  } catch (const cal::CalError& e) {
    std::fprintf(stderr, "velmor-cal: %s\n", e.what());
    return e.code;
  }
  return run.exit_code;
}
