#pragma once
// For the platform's own file services (dos_files, host_files, user_files,
// whole_files, file_replace): one count of file-system calls (and the failure armed on
// it) and one call record.
#include <sys/stat.h>

#include <cerrno>

#include <string>

#include "platform/files/dos_files.h"

namespace platform::detail {

// The failure of the system call that just failed, in the system's words,
// not_found for ENOENT or ENOTDIR; errno stays for the caller.
Failure system_failure();
// A failure for error, set as errno too.
inline Failure failure_of(int error) {
  errno = error;
  return system_failure();
}
// Success, or the failure of the call that just failed.
inline Result checked(bool ok) { return ok ? Result() : Result(system_failure()); }

// Counts one file-system call; false (errno EIO) when the armed failure
// hits it, and the process ends there when the failure is a crash.
bool count_file_call();
// One line of the call record when a test set one.
void note_file_call(const char* call, const std::string& first, const std::string& second = {});

// A descriptor opened without blocking stays open only for a regular file,
// and then blocks again as usual; anything else is closed (-1, EISDIR).
FileHandle only_regular(FileHandle fd);

// open(2) with O_CLOEXEC, tried again when a signal interrupts it.
int open_retrying(const char* path, int flags, unsigned mode = 0);

// Flushes a host directory's entries to the disk (not a counted call).
bool sync_host_directory(const std::string& path);

// A new file of this process's own beside path (O_EXCL, its name in temp,
// removed at the end unless named), as the whole-file writes make them; -1
// with errno. The caller counts the call.
int create_beside(const std::string& path, unsigned mode, std::string& temp);
// Flushes the entries of path's folder: a counted call.
bool sync_directory_of(const std::string& path);

// The folder part of a host path: "." for a bare name, "/" for the root.
std::string directory_of(const std::string& path);

// Follows symbolic links from path, at most as many as the kernel allows in
// one path, to what stands at its end. path becomes the last name; found
// says whether anything stands there (info is its lstat), links how many
// links led there. False (errno) when a name cannot be looked at.
bool follow_links(std::string& path, struct stat& info, bool& found, int& links);

}  // namespace platform::detail
