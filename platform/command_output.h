#pragma once
// A program's output, for a setting that names a command (a password
// manager): started without a shell, found on PATH, its standard input and
// error left as this process has them.
#include <string>
#include <vector>

namespace platform {

// What run_for_output gives for a program still running at its time
// limit (it is killed then).
constexpr int kCommandTimedOut = -2;

// Runs argv and collects its standard output, at most max_bytes of it,
// for at most timeout_ms (negative: no limit). Its exit status, 128 + n
// after a signal n, -1 when it could not be started (127 when the program
// was not found), kCommandTimedOut.
int run_for_output(const std::vector<std::string>& argv, std::string& out,
                   std::size_t max_bytes = 65536, int timeout_ms = -1);

}  // namespace platform
