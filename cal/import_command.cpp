// velmor-cal import: events from calendar (.ics) and address book (.vcf)
// files into the list, all or nothing.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "cal/commands.h"
#include "cal/event_file.h"
#include "cal/list_uids.h"
#include "calendar/date_format.h"
#include "calendar/day_number.h"
#include "calendar/holiday_rules.h"
#include "interop/cp437_text.h"
#include "interop/ical_file.h"
#include "interop/vcard_file.h"
#include "platform/printable_text.h"
#include "store/data_file.h"
#include "store/event_list.h"
#include "platform/files/whole_files.h"

using namespace calendar;
using namespace store;

namespace cal {
namespace {

struct ImportOptions {
  std::vector<std::string> files;
  bool dry_run = false;
  bool past = false;
};

struct FileEvents {
  std::string name;  // as messages show it, on one line
  interop::FileReading reading;
};

// The first line with text on it, without its line end: "\r\n BEGIN:VCARD\r\n" gives
// "BEGIN:VCARD", and blank input gives an empty view. The result points into text and is valid
// only as long as that is.
std::string_view first_line(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // a byte order mark
  const std::size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return {};
  text.remove_prefix(start);
  return text.substr(0, text.find_first_of("\r\n"));
}

// Only line is put in upper case, so word must be given in upper case already. Text after the word
// doesn't matter.
bool begins_nocase(std::string_view line, std::string_view word) {
  if (line.size() < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(line[i])) != word[i]) return false;
  return true;
}

FileEvents read_file(const std::string& name) {
  const platform::WholeRead read = platform::read_whole(name);
  if (!read.status)
    throw CalError(exit_usage, "can't read " + platform::printable_text(name) + ": " + read.status.reason());
  const std::string& content = read.text;
  FileEvents file{name == "-" ? "standard input" : platform::printable_text(name), {}};
  const std::string_view head = first_line(content);
  if (begins_nocase(head, "BEGIN:VCARD"))
    file.reading = interop::read_vcards(content);
  else if (begins_nocase(head, "BEGIN:VCALENDAR"))
    file.reading = interop::read_icalendar(content);
  else
    file.reading.status = platform::fail("neither an iCalendar (BEGIN:VCALENDAR) nor a vCard (BEGIN:VCARD) file");
  if (!file.reading.status) {
    const std::string where =
        file.reading.error_line > 0 ? file.name + ":" + std::to_string(file.reading.error_line) : file.name;
    throw CalError(exit_usage, where + ": " + file.reading.status.reason() + "; nothing imported");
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

// What makes two events one: a yearly event is the list's event of the
// same description on the same day of the year, whatever the year; a
// holiday is the list's holiday of that name, wherever its rule moved it; a
// single event is one of the same description on the same date. A key
// points into its record's description, which stays where it is while the
// import runs: the index of a large list costs no copies.
struct Key {
  char kind;      // 'D' date, 'Y' day of the year, 'H' holiday
  DayNumber day;  // the date, month * 100 + day, or 0
  std::string_view description;
  bool operator==(const Key&) const = default;
};
struct KeyHash {
  std::size_t operator()(const Key& k) const {
    return std::hash<std::string_view>{}(k.description) ^
           (static_cast<std::size_t>(k.day) * 0x9E3779B97F4A7C15ULL) ^ static_cast<std::size_t>(k.kind);
  }
};

Key date_key(const EventRecord& e) { return {'D', e.remind_date, e.description}; }
Key yearly_key(const EventRecord& e) {
  CalendarDate d{};
  split_day(e.remind_date, d);
  return {'Y', d.month * 100 + d.day, e.description};
}
Key holiday_key(const EventRecord& e) { return {'H', 0, e.description}; }

Key key_of(const interop::VeventReading& e) {
  if (is_holiday(e.record.description)) return holiday_key(e.record);
  return e.yearly ? yearly_key(e.record) : date_key(e.record);
}

// Every key an event of the list answers to, found in one look each: an
// import of a whole calendar again stays linear.
// An event the list exported comes back under the UID it went out with,
// whatever was edited since.
struct ListIndex {
  std::unordered_set<Key, KeyHash> keys;
  std::unordered_set<std::string> uids;
  void add(const EventRecord& e) {
    keys.insert(date_key(e));
    keys.insert(yearly_key(e));
    if (is_holiday(e.description)) keys.insert(holiday_key(e));
  }
};

// A repeat by the rule of one of the list's holidays becomes that
// holiday, which the list moves on by its own rule each year.
void adopt_list_holidays(std::vector<FileEvents>& files) {
  for (FileEvents& file : files) {
    for (interop::VeventReading& e : file.reading.events) {
      if (!e.held || !e.holiday) continue;
      if (!e.approximated) e.original = interop::cp437_to_utf8(e.record.description);
      holiday_description(e.holiday, e.record.description, static_cast<int>(description_size));
      e.yearly = true;
      e.record.reference_year = -1;
    }
  }
}

// The loaded list's keys and UIDs, with room for every reading's keys.
ListIndex index_list(const std::vector<FileEvents>& files) {
  std::size_t readings = 0;
  for (const FileEvents& file : files) readings += file.reading.events.size();
  ListIndex index;
  const auto listed = static_cast<std::size_t>(event_list.event_count > 0 ? event_list.event_count : 0);
  index.keys.reserve((listed + readings) * 2);
  const ListUids uids = ListUids::for_import();
  for (EventNode* node = event_list.list_head->next; node; node = node->next) {
    index.add(node->record);
    if (node->record.reserved != identity::kNoNumber) index.uids.insert(uids.uid_of(node->record));
  }
  return index;
}

enum class Fate { kSkipped, kPast, kPresent, kAdded };
using Fates = std::vector<std::vector<Fate>>;  // each file's, in its order

// Decides each reading's fate and files the new ones into the list.
Fates file_new_events(const std::vector<FileEvents>& files, const ImportOptions& options, ListIndex& index) {
  Fates fates(files.size());
  struct ToFile {
    const interop::VeventReading* reading;
    Fate* fate;
  };
  std::vector<ToFile> to_file;
  for (std::size_t f = 0; f < files.size(); ++f) {
    fates[f].reserve(files[f].reading.events.size());
    for (const interop::VeventReading& e : files[f].reading.events) {
      Fate fate = Fate::kAdded;
      if (!e.held) fate = Fate::kSkipped;
      else if (e.past && !options.past) fate = Fate::kPast;
      else if (index.keys.contains(key_of(e)) || (!e.uid.empty() && index.uids.contains(e.uid)))
        fate = Fate::kPresent;
      if (fate == Fate::kAdded) index.add(e.record);
      fates[f].push_back(fate);
    }
    for (std::size_t i = 0; i < fates[f].size(); ++i)
      if (fates[f][i] == Fate::kAdded) to_file.push_back({&files[f].reading.events[i], &fates[f][i]});
  }
  // Filed in date order, each from where the one before it went, so that a
  // large import merges into the list in one walk; the report keeps the
  // files' order.
  std::stable_sort(to_file.begin(), to_file.end(), [](const ToFile& a, const ToFile& b) {
    return a.reading->record.remind_date < b.reading->record.remind_date;
  });
  EventNode* start = nullptr;
  for (const ToFile& e : to_file)
    if (event_list.insert_from(start, e.reading->record) != 1) *e.fate = Fate::kPresent;
  return fates;
}

struct ImportCounts {
  int added = 0, present = 0, skipped = 0, past = 0, not_events = 0, approximated = 0, cut = 0;
  std::map<std::string, int> reasons;  // why events were skipped, and how many each
};

// The report's lines for an added event that was changed on the way in (all
// added ones on a dry run).
std::string added_lines(const interop::VeventReading& e, const std::string& where, bool dry_run) {
  std::string lines;
  if (!dry_run && !e.holiday && !e.approximated && !e.leap_day) return lines;
  const std::string text = interop::cp437_to_utf8(e.record.description);
  const std::string date = iso_day(e.record.remind_date);
  if (dry_run) lines += "would add " + date + " " + text + "\n";
  if (e.holiday)
    lines += "changed " + where + ": \"" + e.original + "\" becomes the list's holiday \"" + e.holiday + "\"\n";
  else if (e.approximated)
    lines += "changed " + where + ": \"" + e.original + "\" to \"" + text +
             "\" (characters code page 437 lacks)\n";
  if (e.leap_day)
    lines += "leap day " + where + ": \"" + text + "\" is reminded in leap years only (next " + date + ")\n";
  return lines;
}

// One line per skipped or changed event, in the files' order, counting as it goes.
std::string event_lines(const std::vector<FileEvents>& files, const Fates& fates, bool dry_run,
                        ImportCounts& counts) {
  std::string report;
  for (std::size_t f = 0; f < files.size(); ++f) {
    const FileEvents& file = files[f];
    counts.not_events += file.reading.not_events;
    for (std::size_t i = 0; i < file.reading.events.size(); ++i) {
      const interop::VeventReading& e = file.reading.events[i];
      const std::string where = file.name + (e.line > 0 ? ":" + std::to_string(e.line) : "");
      switch (fates[f][i]) {
        case Fate::kSkipped:
          ++counts.skipped;
          ++counts.reasons[e.skipped];
          report += "skipped " + where + ": " + e.skipped + "\n";
          continue;
        case Fate::kPast:
          ++counts.past;
          continue;
        case Fate::kPresent:
          ++counts.present;
          continue;
        case Fate::kAdded:
          break;
      }
      ++counts.added;
      counts.approximated += e.approximated;
      counts.cut += e.cut;
      report += added_lines(e, where, dry_run);
    }
  }
  return report;
}

std::string summary_of(const ImportCounts& c, bool dry_run) {
  std::string summary = plural(c.added, "event", "events") + (dry_run ? " would be added, " : " added, ") +
                        std::to_string(c.present) + " already there, " + std::to_string(c.skipped) + " skipped";
  if (!c.reasons.empty()) {
    summary += " (";
    bool first = true;
    for (const auto& [why, n] : c.reasons) {
      summary += (first ? "" : ", ") + why + ": " + std::to_string(n);
      first = false;
    }
    summary += ")";
  }
  if (c.past > 0) summary += ", " + std::to_string(c.past) + " in the past (--past takes them)";
  if (c.not_events > 0)
    summary += ", " + plural(c.not_events, "not an event", "not events") + " (to-dos, journal entries)";
  summary += "\n";
  if (c.approximated > 0)
    summary += plural(c.approximated, "description", "descriptions") +
               " with characters code page 437 lacks: in Latin letters or '?' instead\n";
  if (c.cut > 0) summary += plural(c.cut, "description", "descriptions") + " cut to 70 characters\n";
  return summary;
}

void run_import(const ImportOptions& options, CalRun& run) {
  if (options.files.empty())
    throw CalError(exit_usage, "import needs the files to read: velmor-cal import FILE... (- for standard input)");
  set_today_from_clock();
  // Every file is read before the list is touched: one that cannot be read
  // leaves the list as it was.
  std::vector<FileEvents> files;
  for (const std::string& name : options.files) files.push_back(read_file(name));
  adopt_list_holidays(files);

  load_list(run.argv0);
  ListIndex index = index_list(files);
  const Fates fates = file_new_events(files, options, index);
  ImportCounts counts;
  const std::string report = event_lines(files, fates, options.dry_run, counts);
  const std::string summary = summary_of(counts, options.dry_run);

  if (!options.dry_run && counts.added > 0) {
    event_list.data_changed = 1;
    store_list_keeping_stamp();
  }
  // The report quotes the files' names and texts.
  const std::string lines = platform::printable_lines(report + summary);
  if (const platform::Result written = platform::write_standard_output(lines); !written)
    throw CalError(exit_write, "can't write the summary: " + written.reason());
  run.exit_code = 0;
}

}  // namespace

void add_import_command(CLI::App& app, CalRun& run) {
  auto options = std::make_shared<ImportOptions>();
  CLI::App* cmd = app.add_subcommand(
      "import", "Add the events of iCalendar (.ics) and vCard (.vcf) files to the list");
  cmd->add_flag("-n,--dry-run", options->dry_run, "Show what would be added; change nothing");
  cmd->add_flag("--past", options->past, "Also take single events that lie before today");
  cmd->add_option("files", options->files, "The files to read, - for standard input")->type_name("FILE");
  cmd->callback([options, &run] { run_import(*options, run); });
}

}  // namespace cal
