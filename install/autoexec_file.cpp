#include "install/autoexec_file.h"

#include <cstdio>

#include "install/autoexec_lines.h"
#include "install/file_copy.h"
#include "platform/files/dos_files.h"
#include "platform/files/end_cleanup.h"

namespace install {
namespace {

bool write_text(platform::FileHandle handle, const std::string& text) {
  return platform::write_file(handle, text.data(), text.size()).ok();
}

// Writes a whole new file (created with O_EXCL when fresh) and closes it.
bool write_new(platform::FileHandle handle, const std::string& text) {
  bool ok = write_text(handle, text) && platform::sync_file(handle);
  return platform::close_file(handle).ok() && ok;
}

// The old name goes to the backup name without ever replacing a file
// there: a hard link made only when the name is free, then the old name
// removed.
bool move_to_new_name(const char* from, const char* to) {
  if (!platform::link_file(from, to)) return false;
  if (platform::delete_file(from)) return true;
  (void)platform::delete_file(to);  // the old name stays as it was; the move failed either way
  return false;
}

}  // namespace

bool read_dos_file(const char* dos_path, std::string& text, bool* not_found) {
  text.clear();
  const platform::ResultOf<platform::FileHandle> handle = platform::open_read(dos_path);
  if (not_found) *not_found = handle.not_found();
  return handle && read_whole(handle.value(), text);
}

ScanResult scan_autoexec(InstallState& state, std::int64_t& size, int& path_count) {
  size = 0;
  path_count = 0;
  const platform::ResultOf<platform::FileHandle> handle = platform::open_read(kAutoexecPath);
  if (!handle) {
    // Only a file that is not there is missing: one that cannot be read
    // would otherwise be replaced by a new one.
    if (!handle.not_found()) return ScanResult::kCannotOpen;
    state.autoexec_missing = true;
    return ScanResult::kMissing;
  }
  const platform::ResultOf<std::int64_t> length = platform::file_length(handle.value());
  size = length.value();
  bool closed = platform::close_file(handle.value()).ok();
  std::string text;
  if (!length || !closed || !read_dos_file(kAutoexecPath, text)) return ScanResult::kCannotOpen;
  PreScan scan = pre_scan(split_lines(text));
  state.reminder_lines = scan.reminder_lines;
  state.path_value = scan.path_value;
  state.reboot_needed += scan.reboot_needed;
  path_count = scan.path_count;
  return ScanResult::kRead;
}

bool first_free_name(const char* base, std::string& name) {
  char candidate[64];
  for (int n = 1; n <= 999; ++n) {
    std::snprintf(candidate, sizeof candidate, "%s.%03d", base, n);
    if (!platform::file_exists(candidate)) {
      name = candidate;
      return true;
    }
  }
  return false;
}

const char* rewrite_autoexec(InstallState& state, std::vector<std::string>& shown) {
  const char* backup = state.backup_name.c_str();
  const char* temp = state.temp_name.c_str();
  std::string path_line = new_path_line(state.path_value, state.reboot_needed);
  if (state.autoexec_missing) {
    const platform::ResultOf<platform::FileHandle> handle = platform::create_new_file(backup);
    if (!handle) return "Can't create C:\\AUTOEXEC.BAT file";
    if (!write_new(handle.value(), disk_text(kMissingFileLines))) {
      (void)platform::delete_file(backup);  // no half-written stand-in stays
      return "Can't create C:\\AUTOEXEC.BAT file";
    }
    path_line = kMissingFilePath;
    ++state.reboot_needed;
  } else if (!move_to_new_name(kAutoexecPath, backup)) {
    return "Can't rename autoexec.bat";
  }

  platform::ResultOf<platform::FileHandle> handle = platform::create_new_file(temp);
  if (!handle) return "Can't open temp autoexec.bat";
  state.temp_created = true;
  platform::remove_at_end(temp);
  std::string old_text;
  if (!read_dos_file(backup, old_text)) {
    platform::close_after(handle.value());
    return "Can't open autoexec backup file";
  }
  Filtered filtered = filter_lines(split_lines(old_text), state.reminder_lines);
  // Without a command line the file gets one, for the reminder line to
  // stand before.
  if (filtered.command_lines == 0) filtered.lines.push_back("cls\n");
  if (!write_new(handle.value(), disk_text(filtered.lines))) return "Can't open temp autoexec.bat";

  handle = platform::create_file(kAutoexecPath);
  if (!handle) return "Can't open new autoexec.bat";
  std::string temp_text;
  if (!read_dos_file(temp, temp_text)) {
    platform::close_after(handle.value());
    return "Can't open temp autoexec file";
  }
  Composed composed = compose(path_line, state.color_answer, state.reminder_line,
                              state.reminder_lines, split_lines(temp_text, 0));
  state.reboot_needed += composed.reboot_needed;
  if (!write_new(handle.value(), disk_text(composed.lines))) {
    // A half-written start-up file must not run at the next login; the
    // old content is under the backup name.
    (void)platform::delete_file(kAutoexecPath);
    return "Can't write new autoexec.bat";
  }
  shown = composed.shown;
  if (platform::delete_file(temp)) {
    state.temp_created = false;
    platform::forget_removal();
  }
  return nullptr;
}

bool space_suffices(std::int64_t free_bytes, std::int64_t autoexec_need, std::int64_t files_size) {
  return free_bytes - autoexec_need - files_size - 10000 >= 2048;
}

}  // namespace install
