#pragma once
// Host paths outside the drive table: the installer's sources beside its
// own program and the user's login start-up file. They count as file-system
// calls as dos_files.h's do, and use its handles for reading and writing.
#include <string>

#include "platform/dos_files.h"

namespace platform {

// Opens a host path (not a DOS path) for reading: the installer's sources.
// Only a regular file opens, as with open_read: a directory or a FIFO of
// that name is no file to copy (and a FIFO would hang the read).
FileHandle open_host_read(const char* host_path);

// A new file (O_EXCL, with mode as the umask lets it), an existing one
// opened for appending, whether a name exists, and the permission bits of a
// file (a link followed).
FileHandle create_new_host_file(const char* host_path, unsigned mode = 0644);
FileHandle open_host_append(const char* host_path);
bool host_file_exists(const char* host_path);
bool host_file_mode(const char* host_path, unsigned& mode);

// The program's own path: /proc/self/exe, else argv0 when given; empty when
// neither is available.
std::string program_host_path(const char* argv0);

}  // namespace platform
