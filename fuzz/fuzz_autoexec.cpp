// Any old start-up batch file: the rewrite never fails, and the new file
// starts with "echo off" and a PATH line and holds exactly one reminder line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "install/autoexec_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the answers; the rest is the file.
  bool color = data[0] & 1;
  const char* reminder = (data[0] & 2) ? "c:\\bin\\velmor -s\n" : "c:\\bin\\velmor -o\n";
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  install::RewriteResult result = install::rewrite_lines(install::split_lines(text), color, reminder);
  const auto& lines = result.new_lines;
  if (lines.size() < 3 || lines[0] != "echo off\n" || lines[1].rfind("PATH=", 0) != 0) std::abort();
  int reminders = 0;
  for (const std::string& line : lines) {
    if (line.empty() || line.find('\n') != line.size() - 1) std::abort();
    if (install::is_reminder_line(line)) ++reminders;
  }
  if (reminders != 1) std::abort();
  return 0;
}
