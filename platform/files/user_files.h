#pragma once
// The user's own files outside the drives (the shells' start-up files),
// which other programs read at every login: looked at through their links,
// replaced whole, backed up, and copied so that a copy appears under its
// name only when it is complete. Every step is one counted file-system call
// with the drive's failure injection and call record (dos_files.h), but for
// the removal of a killed run's leftovers, which touches nothing of the
// user's and may fail without harm.
#include <string>

#include "platform/result.h"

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
  unsigned long long device = 0, inode = 0;  // which file it is
};

// Looks at a host path, following its links; fails when the links loop or
// an entry cannot be looked at.
ResultOf<UserFile> find_user_file(const char* host_path);

// The process runs as root, who also owns every file of the system.
bool running_as_root();

// This process may write the existing real file.
bool user_file_writable(const UserFile& file);

// Replaces the existing real file by text in two steps, so that a backup
// can be made between them, once the new file stands complete: prepare
// creates a new file beside it (O_EXCL; its name returned) with text and the
// old file's owner, group and permission bits, synced and closed; commit
// renames it over the real file and syncs the directory; discard removes
// it after a commit that failed. A link stays a link to the same, now new,
// file. A failure leaves the old file as it was (the owner that cannot be
// kept is a failure; a group that cannot be kept is not); prepare's leaves
// no new file.
ResultOf<std::string> prepare_user_replacement(const UserFile& file, const std::string& text);
Result commit_user_replacement(const UserFile& file, const std::string& temp);
void discard_user_replacement(const std::string& temp);

// The existing real file under a second name, backup_path, never over a
// file there: a hard link where the file system has them (the very file,
// nothing to copy), else a complete copy as publish_user_file makes it,
// no more readable than the file. The directory is synced. Fails when the
// name is taken (errno EEXIST) or a step fails; nothing of it stays then.
Result back_up_user_file(const UserFile& file, const char* backup_path);

// host_path is another name of the very file that file is (a backup linked
// to it that the file's replacement never followed).
bool is_second_name(const char* host_path, const UserFile& file);

// Removes what a run of this program cut off by a kill left beside
// host_path: the new files (host_path..., named ".velmor-new-" with the
// number of a process that is gone).
void remove_user_leftovers(const char* host_path);

// A new file host_path with text, created with mode as the umask allows,
// that appears under its name only complete: written and synced under a
// name of its own beside it, then given the name when that is still free.
// Fails when the name is taken (errno EEXIST) or a step fails; nothing of
// it stays then.
Result publish_user_file(const char* host_path, const std::string& text, unsigned mode);

// Removes a file this program made (a backup no longer needed).
Result remove_user_file(const char* host_path);

}  // namespace platform
