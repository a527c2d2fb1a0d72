#pragma once
// For the platform's own file services beside dos_files: the same count of
// file-system calls (and the failure armed on it) and the same call record.
#include <string>

namespace platform::detail {

// Counts one file-system call; false (errno EIO) when the armed failure
// hits it, and the process ends there when the failure is a crash.
bool count_file_call();
// One line of the call record when a test set one.
void note_file_call(const char* call, const std::string& first, const std::string& second = {});

}  // namespace platform::detail
