/*
 * Replaces, backs up and publishes single files of the user by building the content under a
 * temporary name and then moving or linking it into place. find_user_file resolves the links and
 * records owner, mode and identity in a UserFile, which the later steps use without looking again.
 * The order is find, prepare, back up, commit: after the commit's rename the path names the new
 * file, so a backup made then would keep the wrong content. Temporary names come from
 * create_beside, and remove_user_leftovers parses that same pattern.
 */
#include "platform/files/user_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/files/dos_files_internal.h"
#include "platform/files/end_cleanup.h"
#include "platform/files/whole_files.h"

namespace platform {
namespace {

using detail::count_file_call;
using detail::directory_of;
using detail::create_beside;
using detail::note_file_call;
using detail::sync_directory_of;
using detail::system_failure;

std::string real_path(const std::string& path) {
  char buffer[PATH_MAX];
  return ::realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

// True for a path strictly below dir, not for dir itself. The character after the prefix must be a
// slash: with dir "/home/u", "/home/ux/f" has 'x' at index 7 and is outside. The root already ends
// in its slash, so it is a case of its own.
bool inside(const std::string& path, const std::string& dir) {
  if (dir.empty() || path.size() <= dir.size() || path.compare(0, dir.size(), dir) != 0) return false;
  return dir == "/" || path[dir.size()] == '/';
}

// Writes, syncs and closes the new file, each a counted call.
bool fill(int fd, const std::string& text) {
  const bool ok = write_file(fd, text.data(), text.size()).ok() && sync_file(fd).ok();
  // The close stands first in the condition so that it runs after a failed write too; callers must
  // not close fd again.
  return close_file(fd).ok() && ok;
}

void discard(const std::string& temp) {
  // Clean-up must not hide why the save failed, so errno is put back after the unlink.
  int saved = errno;
  ::unlink(temp.c_str());
  forget_removal();
  errno = saved;
}

}  // namespace

ResultOf<UserFile> find_user_file(const char* host_path) {
  UserFile file;
  if (!host_path || !*host_path) return fail("no file named");
  if (!count_file_call()) return system_failure();
  std::string path = host_path;
  struct stat info{};
  bool found = false;
  int links = 0;
  // A name with nothing behind it is no failure: the result then has exists false and path set to
  // where the links lead.
  if (!detail::follow_links(path, info, found, links)) return system_failure();
  file.through_link = links > 0;
  if (found) {
    file.exists = true;
    file.regular = S_ISREG(info.st_mode);
    file.owned = info.st_uid == ::geteuid();
    file.mode = info.st_mode & 07777;
    file.owner = info.st_uid;
    file.group = info.st_gid;
    file.device = info.st_dev;
    file.inode = info.st_ino;
  }
  file.path = path;
  if (file.exists) {
    const char* home = std::getenv("HOME");
    // Both sides are resolved because $HOME may itself lead through a link. A path that cannot be
    // resolved comes back empty and counts as outside.
    file.in_home = home && *home == '/' && inside(real_path(path), real_path(home));
  }
  return file;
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

ResultOf<std::string> prepare_user_replacement(const UserFile& file, const std::string& text) {
  if (!count_file_call()) return system_failure();
  std::string temp;
  // Created as 0600 so that nobody else can open the text before the old owner and mode are set.
  int fd = create_beside(file.path, 0600, temp);
  if (fd < 0) return system_failure();
  // The owner first: a change of owner may clear mode bits.
  bool owner_kept = ::fchown(fd, file.owner, file.group) == 0 || file.owner == ::geteuid();
  // A failed fchown is accepted when the old owner is the effective user: the new file is already
  // theirs, so at most the group differs. fchmod sets the exact bits, which the umask would have
  // cut at creation.
  if (!owner_kept || ::fchmod(fd, static_cast<mode_t>(file.mode)) != 0) {
    Failure failed = system_failure();
    ::close(fd);
    discard(temp);
    return failed;
  }
  if (!fill(fd, text)) {
    Failure failed = system_failure();
    discard(temp);
    return failed;
  }
  return temp;
}

Result commit_user_replacement(const UserFile& file, const std::string& temp) {
  if (!count_file_call()) return system_failure();
  note_file_call("rename", temp, file.path);
  if (::rename(temp.c_str(), file.path.c_str()) != 0) return system_failure();
  // The temporary name is gone after the rename, so its pending removal is dropped. When the
  // rename fails the file stays, for discard_user_replacement to remove.
  forget_removal();
  // The new file is in place now, whatever the directory's sync says.
  sync_directory_of(file.path);
  return {};
}

void discard_user_replacement(const std::string& temp) {
  if (!temp.empty()) discard(temp);
}

Result back_up_user_file(const UserFile& file, const char* backup_path) {
  if (!backup_path) return fail("no backup named");
  if (!count_file_call()) return system_failure();
  note_file_call("link", file.path, backup_path);
  // The link holds on to the present file itself; the later rename moves just the original name to
  // the new file, leaving the old content under backup_path.
  if (::link(file.path.c_str(), backup_path) == 0) {
    if (sync_directory_of(backup_path)) return {};
    Result failed = system_failure();
    (void)remove_user_file(backup_path);
    return failed;
  }
  // EEXIST: the name is taken. Other refusals: a file system without hard
  // links, or one that keeps them from this user; a copy serves there.
  if (errno == EEXIST) return system_failure();
  int fd = detail::open_retrying(file.path.c_str(), O_RDONLY | O_NOFOLLOW);
  if (fd < 0) return system_failure();
  std::string text;
  char buffer[8192];
  ssize_t got;
  // An interrupted read goes round again without appending; the loop ends with got at 0 for the
  // end of the file or negative for an error.
  while ((got = ::read(fd, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR))
    if (got > 0) text.append(buffer, static_cast<std::size_t>(got));
  if (got < 0) {
    Result failed = system_failure();
    ::close(fd);
    return failed;
  }
  ::close(fd);
  // Execute and special bits are dropped, so 0755 becomes 0644 and 0600 stays 0600, before the
  // umask applies.
  return publish_user_file(backup_path, text, file.mode & 0666);
}

// Compares device and inode, since inode numbers are unique only within one file system. lstat
// keeps a symbolic link to the file from counting as a second name. The identity in file dates
// from find_user_file, so it still matches a backup after the original name was replaced.
bool is_second_name(const char* host_path, const UserFile& file) {
  if (!count_file_call() || !host_path || !file.exists) return false;
  struct stat info{};
  return ::lstat(host_path, &info) == 0 && S_ISREG(info.st_mode) && info.st_dev == file.device &&
         info.st_ino == file.inode;
}

void remove_user_leftovers(const char* host_path) {
  if (!host_path || !*host_path) return;
  const std::string path = host_path;
  const std::string dir = directory_of(path);
  // Without a slash, npos + 1 wraps to 0 and the whole path is the base name.
  const std::string base = path.substr(path.find_last_of('/') + 1);
  DIR* listing = ::opendir(dir.c_str());
  if (!listing) return;
  constexpr std::string_view kMark = ".velmor-new-";
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    const std::size_t mark = name.rfind(kMark);
    if (name.substr(0, base.size()) != base || mark == std::string_view::npos || mark < base.size()) continue;
    // ".velmor-new-PID-N", as create_beside names them.
    const std::string_view tail = name.substr(mark + kMark.size());
    const std::size_t dash = tail.find('-');
    auto digits = [](std::string_view s) {
      // At most nine digits keeps the number within pid_t. For ".velmor-new-4711-2" the two parts
      // tested are "4711" and "2"; a further dash fails the test.
      return !s.empty() && s.size() < 10 && s.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (dash == std::string_view::npos || !digits(tail.substr(0, dash)) || !digits(tail.substr(dash + 1)))
      continue;
    const pid_t pid = static_cast<pid_t>(std::stol(std::string(tail.substr(0, dash))));
    // Signal 0 sends nothing and merely tests for the process. EPERM means that it exists under
    // another user, so ESRCH alone shows that it is gone.
    if (pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) continue;  // a run still going
    const std::string leftover = (dir == "/" ? "" : dir) + "/" + std::string(name);
    struct stat info{};
    if (::lstat(leftover.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
      continue;
    note_file_call("delete", leftover);
    ::unlink(leftover.c_str());
  }
  ::closedir(listing);
}

Result publish_user_file(const char* host_path, const std::string& text, unsigned mode) {
  if (!host_path) return fail("no file named");
  return write_whole(host_path, text, WholeMode::new_only, mode);
}

Result remove_user_file(const char* host_path) {
  if (!host_path) return fail("no file named");
  if (!count_file_call()) return system_failure();
  note_file_call("delete", host_path);
  if (::unlink(host_path) != 0) return system_failure();
  return {};
}

}  // namespace platform
