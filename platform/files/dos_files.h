#pragma once
// The DOS file services, stood in on the host file system.
//
// Paths are DOS texts ("C:\bin\velmor.dat", "bin\velmor.dat", "C:x.tmp";
// "\" or "/" separate). A drive table maps letters to host directories:
// C: is $XDG_DATA_HOME/velmor (or $HOME/.local/share/velmor), created mode
// 0700 the first time a call needs it; every other letter is a drive that
// is not ready, so each call on it fails. Each path component is looked up
// case-insensitively; a component that does not exist keeps the case it was
// written in, so new names are created as given. ".." never climbs above the
// drive's root. Each drive has a current directory of its own, kept here and
// not in the process, so no call changes the host's working directory.
//
// A call that can fail returns a Result (result.h), or a ResultOf with what
// it gives: the reason is the system's wording, and not_found() says that a
// name in the path does not exist (not a device error or a refusal).
// Host paths outside the drives are host_files.h; tests steer these calls
// through file_test_controls.h.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/result.h"

namespace platform {

using FileHandle = int;

// Host directory of a drive's root, created on first need; empty when the
// drive is not mapped or its root cannot be made.
std::string drive_root(char letter);

// Host path of a DOS path (components matched case-insensitively); fails
// when the drive is not ready or the path is malformed.
ResultOf<std::string> host_path(const char* dos_path);

// Open for reading; open for writing, created or emptied; create a new file
// for writing, failing when the name exists (O_EXCL).
ResultOf<FileHandle> open_read(const char* dos_path);
ResultOf<FileHandle> create_file(const char* dos_path);
ResultOf<FileHandle> create_new_file(const char* dos_path);

// Bytes read (0 at the end); reads until count or the end.
ResultOf<long> read_file(FileHandle handle, void* buffer, std::size_t count);
// Writes all count bytes; a short write fails too.
Result write_file(FileHandle handle, const void* buffer, std::size_t count);
Result sync_file(FileHandle handle);
// The handle is released even when the close fails.
Result close_file(FileHandle handle);
// For a file already given up on (a failure is being reported, or only
// read): a failed close changes nothing that the caller could act on.
inline void close_after(FileHandle handle) { (void)close_file(handle); }
// Length in bytes.
ResultOf<std::int64_t> file_length(FileHandle handle);

// What tells one state of a file from another without reading it: a file
// replaced by a rename, or written to, has another identity (a chmod or a
// rename of the file itself does not change it).
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = -1;
  std::int64_t modified_ns = 0;
  bool operator==(const FileIdentity&) const = default;
};
ResultOf<FileIdentity> get_file_identity(FileHandle handle);

Result rename_file(const char* from, const char* to);  // replaces `to` when it exists
Result delete_file(const char* dos_path);
Result link_file(const char* existing, const char* new_name);  // hard link
Result copy_file(const char* from, const char* to);  // into a new file (O_EXCL), synced
// Flushes a directory's entries (renames, new names) to the disk.
Result sync_directory(const char* dos_path);

bool file_exists(const char* dos_path);  // any kind of entry
bool is_directory(const char* dos_path);

// Read-only attribute = the owner's write bit.
ResultOf<bool> get_read_only(const char* dos_path);
Result clear_read_only(const char* dos_path);
Result set_read_only(const char* dos_path);

// A file's date stamp (its modification time) by local calendar day; setting
// it keeps the time of day it had.
struct FileDate {
  int day;    // 1-31
  int month;  // 1-12
  int year;   // e.g. 2026
};
ResultOf<FileDate> get_file_date(FileHandle handle);
Result set_file_date(FileHandle handle, const FileDate& date);

Result make_directory(const char* dos_path);  // mode 0700 for nothing wider than the user
Result change_directory(const char* dos_path);  // of the drive it names (default: current)
// Current directory of the current drive as "C:\BIN" (the case as found);
// false when it does not fit in `size` bytes with the terminator.
bool current_directory(char* buffer, std::size_t size);
char current_drive();                // upper-case letter, 'C' at start
bool set_current_drive(char letter); // any letter A-Z; calls on it may still fail

// Makes the drive's directory again, with its parents, when it was removed
// while the program runs (as the first need made it); success when it stands.
Result remake_drive(char letter);

// Whether the environment names a directory for the drive at all (drive
// C: needs HOME or an absolute XDG_DATA_HOME).
bool drive_known(char letter);

// false: a drive directory not on disk yet is not made, and calls on it
// fail as on a missing file; true (the start): made when first needed.
// For checks that must change nothing.
void set_drive_making(bool allowed);

// Free bytes on a drive (statvfs: available blocks x fragment size).
ResultOf<std::int64_t> free_space(char letter);

// The same as a DOS path on the program's drive C: ("C:\velmor"); empty
// when the host gives no program path.
std::string program_dos_path(const char* argv0);

// Permission bits of a file (0755 for a program, 0644 for a document).
Result set_file_mode(const char* dos_path, unsigned mode);

}  // namespace platform
