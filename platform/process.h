#pragma once
// Other programs, started without a shell: an argument vector goes to
// execv as it is, so no word of it is ever read as shell syntax.
#include <string>
#include <vector>

namespace platform {

// Runs argv[0] (a host path) with argv and waits for it. The child gets
// the terminal with default signal dispositions; meanwhile this process
// ignores Ctrl-C and Ctrl-\ as a shell's caller would. Its exit status,
// 128 + n after a signal n, -1 when it could not be started.
int run_program(const std::vector<std::string>& argv);

// Starts argv[0] (searched on PATH when it has no slash) with argv and does
// not wait: it runs on in a session of its own after this process ends,
// and leaves no child to reap. false when it could not be started.
bool start_detached(const std::vector<std::string>& argv);

// Replaces this process by a login shell: $SHELL -l, else /bin/sh -l.
// Returns only when neither could be started.
void exec_login_shell();

// The login shell's name from $SHELL ("bash", "zsh", ...); "sh" when unset.
std::string login_shell_name();

}  // namespace platform
