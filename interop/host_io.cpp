/*
 * Reads and writes whole files through POSIX descriptors, with "-" for the standard streams.
 * Failures come back as false with a text in error, taken from errno or worded here for a file of
 * the wrong kind. Writing goes to a temporary file that is renamed over the target only after its
 * content, mode and sync have succeeded, so the target is untouched until the last step.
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

// Appends to content, so on an error it holds what was read up to then. A read broken off by a
// signal is tried again.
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
  // write may take only part of the bytes; the loop goes on from where it stopped.
  while (done < content.size()) {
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

// "a" gives ".", "/a" gives "/", "/b/a" gives "/b".
std::string directory_of(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool read_whole_file(const std::string& path, std::string& content, std::string& error) {
  content.clear();
  if (path == "-") return read_all(STDIN_FILENO, content, error);
  // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO, so that the check
  // below can refuse it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  struct stat info{};
  // Asked of the open descriptor, so the file checked is the file read. If fstat fails, info is
  // still zero and the second message is given.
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

bool write_whole_file(const std::string& path, const std::string& content, std::string& error) {
  if (path == "-") {
    // A reader that went away is an error to report, not a signal to die of.
    std::signal(SIGPIPE, SIG_IGN);
    return write_all(STDOUT_FILENO, content, error);
  }
  // The real file behind a link gets the content, and the link stays.
  std::string target = path;
  // realpath gives null for a path that does not exist yet; target then stays as given.
  if (char* real = ::realpath(path.c_str(), nullptr)) {
    target = real;
    std::free(real);
  }
  struct stat info{};
  mode_t mode = 0666;  // as the umask allows, as any new file
  bool keep_mode = false;
  if (::stat(target.c_str(), &info) == 0) {
    if (!S_ISREG(info.st_mode)) {
      error = "not a regular file";
      return false;
    }
    mode = info.st_mode & 07777;
    keep_mode = true;
  }
  // In the target's own directory, since rename cannot cross file systems. mkostemp writes the
  // final name into temp.
  std::string temp = target + ".velmor-XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  // Must be called right after the failing call, before another one changes errno; returning false
  // lets it stand in the conditions below.
  const auto failed = [&] {
    error = std::strerror(errno);
    return false;
  };
  if (!keep_mode) {
    // The mask can be read only by setting it, so it is put back at once. It is applied by hand
    // because mkostemp creates the file for its owner alone: 0666 under a mask of 022 gives 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode &= ~mask;
  }
  // The sync comes before the rename, or a crash could leave the new name on a file without its
  // content. The first failure skips the rest and keeps its own message.
  bool ok = write_all(fd, content, error) && (::fchmod(fd, mode) == 0 || failed()) &&
            (::fsync(fd) == 0 || failed());
  // Closed in either case, but its error counts only when nothing failed before.
  if (::close(fd) != 0 && ok) ok = failed();
  if (ok && ::rename(temp.c_str(), target.c_str()) != 0) ok = failed();
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // Syncs the directory so that the rename itself lasts. The new file is in place by now, so a
  // failure here is not reported.
  const int dir = ::open(directory_of(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

}  // namespace interop
