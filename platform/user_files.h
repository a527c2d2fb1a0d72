#pragma once
// The user's own files outside the drives (the shells' start-up files),
// which other programs read at every login: looked at through their links,
// replaced whole, and copied so that a copy appears under its name only
// when it is complete. Every step is one counted file-system call with the
// drive's failure injection and call record (dos_files.h).
#include <string>

namespace platform {

struct UserFile {
  std::string path;           // the real file: symbolic links followed
  bool exists = false;        // an entry stands at path
  bool through_link = false;  // the name given is a symbolic link
  bool regular = false;       // ... a regular file
  bool owned = false;         // ... owned by the user this process runs as
  bool in_home = false;       // ... inside the real $HOME
  unsigned mode = 0;          // its permission bits
  unsigned owner = 0, group = 0;
};

// Looks at a host path, following its links; false when the links loop or
// an entry cannot be looked at.
bool find_user_file(const char* host_path, UserFile& file);

// The process runs as root, who also owns every file of the system.
bool running_as_root();

// This process may write the existing real file.
bool user_file_writable(const UserFile& file);

// Replaces the existing real file by text: a new file beside it (O_EXCL)
// gets text, the old file's owner, group and permission bits, is synced
// and renamed over it; then the directory is synced. A link stays a link
// to the same, now new, file. On any failure the old file is as it was and
// the new one is removed (the owner that cannot be kept is a failure; a
// group that cannot be kept is not).
bool replace_user_file(const UserFile& file, const std::string& text);

// A new file host_path with text, created with mode as the umask allows,
// that appears under its name only complete: written and synced under a
// name of its own beside it, then given the name when that is still free.
// false when the name is taken (errno EEXIST) or a step fails; nothing of
// it stays then.
bool publish_user_file(const char* host_path, const std::string& text, unsigned mode);

// Removes a file this program made (a backup no longer needed).
bool remove_user_file(const char* host_path);

}  // namespace platform
