// velmor-cal export: the list as an iCalendar file for any calendar app.
#include <memory>
#include <string>

#include "cal/commands.h"
#include "cal/event_file.h"
#include "interop/host_io.h"
#include "interop/ical_file.h"
#include "platform/printable_text.h"

namespace cal {

void add_export_command(CLI::App& app, CalRun& run) {
  auto file = std::make_shared<std::string>("-");
  CLI::App* cmd = app.add_subcommand("export", "Write the list as an iCalendar (.ics) file");
  cmd->add_option("file", *file, "The file to write, - for standard output (the default)")
      ->type_name("FILE|-");
  cmd->callback([file, &run] {
    set_today_from_clock();
    load_list(run.argv0);
    // One event at a time into the file: a large list takes no more memory
    // than a small one beside the list itself.
    interop::FileWriter out;
    std::string error;
    const bool written =
        out.open(*file, error) &&
        interop::write_icalendar(list_events(), [&](std::string_view text) { return out.write(text, error); }) &&
        out.commit(error);
    if (!written) throw CalError(exit_write, "can't write " + platform::printable_text(*file) + ": " + error);
  });
}

}  // namespace cal
