#pragma once
// The start-up batch file on drive C:: its pre-scan, the free names for
// the temporary file and the backup, and the rewrite. Every step goes
// through the drive layer.
#include <cstdint>
#include <string>
#include <vector>

#include "install/install_state.h"

namespace install {

constexpr const char* kAutoexecPath = "C:\\AUTOEXEC.BAT";

// The whole of a DOS file; false when it cannot be opened or read.
bool read_dos_file(const char* dos_path, std::string& text, bool* not_found = nullptr);

enum class ScanResult { kRead, kMissing, kCannotOpen };
// The pre-scan into state (autoexec_missing, path_value, reminder_lines,
// reboot_needed); size gets the file's length, path_count its PATH settings.
ScanResult scan_autoexec(InstallState& state, std::int64_t& size, int& path_count);

// "%s.%03d" with base and the first n of 1-999 that no file has.
bool first_free_name(const char* base, std::string& name);

// The rewrite; null on success, else the message for the error line.
// shown gets the lines the screen lists.
const char* rewrite_autoexec(InstallState& state, std::vector<std::string>& shown);

// The free space the installation needs: the three files, the start-up
// batch file plus 1024 bytes, 10000 bytes and 2048 to spare.
bool space_suffices(std::int64_t free_bytes, std::int64_t autoexec_need, std::int64_t files_size);

}  // namespace install
