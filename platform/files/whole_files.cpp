/*
 * Reads files whole up to a size limit, and writes them so that the target's name gets the content
 * only once it is complete. A WholeWriter goes through open, any number of writes and commit: open
 * creates a temporary file beside the target, write collects bytes and flushes them in chunks, and
 * commit syncs, closes and gives the file its name. fd_ and temp_ record what is still to be
 * cleaned up; a failed step or the destructor releases both through discard. The path "-" stands
 * for standard input or output and skips the temporary file.
 */
#include "platform/files/whole_files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/files/dos_files_internal.h"
#include "platform/files/end_cleanup.h"

namespace platform {
namespace {

using detail::count_file_call;
using detail::directory_of;
using detail::note_file_call;

constexpr std::size_t kWriteChunk = 1u << 16;

Result read_all(int fd, std::string& text, std::size_t max_bytes) {
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got == 0) return {};
    if (got < 0) {
      if (errno == EINTR) continue;
      return platform::fail(std::strerror(errno));
    }
    // Tested before appending, so text never exceeds the limit; exactly max_bytes is still
    // accepted.
    if (text.size() + static_cast<std::size_t>(got) > max_bytes)
      return platform::fail("larger than " + std::to_string(max_bytes) + " bytes");
    text.append(buffer, static_cast<std::size_t>(got));
  }
}

// Works upwards until a folder exists, then makes the missing ones on the way back. The recursion
// stops at "/" and ".", which directory_of returns unchanged. EEXIST from mkdir is accepted
// because another process may have made the folder after the stat.
bool make_folders(const std::string& dir) {
  struct stat info{};
  if (::stat(dir.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return true;
    errno = ENOTDIR;
    return false;
  }
  const std::string parent = directory_of(dir);
  if (parent != dir && !make_folders(parent)) return false;
  return ::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

// Gives the complete new file the name, never over a file that holds it:
// a second name, which fails when the name is held, or, on a file system
// without links, a rename that refuses to replace.
bool name_new_file(const std::string& temp, const std::string& path) {
  note_file_call("link", temp, path);
  // After a successful link the file has two names and the caller removes temp; after the rename
  // below temp is already gone, and that removal finds nothing.
  if (::link(temp.c_str(), path.c_str()) == 0) return true;
  if (errno == EEXIST) return false;
  return ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0;
}

}  // namespace

namespace detail {

// Tries up to 999 names: for "a.txt" in process 4711 these are "a.txt.velmor-new-4711-1", then
// "-2" and so on while a name is taken. remove_user_leftovers reads the process number out of this
// pattern, so both must change together.
int create_beside(const std::string& path, unsigned mode, std::string& temp) {
  for (int n = 1; n < 1000; ++n) {
    temp = path + ".velmor-new-" + std::to_string(::getpid()) + "-" + std::to_string(n);
    const int fd = detail::open_retrying(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, mode);
    if (fd >= 0) {
      note_file_call("create", temp, std::to_string(fd));
      remove_host_at_end(temp.c_str());
      return fd;
    }
    if (errno != EEXIST) break;
  }
  // Left set, temp would make the caller's clean-up delete a file that somebody else holds under
  // that name.
  temp.clear();
  return -1;
}

bool sync_directory_of(const std::string& path) {
  if (!count_file_call()) return false;
  note_file_call("sync_directory", directory_of(path));
  return detail::sync_host_directory(directory_of(path));
}

}  // namespace detail

using detail::create_beside;
using detail::sync_directory_of;

WholeRead read_whole(const std::string& path, std::size_t max_bytes) {
  WholeRead out;
  if (path == "-") {
    out.exists = true;
    if (!count_file_call()) out.status = platform::fail(std::strerror(errno));
    else out.status = read_all(STDIN_FILENO, out.text, max_bytes);
    return out;
  }
  const int fd = count_file_call()
                     ? detail::open_retrying(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY)
                     : -1;
  if (fd < 0) {
    // Any reason but ENOENT counts as existing, so an unreadable file is not taken for a missing
    // one.
    out.exists = errno != ENOENT;
    out.status = platform::fail(std::strerror(errno));
    return out;
  }
  out.exists = true;
  struct stat info{};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    out.status = platform::fail(S_ISDIR(info.st_mode) ? "a directory, not a file" : "not a regular file");
  } else if (static_cast<std::uint64_t>(info.st_size) > max_bytes) {
    out.status = platform::fail("larger than " + std::to_string(max_bytes) + " bytes");
  } else {
    // 077 covers all bits of group and others: 0600 passes, 0640 does not.
    out.private_to_user = info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Room for all of it at once: a large calendar is not copied as it grows.
    out.text.reserve(static_cast<std::size_t>(info.st_size) + 1);
    if (!count_file_call()) out.status = platform::fail(std::strerror(errno));
    else out.status = read_all(fd, out.text, max_bytes);
  }
  // The close runs in every case, but its failure is reported only when reading went well, so the
  // first cause is kept. Text read before a failure is then thrown away.
  if (Result closed = close_file(fd); !closed && out.status) out.status = closed;
  if (!out.status) out.text.clear();
  return out;
}

