// velmor-cal export: the list as an iCalendar file for any calendar app.
#include <memory>
#include <string>

#include "cal/commands.h"
#include "cal/event_file.h"
#include "cal/list_uids.h"
#include "interop/ical_event.h"
#include "interop/ical_file.h"
#include "platform/printable_text.h"

using namespace store;

namespace cal {
namespace {

// Rounds of numbering and storing: a store merges what another copy stored
// meanwhile, which may bring events without a number.
constexpr int kNumberingRounds = 3;

// Every event but a holiday goes out numbered, and the numbers are stored
// before the file is written: the next export gives the same UIDs, whatever
// is edited meanwhile. Past 65,535 numbers the other events go out under
// UIDs from their content, as before there were numbers.
void number_and_store(const ListUids& uids) {
  for (int round = 0; round < kNumberingRounds; ++round) {
    bool changed = false;
    identity::number_list_events(uids.synced(), changed);
    if (!changed) return;
    store_list_keeping_stamp();
  }
}

}  // namespace

void add_export_command(CLI::App& app, CalRun& run) {
  auto file = std::make_shared<std::string>("-");
  CLI::App* cmd = app.add_subcommand("export", "Write the list as an iCalendar (.ics) file");
  cmd->add_option("file", *file, "The file to write, - for standard output (the default)")
      ->type_name("FILE|-");
  cmd->callback([file, &run] {
    set_today_from_clock();
    load_list(run.argv0);
    ListUids uids = ListUids::for_export();
    number_and_store(uids);
    const std::vector<EventRecord> events = event_list.snapshot();
    if (!events.empty()) uids.make_tag();
    std::vector<std::string> ids;
    ids.reserve(events.size());
    for (const EventRecord& e : events) ids.push_back(uids.uid_of(e));
    interop::make_unique(ids);
    // One event at a time into the file: a large list takes no more memory
    // than a small one beside the list itself.
    const platform::Result written = interop::write_icalendar_file(*file, events, ids);
    if (!written)
      throw CalError(exit_write, "can't write " + platform::printable_text(*file) + ": " + written.reason());
  });
}

}  // namespace cal
