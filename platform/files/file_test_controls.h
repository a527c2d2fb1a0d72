#pragma once
// Controls of the file services for tests only (and the fuzz targets and
// benchmarks, which drive the store as tests do); the program never
// includes this header.
#include <string>
#include <vector>

namespace platform {

// The drive table reads the environment again on the next call, and the
// current drive and directories go back to their start.
void reset_drives();

// Failure injection. Every call of dos_files.h, host_files.h, user_files.h,
// whole_files.h and file_replace.h that reaches the file system counts as one file-system
// call; arm_failure(n) makes the n-th call from now (1 = the next) fail as
// a device error would, or, with crash, end the process at once (_exit 86)
// as a kill or a power cut would, before the call reaches the file system.
// 0 disarms.
void arm_failure(long nth_call, bool crash = false);
long file_system_calls();  // calls counted since start
bool failure_fired();      // the armed failure has happened

// While a log is set, the calls that decide what a crash leaves on the disk
// append a line each, in the order they reach the file system:
// "create NAME HANDLE" (also for a new file), "write HANDLE",
// "sync HANDLE", "close HANDLE", "rename FROM TO", "link FROM TO",
// "delete NAME", "sync_directory NAME" (names as the caller gave them).
// Null stops the record.
void record_calls(std::vector<std::string>* log);

// Runs before each counted call, with the count including it (as
// file_system_calls() gives it), so that a test can act between two calls
// of a save. Null removes it.
void set_call_hook(void (*hook)(long call));

}  // namespace platform
