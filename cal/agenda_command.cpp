// velmor-cal agenda: what is due, for a shell, a status bar or a mail.
#include <algorithm>
#include <memory>
#include <string>

#include "cal/commands.h"
#include "cal/count_option.h"
#include "cal/event_file.h"
#include "calendar/day_number.h"
#include "calendar/settings.h"
#include "interop/agenda.h"
#include "platform/files/whole_files.h"

using namespace calendar;
using namespace store;

namespace cal {
namespace {

// Filled in by the option parser and read by run_agenda. The day count and date stay text, so an
// empty string means the option was not given and run_agenda can reject bad values itself.
struct AgendaOptions {
  std::string days;
  std::string from;
  bool json = false;
  bool quiet = false;
};

// YYYY-MM-DD within 1970-2069, the only form a script should have to write.
DayNumber parse_iso_day(const std::string& text) {
  int y = 0, m = 0, d = 0;
  char end = 0;
  // The trailing %c must find nothing: "2030-1-005" scans as four fields and fails. The dash
  // positions catch what the scan lets through, such as " 2030-1-15", whose leading blank it
  // skips.
  if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &end) != 3 ||
      text[4] != '-' || text[7] != '-')
    return 0;
  if (y < first_valid_year || y > last_valid_year) return 0;
  return date_to_day(static_cast<std::int16_t>(d), static_cast<std::int16_t>(m),
                     static_cast<std::int16_t>(y));
}

constexpr int kMostDays = 36525;  // a century

// A whole number of days, 0 to a century; -1 when none is given.
int parse_days(const std::string& text) {
  // -1 keeps a missing --days distinct from an explicit --days 0.
  return text.empty() ? -1 : parse_count(text, "--days", "days", 0, kMostDays);
}

// Both options are checked before the list is loaded, so a bad value ends the run with a CalError
// before any event is read.
void run_agenda(const AgendaOptions& options, CalRun& run) {
  const int days = parse_days(options.days);
  // Must come before today_day is read on the next line.
  set_today_from_clock();
  DayNumber day = today_day;
  if (!options.from.empty()) {
    day = parse_iso_day(options.from);
    if (day == 0)
      throw CalError(exit_usage, "--from: not a date of 1970-2069 as YYYY-MM-DD: " + options.from);
  }
  load_list(run.argv0);
  const auto entries = interop::agenda_entries(event_list.snapshot(), days, day);
  if (options.quiet) {
    // What is due today, as documented: --days widens the listing only.
    const bool due = std::any_of(entries.begin(), entries.end(), [](const auto& e) { return e.due; });
    // With no entries any_of is false, so an empty agenda exits with 0.
    run.exit_code = due ? exit_due : 0;
    return;
  }
  const std::string text =
      options.json ? interop::agenda_json(entries) : interop::agenda_text(entries);
  if (const platform::Result written = platform::write_standard_output(text); !written)
    throw CalError(exit_write, "can't write the agenda: " + written.reason());
}

}  // namespace

void add_agenda_command(CLI::App& app, CalRun& run) {
  // Shared because the callback runs during parsing, after this function has returned: the
  // lambda's copy keeps alive the fields the options are bound to. run is captured by reference
  // and must outlive the parse.
  auto options = std::make_shared<AgendaOptions>();
  CLI::App* cmd = app.add_subcommand(
      "agenda", "What is due today (as the login reminder shows it) and what comes within days");
  cmd->add_option("--days", options->days, "Also the events of the next N days (0 to 36525)")
      ->type_name("N");
  cmd->add_option("--from", options->from, "The agenda as on this day instead of today")
      ->type_name("YYYY-MM-DD");
  CLI::Option* json = cmd->add_flag("--json", options->json, "One JSON array, for scripts");
  cmd->add_flag("-q,--quiet", options->quiet,
                "Print nothing; exit 3 when something is due, 0 when nothing is")
      ->excludes(json);
  cmd->callback([options, &run] { run_agenda(*options, run); });
}

}  // namespace cal
