#pragma once
// Host paths outside the drive table: the installer's sources beside its
// own program and the user's login start-up file. They count as file-system
// calls as dos_files.h's do, and use its handles for reading and writing.
#include <string>

#include "platform/files/dos_files.h"
#include "platform/result.h"

namespace platform {

// Opens a host path (not a DOS path) for reading: the installer's sources.
// Only a regular file opens, as with open_read: a directory or a FIFO of
// that name is no file to copy (and a FIFO would hang the read).
ResultOf<FileHandle> open_host_read(const char* host_path);

// Whether a name exists (a link followed). user_files.h writes the user's
// start-up files.
bool host_file_exists(const char* host_path);

// Makes every missing directory of an absolute host path, mode 0700;
// success when the path is a directory afterwards, else the system's reason.
Result make_host_directories(const std::string& path);

// The programs' folder for state kept between runs (rescued lists):
// $XDG_STATE_HOME/velmor when that is an absolute path, else
// $HOME/.local/state/velmor; empty without either.
std::string state_directory();

// The user's settings folder: $XDG_CONFIG_HOME, else ~/.config; empty
// when neither names a full path (a relative value is no setting at all).
std::string config_home();

// The program's own path: /proc/self/exe, else argv0 when given; empty when
// neither is available.
std::string program_host_path(const char* argv0);

}  // namespace platform
