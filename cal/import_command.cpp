// velmor-cal import: events from calendar (.ics) and address book (.vcf)
// files into the list, all or nothing.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cal/commands.h"
#include "cal/event_file.h"
#include "calendar/date_format.h"
#include "calendar/day_number.h"
#include "interop/cp437_text.h"
#include "interop/host_io.h"
#include "interop/ical_file.h"
#include "interop/vcard_file.h"
#include "platform/printable_text.h"
#include "store/data_file.h"
#include "store/event_list.h"

namespace cal {
namespace {

struct ImportOptions {
  std::vector<std::string> files;
  bool dry_run = false;
};

struct FileEvents {
  std::string name;  // as messages show it, on one line
  interop::FileReading reading;
};

std::string_view first_line(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // a byte order mark
  const std::size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return {};
  text.remove_prefix(start);
  return text.substr(0, text.find_first_of("\r\n"));
}

bool begins_nocase(std::string_view line, std::string_view word) {
  if (line.size() < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(line[i])) != word[i]) return false;
  return true;
}

FileEvents read_file(const std::string& name) {
  std::string content, error;
  if (!interop::read_whole_file(name, content, error))
    throw CalError(exit_usage, "can't read " + platform::printable_text(name) + ": " + error);
  FileEvents file{platform::printable_text(name), {}};
  const std::string_view head = first_line(content);
  if (begins_nocase(head, "BEGIN:VCARD"))
    file.reading = interop::read_vcards(content);
  else if (begins_nocase(head, "BEGIN:VCALENDAR"))
    file.reading = interop::read_icalendar(content);
  else
    file.reading.error = "neither an iCalendar (BEGIN:VCALENDAR) nor a vCard (BEGIN:VCARD) file";
  if (!file.reading.error.empty()) {
    const std::string where =
        file.reading.error_line > 0 ? file.name + ":" + std::to_string(file.reading.error_line) : file.name;
    throw CalError(exit_usage, where + ": " + file.reading.error + "; nothing imported");
  }
  return file;
}

std::string iso_day(DayNumber n) {
  char text[16];
  return iso_date(n, text);
}

std::string plural(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

void run_import(const ImportOptions& options, CalRun& run) {
  set_today_from_clock();
  // Every file is read before the list is touched: one that cannot be read
  // leaves the list as it was.
  std::vector<FileEvents> files;
  for (const std::string& name : options.files) files.push_back(read_file(name));

  load_list(run.argv0);
  // Filed in date order, each from where the one before it went, so that a
  // large import merges into the list in one walk; the report keeps the
  // files' order.
  std::vector<const interop::VeventReading*> held;
  for (const FileEvents& file : files)
    for (const interop::VeventReading& e : file.reading.events)
      if (e.held) held.push_back(&e);
  std::stable_sort(held.begin(), held.end(), [](const auto* a, const auto* b) {
    return a->record.remind_date < b->record.remind_date;
  });
  std::map<const interop::VeventReading*, bool> filed;
  EventNode* start = nullptr;
  for (const interop::VeventReading* e : held) filed[e] = insert_event_from(start, e->record) == 1;

  int added = 0, present = 0, skipped = 0, approximated = 0, cut = 0;
  std::map<std::string, int> reasons;
  std::string report;
  for (const FileEvents& file : files) {
    for (const interop::VeventReading& e : file.reading.events) {
      const std::string where = file.name + (e.line > 0 ? ":" + std::to_string(e.line) : "");
      if (!e.held) {
        ++skipped;
        ++reasons[e.skipped];
        report += "skipped " + where + ": " + e.skipped + "\n";
        continue;
      }
      if (!filed[&e]) {
        ++present;
        continue;
      }
      ++added;
      approximated += e.approximated;
      cut += e.cut;
      const std::string text = interop::cp437_to_utf8(e.record.description);
      if (options.dry_run) report += "would add " + iso_day(e.record.remind_date) + " " + text + "\n";
      if (e.approximated)
        report += "changed " + where + ": \"" + text + "\" (characters code page 437 lacks)\n";
    }
  }
  std::string summary = plural(added, "event", "events") +
                        (options.dry_run ? " would be added, " : " added, ") +
                        std::to_string(present) + " already there, " +
                        std::to_string(skipped) + " skipped";
  if (!reasons.empty()) {
    summary += " (";
    bool first = true;
    for (const auto& [why, n] : reasons) {
      summary += (first ? "" : ", ") + why + ": " + std::to_string(n);
      first = false;
    }
    summary += ")";
  }
  summary += "\n";
  if (approximated > 0)
    summary += plural(approximated, "description", "descriptions") +
               " with characters code page 437 lacks: nearest letters or '?' instead\n";
  if (cut > 0)
    summary += plural(cut, "description", "descriptions") + " cut to 70 characters\n";

  if (!options.dry_run && added > 0) {
    data_changed = 1;
    store_list_keeping_stamp();
  }
  std::string error;
  // The report quotes the files' names and texts.
  if (!interop::write_whole_file("-", platform::printable_lines(report + summary), error))
    throw CalError(exit_write, "can't write the summary: " + error);
  run.exit_code = 0;
}

}  // namespace

void add_import_command(CLI::App& app, CalRun& run) {
  auto options = std::make_shared<ImportOptions>();
  CLI::App* cmd = app.add_subcommand(
      "import", "Add the events of iCalendar (.ics) and vCard (.vcf) files to the list");
  cmd->add_flag("-n,--dry-run", options->dry_run, "Show what would be added; change nothing");
  cmd->add_option("files", options->files, "The files to read, - for standard input")
      ->required()
      ->type_name("FILE...");
  cmd->callback([options, &run] { run_import(*options, run); });
}

}  // namespace cal
