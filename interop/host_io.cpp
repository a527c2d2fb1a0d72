/*
 * Reads a file or standard input whole, and writes a file so that its name shows either the old
 * content or the complete new one. FileWriter is used in the order open, write as often as needed,
 * commit: the bytes go through a buffer into a temporary file, which commit renames over the
 * target. A descriptor fd_ of 0 or more means an output is open, and the destructor discards a
 * temporary file that was not committed. The path "-" stands for standard input or output.
 */
#include "interop/host_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <cstring>

namespace interop {
namespace {

bool read_all(int fd, std::string& content, std::string& error) {
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got == 0) return true;
    if (got < 0) {
      if (errno == EINTR) continue;
      error = std::strerror(errno);
      return false;
    }
    content.append(buffer, static_cast<std::size_t>(got));
  }
}

bool write_all(int fd, const std::string& content, std::string& error) {
  std::size_t done = 0;
  while (done < content.size()) {
    // write may take fewer bytes than asked, so the loop goes on from where it stopped.
    const ssize_t put = ::write(fd, content.data() + done, content.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      error = std::strerror(errno);
      return false;
    }
    done += static_cast<std::size_t>(put);
  }
  return true;
}

std::string directory_of(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool read_whole_file(const std::string& path, std::string& content, std::string& error) {
  content.clear();
  if (path == "-") return read_all(STDIN_FILENO, content, error);
  // O_NONBLOCK keeps the open of a named pipe without a writer from waiting forever; the check
  // below then refuses it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  struct stat info{};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    error = S_ISDIR(info.st_mode) ? "a directory, not a file" : "not a regular file";
    ::close(fd);
    return false;
  }
  // Room for all of it at once: a large calendar is not copied as it grows.
  content.reserve(static_cast<std::size_t>(info.st_size) + 1);
  const bool ok = read_all(fd, content, error);
  ::close(fd);
  return ok;
}

FileWriter::~FileWriter() {
  if (fd_ >= 0 && !to_stdout_) {
    ::close(fd_);
    ::unlink(temp_.c_str());
  }
}

bool FileWriter::open(const std::string& path, std::string& error) {
  if (path == "-") {
    // A reader that went away is an error to report, not a signal to die of.
    std::signal(SIGPIPE, SIG_IGN);
    fd_ = STDOUT_FILENO;
    to_stdout_ = true;
    return true;
  }
  // The real file behind a link gets the content, and the link stays.
  target_ = path;
  if (char* real = ::realpath(path.c_str(), nullptr)) {
    target_ = real;
    std::free(real);
  }
  struct stat info{};
  mode_t mode = 0666;  // as the umask allows, as any new file
  if (::stat(target_.c_str(), &info) == 0) {
    if (!S_ISREG(info.st_mode)) {
      error = "not a regular file";
      return false;
    }
    mode = info.st_mode & 07777;
  } else {
    // The umask can only be read by setting it, so the second call puts it back. A mask of 022
    // turns 0666 into 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode &= ~mask;
  }
  mode_ = mode;
  // Beside the target, because rename cannot cross file systems. mkostemp makes the file with mode
  // 0600; commit sets the kept mode_.
  temp_ = target_ + ".velmor-XXXXXX";
  fd_ = ::mkostemp(temp_.data(), O_CLOEXEC);
  if (fd_ < 0) {
    error = std::strerror(errno);
    return false;
  }
  return true;
}

bool FileWriter::flush(std::string& error) {
  const bool ok = write_all(fd_, buffer_, error);
  buffer_.clear();
  return ok;
}

bool FileWriter::write(std::string_view bytes, std::string& error) {
  if (fd_ < 0) {
    error = "not open";
    return false;
  }
  buffer_.append(bytes);
  // True may mean only that the bytes are buffered; a write error can surface in a later call or
  // in commit.
  return buffer_.size() < (1u << 16) || flush(error);
}

bool FileWriter::commit(std::string& error) {
  if (fd_ < 0) {
    error = "not open";
    return false;
  }
  if (!flush(error)) return false;
  if (to_stdout_) {
    fd_ = -1;
    return true;
  }
  const auto failed = [&] {
    error = std::strerror(errno);
    return false;
  };
  // Mode and data reach the disk before the rename, so a crash cannot leave the target's name on
  // half-written content.
  bool ok = (::fchmod(fd_, mode_) == 0 || failed()) && (::fsync(fd_) == 0 || failed());
  // Closed in any case, but an earlier error keeps its message.
  if (::close(fd_) != 0 && ok) ok = failed();
  fd_ = -1;
  if (ok && ::rename(temp_.c_str(), target_.c_str()) != 0) ok = failed();
  if (!ok) {
    ::unlink(temp_.c_str());
    return false;
  }
  // Syncing the directory makes the rename itself last through a crash. The new file is already in
  // place, so a failure here is not reported.
  const int dir = ::open(directory_of(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

bool write_whole_file(const std::string& path, const std::string& content, std::string& error) {
  FileWriter file;
  // Each step needs the one before: commit must not follow a failed write, whose bytes flush has
  // already dropped.
  return file.open(path, error) && file.write(content, error) && file.commit(error);
}

}  // namespace interop
