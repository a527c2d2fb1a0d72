#pragma once
// The ends of the program and the checks of its start.
#include <cstdint>
#include <string>

namespace app {

// The common exit path: the store dialog when changes are unsaved, the
// closing effect, cursor and Caps Lock back. Returns 0 when the user
// refused to store the changes of a boot-time search, and kStorePutOff
// (store_dialog.h) when another copy kept storing and the user went back
// with the changes kept unstored; otherwise never.
int program_exit(int code);

// From now on SIGHUP and SIGTERM store unsaved changes before the program
// ends; also sets the program's handling of every other signal. When that
// store fails, the list goes to a rescue file and the program ends with
// kExitStoreFailedAtSignal.
void install_termination_store();
constexpr int kExitStoreFailedAtSignal = 3;

// Esc at the enlarge notice: the user leaves the program from whatever
// screen waits. When something changed the store dialog asks (shown once
// the terminal has room) and the program ends whatever the answer; with
// nothing changed it ends at once. The exit code is the one leaving the
// screen gives: 1 from a boot-time search that showed an event, else 0.
// Returns (the Esc dropped) while the store dialog already asks, and when
// the user leaves the store's wait for another copy with Esc.
void leave_program();
// Tells leave_program that a boot-time search runs.
void set_boot_search(bool running);

// The boot-time search of -s (mode 1) and -o (mode 2, only on the first run
// of a day): ends the program, after searching the stored file again each
// time the user refuses to store what a search changed. Returns at once for
// mode 0.
void boot_search(int mode);

// True the first time it runs on a day (the data file's date stamp moves to
// today).
bool stamp_today();
// True when the data file opens and stamp_today would give false on it as it
// stands, from its stamp alone: there is no terminal, or the stamp is
// today. False when the file cannot be opened or its stamp read: the load
// then reports what it finds.
bool day_already_searched();

// Null when a temporary file can be made in the current directory of the
// drive, else " : drive is not writable" with the drive letter in front.
const char* drive_writable(char drive);

// The -check report when the command line is exactly "-check" or "/check":
// 1 when it ran, else 0.
int check_report(int argc, const char* const* argv);

// Installs the report of fatal_error (the console must be installed).
void install_fatal_report();

// A message of several lines (parted by "\n", each indented as on the
// screen) as standard error has it, read by a log or a script: each line
// from its first letter.
std::string error_lines(const char* message);

}  // namespace app
