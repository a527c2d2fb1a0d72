/*
 * Inspects, replaces, publishes and removes files named by host paths. A caller fills a UserFile
 * with find_user_file() and hands it to user_file_writable() or replace_user_file(), which work on
 * the resolved path and the owner, group and mode recorded in it. Both writers share one route:
 * create_beside() opens a new file in the target's directory, fill() writes, syncs and closes it,
 * and only then does it get the final name. Keeping both names in one directory lets a rename or
 * link do that in one step. Failures before that step go through discard().
 */
#include "platform/user_files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/dos_files_internal.h"
#include "platform/end_cleanup.h"

namespace platform {
namespace {

using detail::count_file_call;
using detail::directory_of;
using detail::note_file_call;

// An unresolvable path gives an empty string, which inside() answers with false on either side.
std::string real_path(const std::string& path) {
  char buffer[PATH_MAX];
  return ::realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

// Compares whole path components: with dir "/home/ann", "/home/ann/x" is inside, but
// "/home/annex/x" is not, since the character after the prefix is 'x' or 'e' rather than '/'. The
// directory itself does not count as inside.
bool inside(const std::string& path, const std::string& dir) {
  if (dir.empty() || path.size() <= dir.size() || path.compare(0, dir.size(), dir) != 0) return false;
  return dir == "/" || path[dir.size()] == '/';
}

// A short write continues from done; a write that takes nothing counts as failure, so the loop
// cannot spin.
bool write_whole(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t put = ::write(fd, text.data() + done, text.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<std::size_t>(put);
  }
  return true;
}

// A file of this process's own beside path, O_EXCL; its name in temp.
int create_beside(const std::string& path, unsigned mode, std::string& temp) {
  for (int n = 1; n < 1000; ++n) {
    temp = path + ".velmor-new-" + std::to_string(::getpid()) + "-" + std::to_string(n);
    int fd;
    do {
      fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  static_cast<mode_t>(mode));
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
      note_file_call("create", temp, std::to_string(fd));
      remove_host_at_end(temp.c_str());
      return fd;
    }
    // Only a taken name is worth another number; other errors would meet the next name as well.
    if (errno != EEXIST) break;
  }
  temp.clear();
  return -1;
}

// Writes, syncs and closes the new file, each a counted call.
bool fill(int fd, const std::string& text) {
  bool ok = count_file_call() && (note_file_call("write", std::to_string(fd)), write_whole(fd, text));
  ok = ok && count_file_call() && (note_file_call("sync", std::to_string(fd)), ::fsync(fd) == 0);
  bool closed = count_file_call();
  if (closed) note_file_call("close", std::to_string(fd));
  // close() stands first so that the descriptor is released even when the counted call was
  // refused. Callers therefore never close fd after fill().
  closed = ::close(fd) == 0 && closed;
  return ok && closed;
}

// Keeps errno, so a caller of publish_user_file() can still see EEXIST after the cleanup.
void discard(const std::string& temp) {
  int saved = errno;
  ::unlink(temp.c_str());
  forget_removal();
  errno = saved;
}

bool sync_directory_of(const std::string& path) {
  if (!count_file_call()) return false;
  note_file_call("sync_directory", directory_of(path));
  int fd = ::open(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

// A missing file is no failure: the result is true with exists false and path set.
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
    // Both sides are resolved, so a $HOME that is itself a symbolic link still matches.
    file.in_home = home && *home == '/' && inside(real_path(path), real_path(home));
  }
  return true;
}

bool running_as_root() { return ::geteuid() == 0; }

bool user_file_writable(const UserFile& file) {
  if (!count_file_call()) return false;
  // Opened, not asked with access(), which answers for the real user.
  int fd = ::open(file.path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool replace_user_file(const UserFile& file, const std::string& text) {
  if (!count_file_call()) return false;
  std::string temp;
  // Mode 0600 keeps others out until the owner and the final mode are set.
  int fd = create_beside(file.path, 0600, temp);
  if (fd < 0) return false;
  // The owner first: a change of owner may clear mode bits.
  bool owner_kept = ::fchown(fd, file.owner, file.group) == 0 || file.owner == ::geteuid();
  if (!owner_kept || ::fchmod(fd, static_cast<mode_t>(file.mode)) != 0) {
    ::close(fd);
    discard(temp);
    return false;
  }
  if (!fill(fd, text) || !count_file_call()) {
    discard(temp);
    return false;
  }
  note_file_call("rename", temp, file.path);
  if (::rename(temp.c_str(), file.path.c_str()) != 0) {
    discard(temp);
    return false;
  }
  // The rename used up the temporary name, so nothing is left to remove.
  forget_removal();
  // The new file is in place now, whatever the directory's sync says.
  sync_directory_of(file.path);
  return true;
}

bool publish_user_file(const char* host_path, const std::string& text, unsigned mode) {
  if (!count_file_call() || !host_path) return false;
  const std::string path = host_path;
  std::string temp;
  int fd = create_beside(path, mode & 0777, temp);
  if (fd < 0) return false;
  if (!fill(fd, text) || !count_file_call()) {
    discard(temp);
    return false;
  }
  // Never over a file that took the name meanwhile: a second name that
  // fails when the name is held, or, on a file system without links, a
  // rename that refuses to replace.
  note_file_call("link", temp, path);
  bool named = ::link(temp.c_str(), path.c_str()) == 0;
  if (!named && errno != EEXIST)
    named = ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0;
  // Also run on success: after link() it drops the extra name, after renameat2() that name is
  // already gone.
  discard(temp);
  if (!named) return false;
  if (!sync_directory_of(path)) {
    remove_user_file(host_path);
    return false;
  }
  return true;
}

bool remove_user_file(const char* host_path) {
  if (!count_file_call() || !host_path) return false;
  note_file_call("delete", host_path);
  return ::unlink(host_path) == 0;
}

}  // namespace platform
