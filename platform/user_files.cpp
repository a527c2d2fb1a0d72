/*
 * Looks up a user's file by host path and records what stands there. find_user_file fills a
 * UserFile, whose resolved path user_file_writable then opens as a test, while remove_user_file
 * works on the name it is given. These three count a file call first and fail if that is refused.
 */
#include "platform/user_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/dos_files_internal.h"

namespace platform {
namespace {

using detail::count_file_call;
using detail::note_file_call;

std::string real_path(const std::string& path) {
  char buffer[PATH_MAX];
  return ::realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

// Strictly below dir, by whole names: for /home/al, /home/al/x passes, but /home/alan/x and
// /home/al itself do not. An empty string from a failed real_path gives false.
bool inside(const std::string& path, const std::string& dir) {
  if (dir.empty() || path.size() <= dir.size() || path.compare(0, dir.size(), dir) != 0) return false;
  return dir == "/" || path[dir.size()] == '/';
}

}  // namespace

// A missing entry can still give true, with exists false; after false, file holds only defaults.
bool find_user_file(const char* host_path, UserFile& file) {
  file = UserFile{};
  if (!count_file_call() || !host_path || !*host_path) return false;
  std::string path = host_path;
  struct stat info{};
  bool found = false;
  int links = 0;
  if (!detail::follow_links(path, info, found, links)) return false;
  file.through_link = links > 0;
  if (found) {
    file.exists = true;
    file.regular = S_ISREG(info.st_mode);
    file.owned = info.st_uid == ::geteuid();
    file.mode = info.st_mode & 07777;
    file.owner = info.st_uid;
    file.group = info.st_gid;
  }
  file.path = path;
  if (file.exists) {
    const char* home = std::getenv("HOME");
    file.in_home = home && *home == '/' && inside(real_path(path), real_path(home));
  }
  return true;
}

bool running_as_root() { return ::geteuid() == 0; }

// Without O_CREAT or O_TRUNC the test changes no content, and O_NONBLOCK keeps a FIFO without a
// reader from hanging it.
bool user_file_writable(const UserFile& file) {
  if (!count_file_call()) return false;
  // Opened, not asked with access(), which answers for the real user.
  int fd = ::open(file.path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool remove_user_file(const char* host_path) {
  if (!count_file_call() || !host_path) return false;
  note_file_call("delete", host_path);
  // Removes a symbolic link itself, not its target.
  return ::unlink(host_path) == 0;
}

}  // namespace platform
