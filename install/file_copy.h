#pragma once
// Whole files for the installer, without a shell: the copies into C:\BIN,
// the login script, and reading a file at once.
#include <functional>
#include <string>

#include "platform/files/dos_files.h"

namespace install {

// Copies the host file source over the DOS path target with the given
// permission bits: written beside it under a new name, then renamed in
// place, so a failed copy leaves the target as it was. Null on success,
// else the reason, as the system words it.
const char* copy_into(const std::string& source, const std::string& target, unsigned mode);
// The same for text made here.
const char* write_into(const std::string& text, const std::string& target, unsigned mode);

// Reads the rest of an open file and closes it; false on a failed read.
bool read_whole(platform::FileHandle handle, std::string& text);

}  // namespace install
