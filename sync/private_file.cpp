/*
 * Reads a text file together with a verdict on who may see it, and replaces one through a
 * temporary file beside it. write_private_file makes the missing folders, writes and syncs the new
 * file, renames it over the old one and then syncs the folder, in that order: a rename before the
 * data is on disk could leave an empty or partial file after a power cut. read_text_file takes
 * type, size, owner and mode from the open descriptor, so they belong to the very file whose bytes
 * are read.
 */
#include "sync/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace caldav {
namespace {

// Settings and state are small; a bigger file is not one of ours.
constexpr off_t kMaxFile = 512 << 20;

std::string folder_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The recursion climbs until a folder exists or folder_of gives the same name back, as it does for
// "/" and ".". EEXIST is success because another process may make the folder between the stat and
// the mkdir.
bool make_folders(const std::string& dir) {
  struct stat st{};
  if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  std::string parent = folder_of(dir);
  if (parent != dir && !make_folders(parent)) return false;
  return ::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

bool write_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

FileText read_text_file(const std::string& path) {
  FileText out;
  // O_NONBLOCK keeps the open from hanging on a FIFO with no writer; the S_ISREG test below then
  // turns it away.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    if (errno != ENOENT) out.error = std::strerror(errno);
    return out;
  }
  out.exists = true;
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxFile) {
    ::close(fd);
    out.error = "not a regular file of a sensible size";
    return out;
  }
  out.private_to_user = st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      out.error = std::strerror(errno);
      break;
    }
    if (n == 0) break;
    out.text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return out;
}

std::string write_private_file(const std::string& path, const std::string& text) {
  std::string dir = folder_of(path);
  if (!make_folders(dir)) return "can't make the folder " + dir + ": " + std::strerror(errno);
  std::random_device random;
  std::string temp;
  int fd = -1;
  for (int tries = 0; fd < 0 && tries < 20; ++tries) {
    temp = path + ".new-" + std::to_string(::getpid()) + "-" + std::to_string(random() % 1000000);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return "can't write " + path + ": " + std::strerror(errno);
  bool ok = write_all(fd, text) && ::fsync(fd) == 0;
  // Saved before close and unlink can overwrite errno.
  int saved = errno;
  ok = ::close(fd) == 0 && ok;
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    saved = errno;
    ok = false;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return "can't write " + path + ": " + std::strerror(saved ? saved : EIO);
  }
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return {};
}

}  // namespace caldav
