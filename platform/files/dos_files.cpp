/*
 * Offers DOS-style file calls on top of the host's files. A path with a drive letter and either
 * kind of slash is split by parse_path, turned into a host path by resolve without regard to
 * letter case, and passed to the system call; calls on an open handle use the descriptor directly.
 * Only C: has a host directory, under the user's data directory, made when first needed. The table
 * drives holds that directory and the current directories for all calls. File operations ask
 * count_file_call first, where a test can arm a failure.
 */
#include "platform/files/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/ascii_case.h"
#include "platform/files/dos_files_internal.h"
#include "platform/files/file_test_controls.h"
#include "platform/files/host_files.h"

namespace platform {
namespace {

using Components = std::vector<std::string>;

// What is known of the drives, shared by all calls here. Nothing in it may be used before
// load_drives() has run.
struct DriveTable {
  bool loaded = false;
  std::string c_root;     // host directory of C:, empty: no home to put it in
  bool c_ready = false;   // made or found on disk
  bool make_c = true;     // false: C: is looked at, not made
  char current = 'C';
  // Indexed by letter - 'A', so each drive keeps its own current directory, as under DOS; an empty
  // list is the root.
  std::array<Components, 26> current_dirs{};
};

DriveTable drives;

using detail::checked;
using detail::count_file_call;
using detail::note_file_call;
using detail::system_failure;

// Reads the environment once; later changes to the variables count only after reset_drives().
void load_drives() {
  if (drives.loaded) return;
  drives.loaded = true;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  if (xdg && *xdg == '/') {  // a relative value is no base directory
    drives.c_root = std::string(xdg) + "/velmor";
  } else if (home && *home) {
    drives.c_root = std::string(home) + "/.local/share/velmor";
  }
}

bool is_separator(char c) { return c == '\\' || c == '/'; }

// The entry of a host directory that stands for name: the exact name when
// it exists, else the first case-insensitive match in name order, else the
// name as written (a name to be created).
std::string match_component(const std::string& dir, const std::string& name) {
  std::string exact = dir + "/" + name;
  struct stat info{};
  // lstat looks at the entry itself, so a link that leads nowhere still counts as an existing
  // name.
  if (::lstat(exact.c_str(), &info) == 0) return name;
  DIR* listing = ::opendir(dir.c_str());
  if (!listing) return name;
  std::string best;
  while (dirent* entry = ::readdir(listing)) {
    // Taking the smallest name in byte order makes the choice independent of the order readdir
    // gives: for data.txt, DATA.TXT wins over Data.txt.
    if (same_any_case(entry->d_name, name) && (best.empty() || best > entry->d_name)) {
      best = entry->d_name;
    }
  }
  ::closedir(listing);
  return best.empty() ? name : best;
}

// Splits a DOS path into its drive and its components from that drive's
// root, with "." and ".." applied (".." at the root stays there).
bool parse_path(const char* dos_path, char& letter, Components& parts) {
  // Set ahead of the checks so that each return of false carries it; it means nothing when the
  // parse succeeds.
  errno = EINVAL;  // a malformed path
  if (!dos_path) return false;
  load_drives();
  const char* rest = dos_path;
  letter = drives.current;
  if (rest[0] && rest[1] == ':') {
    letter = ascii_upper(rest[0]);
    if (letter < 'A' || letter > 'Z') return false;
    rest += 2;
  }
  parts.clear();
  // A path without a leading separator starts from the current directory of its own drive: with C:
  // in \WORK, C:A\..\B gives WORK, B, while C:\B gives B alone.
  if (!is_separator(*rest)) parts = drives.current_dirs[letter - 'A'];
  std::string name;
  // The loop also handles the closing null character, so that the last component is stored before
  // it stops.
  for (const char* p = rest;; ++p) {
    if (*p && !is_separator(*p)) {
      name += *p;
      continue;
    }
    // Doubled or trailing separators leave an empty name, which is passed over.
    if (name == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!name.empty() && name != ".") {
      parts.push_back(name);
    }
    name.clear();
    if (!*p) break;
  }
  return true;
}

// The host path of a parsed DOS path; found receives the names as they stand
// on disk (or as written where they do not exist).
bool resolve(char letter, const Components& parts, std::string& out, Components* found = nullptr) {
  // This may make the directory of C: on disk, so even resolving a path can write there.
  std::string root = drive_root(letter);
  if (root.empty()) {
    errno = ENXIO;  // drive not ready
    return false;
  }
  out = root;
  if (found) found->clear();
  // Each name is looked up in the directory matched so far. From the first one that does not
  // exist, the rest stay as written, because there is no directory to list.
  for (const std::string& part : parts) {
    std::string name = match_component(out, part);
    out += "/";
    out += name;
    if (found) found->push_back(name);
  }
  return true;
}

bool resolve_path(const char* dos_path, std::string& out) {
  char letter = 0;
  Components parts;
  return parse_path(dos_path, letter, parts) && resolve(letter, parts, out);
}

// Gives -1 on failure, also when the path cannot be resolved. The mode matters only for a file
// that is created, and the umask still applies to it.
FileHandle open_with(const char* dos_path, int flags) {
  std::string path;
  if (!count_file_call() || !resolve_path(dos_path, path)) return -1;
  return detail::open_retrying(path.c_str(), flags, 0644);
}

// Only a regular file of that name: a directory, or a link to something
// else, is not ours to change.
Result set_write_bit(const char* dos_path, bool writable) {
  std::string path;
  if (!count_file_call() || !resolve_path(dos_path, path)) return system_failure();
  struct stat info{};
  if (::lstat(path.c_str(), &info) != 0) return system_failure();
  if (!S_ISREG(info.st_mode)) return detail::failure_of(EPERM);
  mode_t mode = info.st_mode & 07777;
  // Only the owner's write bit changes: 0664 becomes 0464 when made read-only, and 0664 again when
  // cleared.
  mode = writable ? (mode | S_IWUSR) : (mode & ~static_cast<mode_t>(S_IWUSR));
  return checked(::chmod(path.c_str(), mode) == 0);
}

ResultOf<FileHandle> handle_of(FileHandle fd) {
  if (fd < 0) return system_failure();
  return fd;
}

// Follows links, and gives false for whatever goes wrong, not just for a missing file.
bool stat_path(const char* dos_path, struct stat& info) {
  std::string path;
  return count_file_call() && resolve_path(dos_path, path) && ::stat(path.c_str(), &info) == 0;
}

}  // namespace

// The host directory of a drive, or empty when it has none or it could not be made. Success is
// remembered in c_ready; after a failure the next call tries again.
std::string drive_root(char letter) {
  load_drives();
  if (ascii_upper(letter) != 'C' || drives.c_root.empty()) return {};
  if (!drives.c_ready) {
    // Not made yet: every call on it fails as on a missing file.
    if (!drives.make_c) return drives.c_root;
    drives.c_ready = make_host_directories(drives.c_root).ok();
  }
  return drives.c_ready ? drives.c_root : std::string();
}

// Tells whether the drive has a place on the host without making it, unlike drive_root().
bool drive_known(char letter) {
  load_drives();
  return ascii_upper(letter) == 'C' && !drives.c_root.empty();
}

// Makes the directory of C: even when c_ready is set, which brings it back if it was removed while
// the program ran. A failure clears c_ready.
Result remake_drive(char letter) {
  load_drives();
  if (!count_file_call()) return system_failure();
  if (ascii_upper(letter) != 'C' || drives.c_root.empty() || !drives.make_c) return detail::failure_of(ENXIO);
  const Result made = make_host_directories(drives.c_root);
  drives.c_ready = made.ok();
  return made;
}

// Takes effect only while C: is not ready yet; once c_ready is set, drive_root() no longer looks
// at this.
void set_drive_making(bool allowed) {
  load_drives();
  drives.make_c = allowed;
}

// Not counted as a file call, though resolving may make the directory of C:.
ResultOf<std::string> host_path(const char* dos_path) {
  std::string path;
  if (!resolve_path(dos_path, path)) return system_failure();
  return path;
}

// An fd opened without blocking stays open only for a regular file, and
// then blocks again as usual; anything else is closed and refused.
int detail::open_retrying(const char* path, int flags, unsigned mode) {
  int fd;
  do {
    // O_CLOEXEC keeps the descriptor from programs started later.
    fd = ::open(path, flags | O_CLOEXEC, static_cast<mode_t>(mode));
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Syncing a file does not cover its name; the directory must be synced too before a create or
// rename is sure to last.
bool detail::sync_host_directory(const std::string& path) {
  const int fd = open_retrying(path.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

FileHandle detail::only_regular(FileHandle fd) {
  if (fd < 0) return fd;
  struct stat info{};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    // One error stands for all that is refused here, be it a directory, a FIFO or a device.
    errno = EISDIR;
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// Only a regular file is a file to read: a directory is none under DOS,
// and a FIFO or a device could block the reader for ever, so the open does
// not wait for one.
ResultOf<FileHandle> open_read(const char* dos_path) {
  FileHandle fd = open_with(dos_path, O_RDONLY | O_NONBLOCK);
  return handle_of(detail::only_regular(fd));
}

// Empties a file that exists, including one whose name differs only in letter case, since the path
// resolves to that file.
ResultOf<FileHandle> create_file(const char* dos_path) {
  FileHandle fd = open_with(dos_path, O_WRONLY | O_CREAT | O_TRUNC);
  if (fd >= 0) note_file_call("create", dos_path, std::to_string(fd));
  return handle_of(fd);
}

// O_EXCL makes this fail when the name is taken; copy_file relies on that to leave an existing
// target alone.
ResultOf<FileHandle> create_new_file(const char* dos_path) {
  FileHandle fd = open_with(dos_path, O_WRONLY | O_CREAT | O_EXCL);
  if (fd >= 0) note_file_call("create", dos_path, std::to_string(fd));
  return handle_of(fd);
}

// Reads until count bytes are in or the file ends, so a smaller result means the end and 0 means
// nothing was left. However many reads it takes, it counts as one file call.
ResultOf<long> read_file(FileHandle handle, void* buffer, std::size_t count) {
  if (!count_file_call()) return system_failure();
  auto* bytes = static_cast<unsigned char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    ssize_t got = ::read(handle, bytes + done, count - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return system_failure();
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<long>(done);
}

// Writes all of count or fails; after a failure part of the data may be in the file already.
Result write_file(FileHandle handle, const void* buffer, std::size_t count) {
  if (!count_file_call()) return system_failure();
  note_file_call("write", std::to_string(handle));
  const auto* bytes = static_cast<const unsigned char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    ssize_t put = ::write(handle, bytes + done, count - done);
    if (put < 0 && errno == EINTR) continue;
    // write sets no errno when it returns 0, so one is given here.
    if (put == 0) errno = EIO;  // a short write
    if (put <= 0) return system_failure();
    done += static_cast<std::size_t>(put);
  }
  return {};
}

Result sync_file(FileHandle handle) {
  if (!count_file_call()) return system_failure();
  note_file_call("sync", std::to_string(handle));
  return checked(::fsync(handle) == 0);
}

Result close_file(FileHandle handle) {
  // The descriptor is released even when the armed failure hits, as a
  // failed close on the host does.
  if (!count_file_call()) {
    // Taken before the close below, which may change errno.
    const Result refused = system_failure();
    ::close(handle);
    return refused;
  }
  note_file_call("close", std::to_string(handle));
  return checked(::close(handle) == 0);
}

ResultOf<std::int64_t> file_length(FileHandle handle) {
  struct stat info{};
  if (!count_file_call() || ::fstat(handle, &info) != 0) return system_failure();
  return static_cast<std::int64_t>(info.st_size);
}

ResultOf<FileIdentity> get_file_identity(FileHandle handle) {
  struct stat info{};
  if (!count_file_call() || ::fstat(handle, &info) != 0) return system_failure();
  FileIdentity identity;
  // Device and inode together tell one host file from another, whatever name it was opened by.
  identity.device = static_cast<std::uint64_t>(info.st_dev);
  identity.inode = static_cast<std::uint64_t>(info.st_ino);
  identity.size = static_cast<std::int64_t>(info.st_size);
  identity.modified_ns = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  return identity;
}

// An existing target is replaced in one step, as rename(2) does, provided both are on the same
// file system.
Result rename_file(const char* from, const char* to) {
  std::string source, target;
  if (!count_file_call() || !resolve_path(from, source) || !resolve_path(to, target)) return system_failure();
  note_file_call("rename", from, to);
  return checked(::rename(source.c_str(), target.c_str()) == 0);
}

Result delete_file(const char* dos_path) {
  std::string path;
  if (!count_file_call() || !resolve_path(dos_path, path)) return system_failure();
  note_file_call("delete", dos_path);
  return checked(::unlink(path.c_str()) == 0);
}

// Unlike rename_file, this fails when the new name exists already.
Result link_file(const char* existing, const char* new_name) {
  std::string source, target;
  if (!count_file_call() || !resolve_path(existing, source) || !resolve_path(new_name, target)) {
    return system_failure();
  }
  note_file_call("link", existing, new_name);
  return checked(::link(source.c_str(), target.c_str()) == 0);
}

namespace {

// All of in into out, synced; the first failure.
Result copy_contents(FileHandle in, FileHandle out) {
  // A file of 100,000 bytes takes reads of 65,536, 34,464 and 0 bytes, two writes and one sync,
  // each counted as a file call of its own.
  unsigned char buffer[65536];
  for (;;) {
    ResultOf<long> got = read_file(in, buffer, sizeof buffer);
    if (!got) return got.status();
    if (got.value() == 0) break;
    if (Result put = write_file(out, buffer, static_cast<std::size_t>(got.value())); !put) return put;
  }
  return sync_file(out);
}

}  // namespace

// Copies the contents only: the new file gets the mode of any created file, not that of the
// source. The target must not exist.
Result copy_file(const char* from, const char* to) {
  ResultOf<FileHandle> in = open_read(from);
  if (!in) return in.status();
  ResultOf<FileHandle> out = create_new_file(to);
  if (!out) {
    close_after(in.value());
    return out.status();
  }
  Result copied = copy_contents(in.value(), out.value());
  // A failed close makes the copy fail too, but does not hide an earlier error.
  if (Result closed = close_file(out.value()); copied && !closed) copied = closed;
  close_after(in.value());
  if (!copied) (void)delete_file(to);  // no half copy stays; the copy's failure is the one told
  return copied;
}

Result sync_directory(const char* dos_path) {
  std::string path;
  if (!count_file_call() || !resolve_path(dos_path, path)) return system_failure();
  note_file_call("sync_directory", dos_path);
  return checked(detail::sync_host_directory(path));
}

// True for a directory as well; is_directory() tells the two apart.
bool file_exists(const char* dos_path) {
  struct stat info{};
  return stat_path(dos_path, info);
}

bool is_directory(const char* dos_path) {
  struct stat info{};
  return stat_path(dos_path, info) && S_ISDIR(info.st_mode);
}

// Looks at the same owner bit that set_write_bit changes, not at whether this process may write.
ResultOf<bool> get_read_only(const char* dos_path) {
  struct stat info{};
  if (!stat_path(dos_path, info)) return system_failure();
  return (info.st_mode & S_IWUSR) == 0;
}

Result clear_read_only(const char* dos_path) { return set_write_bit(dos_path, true); }

Result set_read_only(const char* dos_path) { return set_write_bit(dos_path, false); }

ResultOf<FileDate> get_file_date(FileHandle handle) {
  struct stat info{};
  if (!count_file_call() || ::fstat(handle, &info) != 0) return system_failure();
  std::tm local{};
  if (!localtime_r(&info.st_mtim.tv_sec, &local)) return system_failure();
  return FileDate{local.tm_mday, local.tm_mon + 1, local.tm_year + 1900};
}

// Moves the file to another day and keeps its local time of day: 14:30:05 on 3 March set to 1 July
// is still 14:30:05.
Result set_file_date(FileHandle handle, const FileDate& date) {
  struct stat info{};
  if (!count_file_call() || ::fstat(handle, &info) != 0) return system_failure();
  std::tm local{};
  if (!localtime_r(&info.st_mtim.tv_sec, &local)) return system_failure();
  local.tm_mday = date.day;
  local.tm_mon = date.month - 1;
  local.tm_year = date.year - 1900;
  // Lets the zone's rule for the new day decide on summer time, which may differ from the old
  // day's.
  local.tm_isdst = -1;
  std::time_t moved = std::mktime(&local);
  if (moved == static_cast<std::time_t>(-1)) return detail::failure_of(EINVAL);  // no such time here
  timespec times[2];
  times[0].tv_sec = 0;
  // Leaves the access time as it is.
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = moved;
  times[1].tv_nsec = info.st_mtim.tv_nsec;
  return checked(::futimens(handle, times) == 0);
}

// Makes the last component only, so its parent must exist; no one but the owner gets access.
Result make_directory(const char* dos_path) {
  std::string path;
  return checked(count_file_call() && resolve_path(dos_path, path) && ::mkdir(path.c_str(), 0700) == 0);
}

// Changes the remembered directory of the path's drive, not the current drive nor the working
// directory of the process. A failure leaves the old one in place.
Result change_directory(const char* dos_path) {
  char letter = 0;
  Components parts, found;
  std::string path;
  if (!count_file_call() || !parse_path(dos_path, letter, parts) ||
      !resolve(letter, parts, path, &found)) {
    return system_failure();
  }
  struct stat info{};
  if (::stat(path.c_str(), &info) != 0) return system_failure();
  if (!S_ISDIR(info.st_mode)) return detail::failure_of(ENOTDIR);
  // The names as they stand on disk are kept, so current_directory() shows Docs even if docs was
  // typed.
  drives.current_dirs[letter - 'A'] = found;
  return {};
}

bool current_directory(char* buffer, std::size_t size) {
  load_drives();
  std::string text = std::string(1, drives.current) + ":";
  const Components& parts = drives.current_dirs[drives.current - 'A'];
  if (parts.empty()) text += "\\";
  for (const std::string& part : parts) text += "\\" + part;
  if (!buffer || text.size() + 1 > size) return false;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return true;
}

char current_drive() {
  load_drives();
  return drives.current;
}

// Accepts each letter from A to Z, with or without a host directory; file calls on a drive without
// one then fail with ENXIO.
bool set_current_drive(char letter) {
  load_drives();
  letter = ascii_upper(letter);
  if (letter < 'A' || letter > 'Z') return false;
  drives.current = letter;
  return true;
}

ResultOf<std::int64_t> free_space(char letter) {
  if (!count_file_call()) return system_failure();
  std::string root = drive_root(letter);
  if (root.empty()) return detail::failure_of(ENXIO);  // drive not ready
  struct statvfs info{};
  // A drive not made yet gets the space of the directory it will be made in.
  while (::statvfs(root.c_str(), &info) != 0) {
    std::size_t slash = root.find_last_of('/');
    // Only a missing directory sends the search one level up, from /home/u/velmor to /home/u, say;
    // the test for / ends it at the top.
    if (errno != ENOENT || slash == std::string::npos || root == "/") return system_failure();
    root = slash == 0 ? "/" : root.substr(0, slash);
  }
  // f_bavail counts the blocks open to ordinary users, in units of f_frsize: 1,000 blocks of 4,096
  // bytes give 4,096,000.
  return static_cast<std::int64_t>(info.f_bavail) * static_cast<std::int64_t>(info.f_frsize);
}

// Shows the program in the root of C: wherever it lies on the host: /usr/bin/prog becomes C:\prog.
std::string program_dos_path(const char* argv0) {
  std::string host = program_host_path(argv0);
  if (host.empty()) return {};
  std::size_t slash = host.find_last_of('/');
  return "C:\\" + (slash == std::string::npos ? host : host.substr(slash + 1));
}

// Unlike set_write_bit, this sets all permission bits at once and takes directories too.
Result set_file_mode(const char* dos_path, unsigned mode) {
  std::string path;
  return checked(count_file_call() && resolve_path(dos_path, path) &&
                 ::chmod(path.c_str(), static_cast<mode_t>(mode & 07777)) == 0);
}

// The next call reads the environment again, with C: current, all directories at their roots and
// the making of C: allowed.
void reset_drives() { drives = DriveTable{}; }

}  // namespace platform
