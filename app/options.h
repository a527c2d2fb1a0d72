#pragma once
// The command line of velmor.
#include <cstdint>

namespace app {

struct StartupRequest {
  int search_mode = 0;  // 0 none, 1 -s, 2 -o
  bool fill_requested = false;
  bool help_requested = false;
  bool version_requested = false;  // --version
};

// Scans the options into the settings and the request. Returns the last
// index the scanner reported, 0 for an invalid option; the caller compares
// it with argc. Shows the help screen (which ends the program) when asked,
// or for --version writes the name and version to standard output and ends
// without touching the terminal.
std::int16_t handle_options(int argc, const char* const* argv, StartupRequest& request);

// When the command line asks for --version, answers it and ends; for a
// machine whose data folder cannot be made (no HOME), which must still
// say what it runs.
void answer_version_request(int argc, const char* const* argv);

// Scanning only, without the steps after the last option (for tests).
std::int16_t scan_options(int argc, const char* const* argv, StartupRequest& request);

}  // namespace app
