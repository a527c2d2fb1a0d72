/*
 * Replaces a file's content by way of a new file in the same folder that is renamed over the old
 * one, so the name leads to either the old content or the new. A Replacement carries the state:
 * find_replacement fills in the target, create_replacement adds the temporary name, and
 * commit_replacement or discard_replacement ends its use. back_up_replaced has to run before the
 * commit, while the target still names the old content, and sync_replacement_directory after it.
 * The steps go through the shared call count, so an armed failure can hit them. FileLock is
 * separate and keeps savers apart with flock.
 */
#include "platform/files/file_replace.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/clock.h"
#include "platform/files/dos_files_internal.h"

namespace platform {
namespace {

using detail::checked;
using detail::count_file_call;
using detail::directory_of;
using detail::note_file_call;
using detail::open_retrying;
using detail::sync_host_directory;
using detail::system_failure;

std::string name_of(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "velmor.dat" -> "velmor.new", "list" -> "list.new".
std::string new_name_of(const std::string& name) {
  // A dot in first place is no extension: ".velmor" becomes ".velmor.new", not ".new".
  std::size_t dot = name.find_last_of('.');
  return (dot == std::string::npos || dot == 0 ? name : name.substr(0, dot)) + ".new";
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool starts_with_ci(const std::string& text, const std::string& prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (lower(text[i]) != lower(prefix[i])) return false;
  return true;
}

// With base "velmor.new" this takes "VELMOR.NEW" and "velmor.new-123-4" but not "velmor.newer",
// whose next character is not a dash.
bool is_leftover(const std::string& entry, const std::string& base) {
  return starts_with_ci(entry, base) &&
         (entry.size() == base.size() || entry[base.size()] == '-');
}

bool is_regular(const std::string& path) {
  struct stat info{};
  return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

Result find_replacement(const char* dos_path, Replacement& replacement) {
  replacement = Replacement{};
  if (!count_file_call()) return system_failure();
  ResultOf<std::string> found_path = host_path(dos_path);
  if (!found_path) return found_path.status();
  std::string& path = found_path.value();
  struct stat info{};
  bool found = false;
  int links = 0;
  // path is moved on to the end of the links, so the later rename replaces the target; renaming
  // over the first name would replace the link itself.
  if (!detail::follow_links(path, info, found, links)) return system_failure();
  // Nothing there is a new file, or the missing target of a link: made there.
  if (found) {
    replacement.exists = true;
    replacement.regular = S_ISREG(info.st_mode);
    replacement.mode = info.st_mode & 07777;
  }
  replacement.file = path;
  return {};
}

ResultOf<FileHandle> create_replacement(Replacement& replacement) {
  // Counts on across calls, so one process does not reuse a name, while the pid in the name
  // separates processes: "velmor.new-123-1", then "velmor.new-123-2".
  static unsigned long made = 0;
  replacement.temp.clear();
  if (!count_file_call()) return system_failure();
  // The folder is the target's own because rename cannot cross file systems.
  const std::string base = directory_of(replacement.file) + "/" + new_name_of(name_of(replacement.file));
  const std::string own = base + "-" + std::to_string(::getpid()) + "-";
  for (int tries = 0; tries < 1000; ++tries) {
    std::string name = own + std::to_string(++made);
    int fd = open_retrying(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0644);
    if (fd < 0 && errno == EEXIST) continue;  // a leftover of a process with our pid
    if (fd < 0) return system_failure();
    // The old file's bits, so a list kept private stays private; writable,
    // as the save always made the data file.
    if (replacement.exists && ::fchmod(fd, static_cast<mode_t>(replacement.mode | S_IWUSR)) != 0) {
      // Taken before close and unlink, which may overwrite errno. temp is still empty here, so a
      // later discard has nothing to remove.
      const Failure refused = system_failure();
      ::close(fd);
      ::unlink(name.c_str());
      return refused;
    }
    replacement.temp = name;
    note_file_call("create", name, std::to_string(fd));
    return fd;
  }
  return detail::failure_of(EEXIST);
}

// Matches by name and ignores the pid inside it, so a temporary file still being written would go
// too: call this before create_replacement and while no other process is saving. Failures are not
// reported.
void remove_leftovers(const Replacement& replacement) {
  if (!count_file_call()) return;
  const std::string dir = directory_of(replacement.file);
  const std::string base = new_name_of(name_of(replacement.file));
  DIR* listing = ::opendir(dir.c_str());
  if (!listing) return;
  std::vector<std::string> found;
  while (dirent* entry = ::readdir(listing)) {
    if (is_leftover(entry->d_name, base)) found.push_back(dir + "/" + entry->d_name);
  }
  ::closedir(listing);
  // Deleting waits until the listing is closed, since changing a directory while readdir walks it
  // leaves open which entries are returned.
  for (const std::string& path : found) {
    if (!is_regular(path)) continue;  // a directory of that name is not ours
    note_file_call("delete", path);
    ::unlink(path.c_str());
  }
}

Result commit_replacement(const Replacement& replacement, const char* dos_path) {
  if (!count_file_call()) return system_failure();
  if (replacement.temp.empty()) return detail::failure_of(ENOENT);  // no new file was made
  note_file_call("rename", replacement.temp, dos_path);
  // On failure the old file stands untouched and temp keeps its name, so discard_replacement can
  // still remove the new file.
  return checked(::rename(replacement.temp.c_str(), replacement.file.c_str()) == 0);
}

void discard_replacement(Replacement& replacement) {
  if (replacement.temp.empty()) return;
  // When the armed failure hits, the file stays on disk though its name is forgotten;
  // remove_leftovers can find it later by its pattern.
  if (count_file_call()) {
    note_file_call("delete", replacement.temp);
    ::unlink(replacement.temp.c_str());
  }
  replacement.temp.clear();
}

Result back_up_replaced(const Replacement& replacement, const char* data_dos_path,
                        const char* backup_dos_path) {
  if (!replacement.exists || !replacement.regular) return {};
  if (!count_file_call()) return system_failure();
  ResultOf<std::string> backup = host_path(backup_dos_path);
  if (!backup) return backup.status();
  struct stat info{};
  if (::lstat(backup.value().c_str(), &info) == 0) {
    if (!S_ISREG(info.st_mode)) return detail::failure_of(EEXIST);  // not ours: left as it stands
    note_file_call("delete", backup_dos_path);
    if (::unlink(backup.value().c_str()) != 0) return system_failure();
  }
  // Looked up again: the new name is written as the program writes it.
  if (!count_file_call()) return system_failure();
  backup = host_path(backup_dos_path);
  if (!backup) return backup.status();
  note_file_call("link", data_dos_path, backup_dos_path);
  // A hard link gives the old content a second name without a moment in which the data file's own
  // name is missing.
  if (::link(replacement.file.c_str(), backup.value().c_str()) == 0) return {};
  if (errno == ENOENT) return {};  // gone meanwhile: nothing to keep
  // Another file system, or one without links.
  return copy_file(data_dos_path, backup_dos_path);
}

Result sync_replacement_directory(const Replacement& replacement, const char* dos_dir) {
  if (!count_file_call()) return system_failure();
  const ResultOf<std::string> found_dir = host_path(dos_dir);
  if (!found_dir) return found_dir.status();
  const std::string& dir = found_dir.value();
  note_file_call("sync_directory", dos_dir);
  Result flushed = checked(sync_host_directory(dir));
  const std::string real = directory_of(replacement.file);
  struct stat a{}, b{};
  // The two differ when the data file is a link into another folder: the rename then changed that
  // folder, so it is flushed as well. A failed stat counts as different, which costs at most a
  // second flush.
  bool same = ::stat(dir.c_str(), &a) == 0 && ::stat(real.c_str(), &b) == 0 &&
              a.st_dev == b.st_dev && a.st_ino == b.st_ino;
  // The first failure is the one reported, but the second flush is tried regardless.
  if (Result also = checked(same || sync_host_directory(real)); flushed && !also) flushed = also;
  return flushed;
}

// The deadline is fixed once, at construction. The lock is tried before the clock is asked, so a
// wait of 0 still makes one attempt; a wait of 25 tries at about 0, 10, 20 and 30 ms.
FileLock::FileLock(const char* lock_dos_path, int wait_ms)
    : FileLock(lock_dos_path, [until = monotonic_ms() + wait_ms] {
        if (monotonic_ms() >= until) return false;
        sleep_ms(10);
        return true;
      }) {}

// busy_ is set only when another holder outlasted keep_waiting; a bad path or a failed open
// returns without it.
FileLock::FileLock(const char* lock_dos_path, const std::function<bool()>& keep_waiting) {
  const ResultOf<std::string> found = host_path(lock_dos_path);
  if (!found) return;
  const std::string& path = found.value();
  // O_NONBLOCK keeps the open from hanging on a FIFO of that name, which the fstat check then
  // turns away.
  int fd = open_retrying(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK, 0600);
  struct stat info{};
  if (fd >= 0 && (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
    ::close(fd);
    fd = -1;
  }
  // Without a usable lock file the folder itself is locked; flock needs no write access to it.
  if (fd < 0) fd = open_retrying(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      fd_ = fd;
      return;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) break;
    // An interrupted attempt is repeated at once, without asking keep_waiting.
    if (errno == EWOULDBLOCK && !keep_waiting()) {
      busy_ = true;
      break;
    }
  }
  ::close(fd);
}

// The lock file stays on disk: if it were deleted, one process could lock the old file and another
// a new one of the same name.
FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);  // the lock goes with the descriptor
}

}  // namespace platform
