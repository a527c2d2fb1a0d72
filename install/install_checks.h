#pragma once
// The checks before anything changes: the start-up batch file, the free
// names, the three source files and the free space on drive C:.
#include <string>

namespace install {

// The three files, by the names the user knows and as they stand on disk.
struct InstalledFile {
  const char* name;  // on screen, in the source folder and in C:\BIN
  const char* missing;
  unsigned mode;
};
extern const InstalledFile kInstalledFiles[3];

// The file in the installer's own folder.
std::string source_path(const InstalledFile& file);

// Runs every check in its order with install_state()'s free_bytes and
// source_dir. Each failure gets its numbered line, the first one after
// the screen was cleared for the list; when any failed, the list ends
// with what to do. The number of failures.
int run_checks();

// The start-up batch file and the free names looked at again, once the
// run has its turn (another installer may have changed them meanwhile).
// Null, or the message of the check that now fails.
const char* look_again();

}  // namespace install