WholeWriter::WholeWriter(WholeMode mode, unsigned new_mode) : mode_(mode), new_mode_(new_mode & 0777) {}

WholeWriter::~WholeWriter() { discard(); }

// Reports errno and abandons the save. It hides the function of the same name in the namespace, so
// failures with a text of their own call platform::fail, which cleans up nothing.
Result WholeWriter::fail() {
  const int saved = errno;
  Result failed = platform::fail(std::strerror(saved));
  discard();
  errno = saved;
  return failed;
}

// May be called repeatedly, and does nothing after a successful commit. Standard output is let go
// without being closed, as the process still owns it.
void WholeWriter::discard() {
  if (to_stdout_) {
    fd_ = -1;
    return;
  }
  const int saved = errno;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    forget_removal();
    temp_.clear();
  }
  errno = saved;
}

Result WholeWriter::open(const std::string& path) {
  if (path == "-") {
    // A reader that went away is an error to report, not a signal to die of.
    std::signal(SIGPIPE, SIG_IGN);
    fd_ = STDOUT_FILENO;
    to_stdout_ = true;
    return {};
  }
  target_ = path;
  if (!count_file_call()) return fail();
  struct stat info{};
  bool found = false;
  if (mode_ == WholeMode::keep_owner_and_mode) {
    int links = 0;
    // target_ becomes the real file, so the later rename leaves the link in place. In the other
    // modes the name is used as given.
    if (!detail::follow_links(target_, info, found, links)) return fail();
    if (found && !S_ISREG(info.st_mode)) return platform::fail("not a regular file");
  } else if (mode_ == WholeMode::private_to_user) {
    const std::string dir = directory_of(target_);
    if (!make_folders(dir))
      return platform::fail("the folder " + dir + " could not be made (" + std::strerror(errno) + ")");
  }
  if (!count_file_call()) return fail();
  // A file that replaces another starts as 0600 and gets the old bits below, once its owner is
  // set.
  const unsigned create_mode = found ? 0600 : mode_ == WholeMode::private_to_user ? 0600 : new_mode_;
  fd_ = create_beside(target_, create_mode, temp_);
  if (fd_ < 0) return fail();
  if (found) {
    // The owner first: a change of owner may clear mode bits.
    const bool owner_kept = ::fchown(fd_, info.st_uid, info.st_gid) == 0 || info.st_uid == ::geteuid();
    if (!owner_kept) errno = EPERM;
    if (!owner_kept || ::fchmod(fd_, info.st_mode & 07777) != 0) return fail();
  }
  return {};
}

// The buffer is emptied even when the write fails. A failure also resets fd_, so later writes and
// the commit answer "not open".
Result WholeWriter::flush() {
  const bool ok = write_file(fd_, buffer_.data(), buffer_.size()).ok();
  buffer_.clear();
  if (!ok) return fail();
  return {};
}

Result WholeWriter::write(std::string_view bytes) {
  if (fd_ < 0) return platform::fail("not open");
  buffer_.append(bytes);
  // Two writes of 40000 bytes show the effect: the first stays in memory, the second brings the
  // buffer to 80000, past 65536, and all of it goes out at once.
  if (buffer_.size() < kWriteChunk) return {};
  return flush();
}

Result WholeWriter::commit() {
  if (fd_ < 0) return platform::fail("not open");
  if (Result flushed = flush(); !flushed) return flushed;
  if (to_stdout_) {
    fd_ = -1;
    return {};
  }
  // The content must reach the disk before the name does; otherwise a power cut could leave the
  // name on an incomplete file.
  if (!sync_file(fd_)) return fail();
  const int fd = fd_;
  fd_ = -1;  // released by the close, whatever it says
  if (!close_file(fd) || !count_file_call()) return fail();
  if (mode_ == WholeMode::new_only) {
    if (!name_new_file(temp_, target_)) return fail();
    discard();  // the second name goes; the file stays under its own
    // No older file was replaced here, so the new name can be taken back when its directory entry
    // cannot be synced. After the rename below the old file is gone and there is nothing to return
    // to.
    if (!sync_directory_of(target_)) {
      const int saved = errno;
      if (count_file_call()) {
        note_file_call("delete", target_);
        ::unlink(target_.c_str());
      }
      errno = saved;
      return platform::fail(std::strerror(saved));
    }
    return {};
  }
  note_file_call("rename", temp_, target_);
  if (::rename(temp_.c_str(), target_.c_str()) != 0) return fail();
  temp_.clear();
  forget_removal();
  // The new file is in place now, whatever the directory's sync says.
  sync_directory_of(target_);
  return {};
}

// On an early return the writer's destructor removes the temporary file.
Result write_whole(const std::string& path, std::string_view text, WholeMode mode, unsigned new_mode) {
  WholeWriter file(mode, new_mode);
  if (Result opened = file.open(path); !opened) return opened;
  if (Result written = file.write(text); !written) return written;
  return file.commit();
}

Result write_standard_output(std::string_view text) {
  // The mode has no effect here, because open returns for "-" before looking at it.
  return write_whole("-", text, WholeMode::keep_owner_and_mode);
}

}  // namespace platform
