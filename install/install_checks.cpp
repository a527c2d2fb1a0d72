/*
 * Decides whether the installation may go ahead, without writing to the disk. run_checks goes on
 * past a failure, so that the user sees every reason in one numbered list, while look_again
 * returns the first one it meets. Both leave the scan's findings and the two free names in
 * install_state(), where the rewrite of the start-up file picks them up.
 */
#include "install/install_checks.h"

#include <cstdarg>
#include <cstdio>

#include "install/autoexec_file.h"
#include "install/install_run.h"
#include "install/install_screen.h"
#include "platform/files/dos_files.h"
#include "platform/files/host_files.h"
#include "screen/console.h"

using namespace screen;

namespace install {
namespace {

void error_line(const char* format, ...) __attribute__((format(printf, 1, 2)));
void error_line(const char* format, ...) {
  InstallState& state = install_state();
  // The count is still zero only for the first failure, so the list is opened once and the
  // numbering starts at 1.
  if (state.error_count == 0) open_error_list();
  ++state.error_count;
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  color(12);
  console().write_formatted("%2d.  %s\n\r", state.error_count, text);
}

}  // namespace

const InstalledFile kInstalledFiles[3] = {
    {"velmor", "Missing velmor file", 0755},
    {"VELMOR.DOC", "Missing VELMOR.DOC file", 0644},
    {"QUICK.DOC", "Missing QUICK.DOC file", 0644},
};

std::string source_path(const InstalledFile& file) {
  return install_state().source_dir + "/" + file.name;
}

int run_checks() {
  InstallState& state = install_state();
  std::int64_t autoexec_size = 0;
  int path_count = 0;
  ScanResult scan = scan_autoexec(state, autoexec_size, path_count);
  if (scan == ScanResult::kCannotOpen) error_line("Can't open autoexec.bat");
  if (path_count > 1) error_line("PATH is set more than once in your AUTOEXEC.BAT");
  // A missing file counts as 0 bytes and needs 1024; one of 3000 bytes needs 4024.
  std::int64_t autoexec_need = (scan == ScanResult::kMissing ? 0 : autoexec_size) + 1024;

  // Tries .001 to .999 in turn, so this fails only when all 999 names are taken.
  if (!first_free_name("C:\\TEMPFILE", state.temp_name))
    error_line("Can't determine backup %s file", "C:\\TEMPFILE");
  if (!first_free_name("C:\\AUTOEXEC", state.backup_name))
    error_line("Can't determine backup %s file", "C:\\AUTOEXEC");

  std::int64_t files_size = 0;
  for (const InstalledFile& file : kInstalledFiles) {
    const platform::ResultOf<platform::FileHandle> handle = platform::open_host_read(source_path(file).c_str());
    if (!handle) {
      error_line("%s", file.missing);
      // The missing file adds nothing to files_size, but its error line already makes the checks
      // fail.
      continue;
    }
    const platform::ResultOf<std::int64_t> size = platform::file_length(handle.value());
    platform::close_after(handle.value());
    files_size += size.value() > 0 ? size.value() : 0;
  }
  // With a need of 4024 and files of 200000 bytes, 216072 bytes must be free. A free_bytes of -1,
  // for unknown, fails here whatever the sizes.
  if (!space_suffices(state.free_bytes, autoexec_need, files_size))
    error_line("Insufficient free disk space on C:");

  if (state.error_count > 0) {
    Console& con = console();
    color(3);
    con.write_string("\n\nThe VELMOR INSTALL program has failed for the reason(s) shown above.\n\r");
    con.write_string("Please attempt to correct the error(s) and try again.\n\n\r");
    con.write_string("See the VELMOR.DOC file for more information.\n\n\r");
  }
  return state.error_count;
}

const char* look_again() {
  InstallState& state = install_state();
  // The scan only ever sets autoexec_missing to true and adds to reboot_needed, so without this
  // reset the first scan's findings would linger or count twice. It also leaves path_value and
  // reminder_lines alone when the file is gone.
  state.autoexec_missing = false;
  state.path_value.clear();
  state.reminder_lines = 0;
  state.reboot_needed = 0;
  std::int64_t size = 0;
  int path_count = 0;
  if (scan_autoexec(state, size, path_count) == ScanResult::kCannotOpen) return "Can't open autoexec.bat";
  if (path_count > 1) return "PATH is set more than once in your AUTOEXEC.BAT";
  // Chosen afresh: if another run has since taken AUTOEXEC.001, the backup becomes AUTOEXEC.002.
  if (!first_free_name("C:\\TEMPFILE", state.temp_name)) return "Can't determine backup C:\\TEMPFILE file";
  if (!first_free_name("C:\\AUTOEXEC", state.backup_name)) return "Can't determine backup C:\\AUTOEXEC file";
  return nullptr;
}

}  // namespace install
