#pragma once
// The installer's run: the checks, the three questions (four in a desktop
// session), the copies into C:\BIN, the start-up batch file, the reminder
// run once, the final text and the restart.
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

// Esc at the enlarge notice of a terminal too small for the screen. Before
// the disk changes it declines as Esc at a question does (exit 1); once it
// has begun to change, the step in hand is done at every wait, and the run
// ends with 5 and a line saying the install is not finished; once the
// install is complete it ends with 0.
[[noreturn]] void leave_install();

// The state of the run, for the ends and for tests.
InstallState& install_state();

}  // namespace install
