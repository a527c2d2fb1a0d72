#pragma once
// The installer's run: the checks, the three questions, the copies into
// C:\BIN, the start-up batch file, the reminder run once, the final text
// and the restart.
#include "install/install_state.h"

namespace install {

constexpr const char* kVersion = "v2.02f";
constexpr const char* kVersionDate = "11/08/92";

// What the program around the run supplies: the terminal handed to the
// reminder and taken back, and the restart (a fresh login shell in this
// process's place). Null members do nothing.
struct InstallHooks {
  void (*hand_over_terminal)() = nullptr;
  void (*take_terminal_back)() = nullptr;
  void (*restart)() = nullptr;
};

// The whole run; never returns (exit codes 0, 1 declined, 5 failed).
[[noreturn]] void run_install(int argc, char** argv, const InstallHooks& hooks);

// The ends of the run.
[[noreturn]] void finish_install(int code, const char* message);
[[noreturn]] void abort_install();

// The state of the run, for the ends and for tests.
InstallState& install_state();

}  // namespace install
