/*
 * Registers commands that only look up and start another program. The callback finds the helper,
 * then hands it run.argv unchanged, command word included, so that the helper's own parser meets
 * the same line. Staying in this process means failure: the callback then ends in a CalError with
 * exit code 1.
 */
#include "cal/helper_commands.h"

#include "platform/helper_program.h"

#ifndef VELMOR_HELPER_DIR
#define VELMOR_HELPER_DIR "../libexec/velmor"
#endif

namespace cal {
namespace {

// The descriptions are the helpers' own (a test compares the two helps).
void add_helper(CLI::App& app, CalRun& run, const char* command, const char* description, const char* helper) {
  CLI::App* cmd = app.add_subcommand(command, description);
  cmd->prefix_command();  // every word after the command is the helper's
  cmd->set_help_flag();   // --help too
  // helper and command are kept as bare pointers until the parse, so they must outlive this call;
  // the callers pass string literals.
  cmd->callback([&run, helper, command] {
    const std::string path = platform::find_helper(helper, VELMOR_HELPER_DIR);
    if (path.empty()) {
      const std::string folder = platform::program_folder();
      throw CalError(exit_write, std::string(command) + ": can't find the program " + helper + " (in " + folder +
                                     "/" VELMOR_HELPER_DIR " or " + folder + ")");
    }
    // Control comes back only when the start failed, and why then holds the reason.
    const std::string why = platform::exec_helper(path, run.argv);
    throw CalError(exit_write, std::string(command) + ": can't run " + path + ": " + why);
  });
}

}  // namespace

void add_export_helper(CLI::App& app, CalRun& run) {
  add_helper(app, run, "export", "Write the list as an iCalendar (.ics) file", "velmor-cal-files");
}

void add_import_helper(CLI::App& app, CalRun& run) {
  add_helper(app, run, "import", "Add the events of iCalendar (.ics) and vCard (.vcf) files to the list",
             "velmor-cal-files");
}

void add_sync_helper(CLI::App& app, CalRun& run) {
  add_helper(app, run, "sync", "Keep the list and a CalDAV calendar in step, both ways.", "velmor-cal-sync");
}

}  // namespace cal
