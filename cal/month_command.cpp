// velmor-cal month: months as cal draws them, the days that hold events
// marked, and the month's events under each.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "cal/commands.h"
#include "cal/count_option.h"
#include "cal/event_file.h"
#include "calendar/day_number.h"
#include "calendar/holiday_rules.h"
#include "calendar/month_grid.h"
#include "calendar/settings.h"
#include "interop/agenda.h"
#include "platform/std_streams.h"
#include "store/due_rules.h"
#include "platform/files/whole_files.h"

using namespace calendar;
using namespace store;

namespace cal {
namespace {

// As they stand, the defaults show the current month alone, in weeks from Sunday, as text.
struct MonthOptions {
  std::string first;  // YYYY-MM; empty: this month
  int months = 1;
  bool monday = false;
  bool json = false;
};

struct Month {
  int year, month;
};

// What both outputs are made from. The set holds a day once however many events fall on it, and
// hands the days to the JSON in ascending order.
struct MonthEvents {
  Month month;
  std::vector<interop::AgendaEntry> entries;
  std::set<int> days;  // the days that hold one
  int today = 0;       // today's day, 0 when today lies in another month
};

// The trailing %c must find nothing: "2031-07" converts two fields and passes, while "2031-7x" has
// the right length but converts three and is refused.
Month parse_month(const std::string& text) {
  int y = 0, m = 0;
  char end = 0;
  if (text.size() != 7 || text[4] != '-' || std::sscanf(text.c_str(), "%4d-%2d%c", &y, &m, &end) != 2 ||
      m < 1 || m > 12 || y < first_valid_year || y > last_valid_year)
    throw CalError(exit_usage, "not a month of 1970-2069 as YYYY-MM: " + text);
  return {y, m};
}

std::vector<MonthEvents> months_of(const MonthOptions& options) {
  Month month = {today_date.year, today_date.month};
  if (!options.first.empty()) month = parse_month(options.first);
  // Months are counted as year * 12 + month - 1, so a span can cross years by plain addition. From
  // December 2069, one month ends at 24839, which is still 2069; two end at 24840, which divides
  // to 2070 and is refused.
  const int last = month.year * 12 + month.month - 1 + options.months - 1;
  if (last / 12 > last_valid_year)
    throw CalError(exit_usage, "--months: the last month would lie past December 2069");
  std::vector<MonthEvents> out;
  for (int i = 0; i < options.months; ++i) {
    // November 2030 with i = 2 gives 24372, which splits back into 2031 and 0 + 1, January.
    const int index = month.year * 12 + month.month - 1 + i;
    out.push_back({{index / 12, index % 12 + 1}, {}, {}, 0});
  }
  // The list is in date order: one walk fills every month.
  const std::vector<EventRecord> events = event_list.snapshot();
  for (MonthEvents& m : out) {
    const auto y = static_cast<std::int16_t>(m.month.year), mo = static_cast<std::int16_t>(m.month.month);
    const DayNumber first = date_to_day(1, mo, y);
    // The first day after the month, so the bounds are half-open and an event on the last day
    // still counts.
    const DayNumber end = first + days_in_month(m.month.year, m.month.month);
    if (today_day >= first && today_day < end) m.today = today_day - first + 1;
    // Each month tests the whole snapshot against its own bounds, so the list's order decides only
    // the order of the entries.
    for (const EventRecord& e : events) {
      if (e.remind_date < first || e.remind_date >= end) continue;
      // The distance is negative for an event whose date has passed.
      m.entries.push_back({e, e.remind_date - today_day, is_due(e), is_holiday(e.description)});
      m.days.insert(e.remind_date - first + 1);
    }
  }
  return out;
}

// On a terminal the days that hold events are bold and today is shown
// reversed, as cal shows it; elsewhere a '*' follows each day that holds
// events.
std::string month_text(const MonthEvents& m, bool monday, bool terminal) {
  // Each branch adds exactly one visible column after the drawn day, a star or a space, since the
  // escape codes take up none; the columns stay aligned. A today of 0 matches no day of the month.
  const DayCell cell = [&](int day, const std::string& drawn) -> std::string {
    const bool events = m.days.count(day) > 0, today = day == m.today;
    if (!terminal) return drawn + (events ? "*" : " ");
    if (!events && !today) return drawn + " ";
    const char* style = events && today ? "\x1b[1;7m" : events ? "\x1b[1m" : "\x1b[7m";
    return style + drawn + "\x1b[0m ";
  };
  const std::vector<std::string> grid = month_grid(m.month.year, m.month.month, monday, cell);
  std::string text;
  for (const std::string& line : grid) text += line + "\n";
  // A month of six weeks fills the grid's last row: the events under it
  // would start right below its last days.
  if (!m.entries.empty() && grid.back().find_first_not_of(' ') != std::string::npos) text += "\n";
  return text + interop::agenda_text(m.entries);
}

nlohmann::ordered_json month_json(const MonthEvents& m, bool monday) {
  // "2069-12" and its closing null fill the eight bytes exactly; the year must keep to four
  // digits.
  char name[8];
  std::snprintf(name, sizeof name, "%04d-%02d", m.month.year, m.month.month);
  const DayNumber first = date_to_day(1, static_cast<std::int16_t>(m.month.month),
                                      static_cast<std::int16_t>(m.month.year));
  // The number of empty cells before the 1st. With Sunday as 0, adding 6 modulo 7 turns Sunday
  // into 6 and Monday into 0 for weeks from Monday.
  const int offset = (weekday_of(first) + (monday ? 6 : 0)) % 7;
  const int days = days_in_month(m.month.year, m.month.month);
  nlohmann::ordered_json weeks = nlohmann::ordered_json::array();
  // A row is begun only while its first cell is still inside the month: 31 days with an offset of
  // 6 take six rows, 28 days with an offset of 0 take four.
  for (int row = 0; row * 7 - offset < days; ++row) {
    nlohmann::ordered_json week = nlohmann::ordered_json::array();
    for (int column = 0; column < 7; ++column) {
      const int day = row * 7 + column - offset + 1;
      // Cells outside the month become null, so each week has seven items and a column always
      // means the same weekday.
      week.push_back(day < 1 || day > days ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(day));
    }
    weeks.push_back(std::move(week));
  }
  nlohmann::ordered_json out;
  out["month"] = name;
  out["week_starts"] = monday ? "Monday" : "Sunday";
  out["weeks"] = std::move(weeks);
  out["today"] = m.today ? nlohmann::ordered_json(m.today) : nlohmann::ordered_json(nullptr);
  out["event_days"] = m.days;
  // agenda_json gives text; parsing it nests the events as JSON values instead of one quoted
  // string.
  out["events"] = nlohmann::ordered_json::parse(interop::agenda_json(m.entries));
  return out;
}

// Escape codes go only to a terminal that TERM names as something other than "dumb"; an unset or
// empty TERM counts as plain.
bool styled_output() {
  const char* term = std::getenv("TERM");
  return platform::stdout_is_terminal() && term && *term && std::strcmp(term, "dumb") != 0;
}

// The date and the list must be set before months_of, which reads both. The whole text is built
// before the write, so an error on the way leaves no half output.
void run_month(const MonthOptions& options, CalRun& run) {
  set_today_from_clock();
  load_list(run.argv0);
  const std::vector<MonthEvents> months = months_of(options);
  std::string text;
  if (options.json) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const MonthEvents& m : months) list.push_back(month_json(m, options.monday));
    text = list.dump(2) + "\n";
  } else {
    const bool terminal = styled_output();
    for (std::size_t i = 0; i < months.size(); ++i)
      text += (i ? "\n" : "") + month_text(months[i], options.monday, terminal);
  }
  if (const platform::Result written = platform::write_standard_output(text); !written)
    throw CalError(exit_write, "can't write the months: " + written.reason());
}

}  // namespace

// The parser fills the options after this function has returned, so the callback shares ownership
// of them; run is held by reference and must outlive the parsing.
void add_month_command(CLI::App& app, CalRun& run) {
  auto options = std::make_shared<MonthOptions>();
  CLI::App* cmd = app.add_subcommand(
      "month", "A month as cal draws it, the days with events marked and its events under it");
  cmd->add_option("month", options->first, "The first month shown (this month unless given)")
      ->type_name("YYYY-MM");
  // 1200 months are the whole of 1970 to 2069; a later start is caught in months_of.
  cmd->add_option("--months", options->months, "How many months, one below the other")
      ->check(count_check("--months", "months", 1, 1200))
      ->type_name("N");
  cmd->add_flag("-e,--monday", options->monday, "Weeks from Monday instead of Sunday");
  cmd->add_flag("--json", options->json, "One JSON array of the months, for scripts");
  cmd->callback([options, &run] { run_month(*options, run); });
}

}  // namespace cal
