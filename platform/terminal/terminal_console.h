#pragma once
// The console backend for a real terminal (xterm, tmux, screen, rxvt, the
// Linux console). Nothing touches the terminal until the program first
// draws, reads a key or needs the screen.
#include <memory>

#include "platform/terminal/console_backend.h"

namespace platform {

std::unique_ptr<ConsoleBackend> make_terminal_console();

// What Esc does while the terminal is too small for the screen and shows
// only the enlarge notice: the program's own way of leaving, which ends the
// program or returns when it cannot leave now (the Esc is then dropped).
// Without one the program ends at once with exit code 0.
void set_leave_hook(void (*leave)());

// Ctrl-C and Ctrl-\ end nothing: SIGINT and SIGQUIT ignored for the run.
void ignore_interrupt_keys();

// Standard input and standard output are both terminals.
bool terminal_available();

// The locale's character set is UTF-8.
bool locale_is_utf8();

}  // namespace platform
