#pragma once
// Replacing a file whole, as a save of the data file does, on DOS paths of
// the drive table (dos_files.h), with the same count of calls for failure
// injection and the same call record:
// - the file a DOS path names is followed through symbolic links to the
//   real file, so a list kept elsewhere through a link stays linked and its
//   target gets the new content;
// - the new content goes into a file of its own beside the real file
//   (O_EXCL, a name no other save uses), which takes the real file's
//   permission bits and is then renamed over it;
// - saves of several copies of the program are serialised by a lock.
// Only regular files are created, removed or renamed over; other entries
// under the names used are left alone.
#include <functional>
#include <string>
#include <vector>

#include "platform/files/dos_files.h"

namespace platform {

struct Replacement {
  std::string file;      // host path of the real file (symbolic links followed)
  std::string temp;      // host path of the new file, once created
  bool exists = false;   // an entry stands at `file`
  bool regular = false;  // ... and it is a regular file
  unsigned mode = 0;     // its permission bits
};

// Fills `file`, `exists`, `regular` and `mode` for a DOS path; fails when
// the drive is not ready, the path is malformed or the links loop.
Result find_replacement(const char* dos_path, Replacement& replacement);

// Creates the new file beside the real one, named after it with ".new" in
// place of its extension and a suffix of its own, with the real file's
// permission bits plus the owner's write bit (a new file: 0644 as the
// umask allows).
ResultOf<FileHandle> create_replacement(Replacement& replacement);

// Removes new files that saves cut off by a kill or a power cut left
// beside the real file: regular files whose name is the new file's name
// without suffix, or with another suffix. Call only while holding the lock.
void remove_leftovers(const Replacement& replacement);

// Renames the new file over the real one; dos_path is the name the caller
// knows it by (for the call record).
Result commit_replacement(const Replacement& replacement, const char* dos_path);

// Removes the new file after a failed save (when it is still there).
void discard_replacement(Replacement& replacement);

// The real file becomes backup_dos_path: a second name for it, or a copy
// where the two are on different file systems. A backup name held by
// anything but a regular file is left alone (a failure). Without a real
// file there is nothing to keep (success).
Result back_up_replaced(const Replacement& replacement, const char* data_dos_path,
                        const char* backup_dos_path);

// Flushes the entries of dos_dir (where the caller's name stands) and of
// the real file's directory, when that is another one, to the disk.
Result sync_replacement_directory(const Replacement& replacement, const char* dos_dir);

// An exclusive advisory lock (flock) on lock_dos_path, a file created for
// it; where that name is held by anything but a regular file, the lock is
// on its directory instead. Waits up to wait_ms for another holder, or for
// as long as keep_waiting, asked after each try that found another holder,
// says so: keep_waiting paces the tries with pauses of its own. After that
// busy() is true. When no lock can be had at all, locked() is false and
// busy() too. Released by the destructor.
class FileLock {
 public:
  FileLock(const char* lock_dos_path, int wait_ms);
  FileLock(const char* lock_dos_path, const std::function<bool()>& keep_waiting);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool locked() const { return fd_ >= 0; }
  // Not locked because another holder kept the lock for all of wait_ms.
  bool busy() const { return busy_; }

 private:
  int fd_ = -1;
  bool busy_ = false;
};

}  // namespace platform
