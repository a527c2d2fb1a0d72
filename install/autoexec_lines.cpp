/*
 * Turns the old start-up batch file into the new one, in memory. split_lines cuts the disk text
 * into lines, pre_scan takes the PATH value and the number of reminder lines from them,
 * filter_lines drops what is written anew, and compose puts a new head and the reminder line
 * together with the rest. The reminder count from pre_scan must reach filter_lines and compose
 * unchanged: exactly 1 means that line is replaced in place, another count means one is inserted.
 * The reboot_needed counts add up, and the installer asks for a restart when the sum is above 0.
 */
#include "install/autoexec_lines.h"

#include <vector>

#include "platform/ascii_case.h"

namespace install {
namespace {

// The line as every class test sees it.
std::string key_of(std::string_view line) {
  std::size_t at = 0;
  while (at < line.size() && line[at] == ' ') ++at;
  return platform::ascii_upper(line.substr(at));
}

bool has(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

// After SET and its blanks: where PATH begins, or npos.
std::size_t set_path_at(std::string_view key) {
  if (!key.starts_with("SET")) return std::string_view::npos;
  // "SET  PATH=X" with two blanks gives 5, and pre_scan then takes the value from 5 + 4.
  std::size_t at = 3;
  while (at < key.size() && key[at] == ' ') ++at;
  return key.substr(at).starts_with("PATH") ? at : std::string_view::npos;
}

std::string without_line_end(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// Blanks, tabs, carriage returns and line feeds off both ends. Not the C
// string trims: a line may hold a NUL byte, and what follows it counts.
std::string trimmed(const std::string& line) {
  constexpr const char* kBlanks = " \t\r\n";
  std::size_t first = line.find_first_not_of(kBlanks);
  // A line of blanks alone becomes empty, which filter_lines keeps as a bare "\n".
  if (first == std::string::npos) return {};
  return line.substr(first, line.find_last_not_of(kBlanks) - first + 1);
}

}  // namespace

bool is_reminder_line(std::string_view line) {
  std::string key = key_of(line);
  return has(key, "VELMOR") && (has(key, "-S") || has(key, "-O"));
}

bool is_path_line(std::string_view line) { return key_of(line).starts_with("PATH"); }

bool is_set_path_line(std::string_view line) {
  return set_path_at(key_of(line)) != std::string_view::npos;
}

bool is_set_nocolor_line(std::string_view line) { return key_of(line).starts_with("SET NOCOLOR"); }

bool is_echo_off_line(std::string_view line) { return has(key_of(line), "ECHO OFF"); }

bool is_command_line(std::string_view line) {
  std::string key = key_of(line);
  if (key.empty()) return false;
  char c = key[0];
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '\\';
}

std::vector<std::string> split_lines(std::string_view text, std::size_t part_length) {
  std::vector<std::string> lines;
  std::string part;
  for (std::size_t at = 0; at < text.size(); ++at) {
    char c = text[at];
    if (c == '\x1a') break;  // the old end-of-file mark of text files
    if (c == '\r' && at + 1 < text.size() && text[at + 1] == '\n') continue;
    part += c;
    // The CR of a CR LF pair is dropped before the count, so 300 characters and CR LF give parts
    // of 255 and 46. A part_length of 0 never matches, as part holds at least one character here.
    if (c == '\n' || part.size() == part_length) {
      lines.push_back(part);
      part.clear();
    }
  }
  if (!part.empty()) lines.push_back(part);
  return lines;
}

std::string disk_text(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) {
    for (char c : line) {
      if (c == '\n') out += '\r';
      out += c;
    }
  }
  return out;
}

PreScan pre_scan(const std::vector<std::string>& lines) {
  PreScan scan;
  for (const std::string& line : lines) {
    // Tested before PATH, as in filter_lines, so a line that is both counts as a reminder and its
    // PATH is not taken.
    if (is_reminder_line(line)) {
      ++scan.reminder_lines;
      continue;
    }
    std::string key = key_of(line);
    std::size_t at = key.starts_with("PATH") ? 0 : set_path_at(key);
    if (at == std::string::npos) continue;
    ++scan.path_count;
    // "SET PATH=C:\DOS" has at = 4, so the value starts at 8 and loses its "=". With several
    // settings the last one stays.
    std::string value = key.substr(at + 4);
    if (value.starts_with("=")) value.erase(0, 1);
    scan.path_value = value;
  }
  // The default already holds C:\BIN;, so new_path_line adds nothing to it and does not count a
  // restart again; it is counted here.
  if (scan.path_count == 0) {
    scan.path_value = "C:\\BIN;\n";
    ++scan.reboot_needed;
  }
  return scan;
}

std::string new_path_line(const std::string& path_value, int& reboot_needed) {
  std::size_t at = path_value.find_first_not_of(" =");
  std::string p = at == std::string::npos ? std::string() : path_value.substr(at);
  std::string line;
  // The search minds case and relies on pre_scan's upper-cased value. "C:\DOS\n" becomes
  // "PATH=C:\BIN;C:\DOS\n" and adds 1 to reboot_needed.
  if (has(path_value, "C:\\BIN;")) {
    line = "PATH=" + p;
  } else {
    ++reboot_needed;
    line = "PATH=C:\\BIN;" + p;
  }
  // A value from a last line without its end still stands alone.
  if (line.back() != '\n') line += '\n';
  return line;
}

Filtered filter_lines(const std::vector<std::string>& old_lines, int reminder_lines) {
  Filtered out;
  for (const std::string& line : old_lines) {
    // The one reminder line stays whatever else it looks like, so that
    // the new file always gets its reminder line in that place.
    bool reminder = is_reminder_line(line);
    if (reminder && reminder_lines != 1) continue;
    // compose writes its own echo off, PATH and NOCOLOR lines, so the old ones would stand twice
    // or undo the new ones.
    if (!reminder && (is_echo_off_line(line) || is_path_line(line) ||
                      is_set_nocolor_line(line) || is_set_path_line(line)))
      continue;
    // Counted on the line before trimming. At 0 the caller must add a command line, or compose has
    // no place to insert the reminder.
    if (is_command_line(line)) ++out.command_lines;
    out.lines.push_back(trimmed(line) + "\n");
  }
  return out;
}

int last_command_line(const std::vector<std::string>& lines) {
  int last = 0;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (is_command_line(lines[i])) last = static_cast<int>(i) + 1;
  return last;
}

Composed compose(const std::string& path_line, bool color_answer, const std::string& reminder_line,
                 int reminder_lines, const std::vector<std::string>& temp_lines) {
  Composed out;
  out.lines = {"echo off\n", path_line};
  // Only the screen's copy is cut to 71 characters; the file gets the whole line.
  out.shown.push_back(without_line_end(path_line).substr(0, 71));
  if (!color_answer) {
    out.lines.push_back("set NOCOLOR=x\n");
    out.shown.push_back("set NOCOLOR=x");
    ++out.reboot_needed;
  }
  // The reminder goes before the last command, so that it still runs when that command does not
  // come back. For "DIR", "CLS", "WIN" the result is 3, which puts it between CLS and WIN. At 0 no
  // line number matches and nothing is inserted.
  int insert_at = last_command_line(temp_lines);
  for (std::size_t i = 0; i < temp_lines.size(); ++i) {
    const std::string& line = temp_lines[i];
    int number = static_cast<int>(i) + 1;
    if (reminder_lines == 1 && is_reminder_line(line)) {
      out.lines.push_back(reminder_line);
      out.shown.push_back(without_line_end(reminder_line));
      continue;
    }
    if (reminder_lines != 1 && number == insert_at) {
      out.lines.push_back(reminder_line);
      out.shown.push_back(without_line_end(reminder_line));
    }
    out.lines.push_back(line);
  }
  return out;
}

// These go through the same filter and compose steps as a user's file: the new file reads echo
// off, PATH, DATE, TIME, the reminder, cls, with a NOCOLOR line after PATH if there is no color.
const std::vector<std::string> kMissingFileLines = {"DATE\n", "TIME\n", "cls\n"};
const char* const kMissingFilePath = "PATH=C:\\BIN;\n";

RewriteResult rewrite_lines(const std::optional<std::vector<std::string>>& old_lines,
                            bool color_answer, const std::string& reminder_line) {
  RewriteResult result;
  PreScan scan;
  if (old_lines) scan = pre_scan(*old_lines);
  result.path_set_twice = scan.path_count > 1;
  result.reboot_needed = scan.reboot_needed;
  std::string path_line = new_path_line(scan.path_value, result.reboot_needed);
  if (old_lines) {
    result.backup_lines = *old_lines;
  } else {
    result.backup_lines = kMissingFileLines;
    path_line = kMissingFilePath;
    // new_path_line has already counted 1 for the empty value, so this makes 2. The number counts
    // reasons, and the installer only tests whether it is above 0.
    ++result.reboot_needed;
  }
  Filtered filtered = filter_lines(result.backup_lines, scan.reminder_lines);
  if (filtered.command_lines == 0) filtered.lines.push_back("cls\n");
  // The temporary file is read back as the disk gives it.
  std::vector<std::string> temp_lines = split_lines(disk_text(filtered.lines), 0);
  Composed composed = compose(path_line, color_answer, reminder_line, scan.reminder_lines, temp_lines);
  result.new_lines = composed.lines;
  result.shown = composed.shown;
  result.reboot_needed += composed.reboot_needed;
  return result;
}

}  // namespace install
