#pragma once
// The user's own files outside the drives (the shells' start-up files),
// which other programs read at every login: looked at through their links
// before whole_files.h replaces them or publishes a copy. Every step is one
// counted file-system call with the drive's failure injection and call
// record (dos_files.h).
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

// Removes a file this program made (a backup no longer needed).
bool remove_user_file(const char* host_path);

}  // namespace platform
