#pragma once
// Files read and written whole by host path, outside the drive table: the
// sync's settings and state, the files velmor-cal reads and writes for the
// user, the user's start-up files and the rescue files. "-" is standard
// input or output. Every step is one counted file-system call with the
// failure injection and call record of dos_files.h.
//
// A write never leaves a file half-written under its name: the bytes go
// into a file of this process's own beside it (O_EXCL), which is synced and
// only then given the name; then the directory is synced. On any failure
// the old file is as it was and the new one is removed, also when a signal
// ends the program meanwhile.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace platform {

struct WholeRead {
  bool exists = false;           // an entry stands at the name ("-": always)
  std::string text;              // its bytes
  bool private_to_user = false;  // owned by this user, no group or other bits
  Result status;                 // failed with the reason when not read (also when nothing stands there)
};

// Only a regular file (or "-") of at most max_bytes is read: a directory or
// a FIFO is refused with the reason.
WholeRead read_whole(const std::string& path, std::size_t max_bytes = SIZE_MAX);

enum class WholeMode {
  // The real file behind symbolic links gets the bytes and the links stay;
  // an existing file keeps its owner, group and permission bits (an owner
  // that cannot be kept is a failure, a group is not); a new file is made
  // with new_mode as the umask allows. Only a regular file is replaced.
  keep_owner_and_mode,
  // Read by its user alone: mode 0600, the folders up to it made (0700)
  // first; the name itself is replaced.
  private_to_user,
  // A new file only, mode new_mode as the umask allows: never over a file
  // that stands at the name or takes it meanwhile (false, errno EEXIST).
  new_only,
};

// Writes a file piece by piece: open, write as often as needed, commit.
// Each call fails with the reason, after which nothing more is written;
// left without a commit, the new bytes are removed.
class WholeWriter {
 public:
  explicit WholeWriter(WholeMode mode, unsigned new_mode = 0666);
  WholeWriter(const WholeWriter&) = delete;
  WholeWriter& operator=(const WholeWriter&) = delete;
  ~WholeWriter();
  Result open(const std::string& path);
  Result write(std::string_view bytes);
  Result commit();

 private:
  Result flush();
  Result fail();
  void discard();
  WholeMode mode_;
  unsigned new_mode_;
  int fd_ = -1;
  bool to_stdout_ = false;
  std::string target_, temp_, buffer_;
};

// The whole text through a WholeWriter.
Result write_whole(const std::string& path, std::string_view text, WholeMode mode, unsigned new_mode = 0666);

// Every byte of text to standard output, or the reason.
Result write_standard_output(std::string_view text);

}  // namespace platform
