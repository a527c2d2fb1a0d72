#pragma once
// A printer command ("|lp -d office"): run with an argument vector, never
// through a shell, fed through a pipe.
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The words of a command text. Blanks and tabs separate them; nothing else
// is special: no quotes, variables, globs or command separators.
std::vector<std::string> command_words(std::string_view text);

// True when name is an executable file: as given when it holds a "/",
// else in a directory of PATH (the system's default path without one).
bool command_found(const std::string& name);

// Starts words[0] with words as its arguments, standard input the read end
// of a new pipe, output and errors on /dev/null (they would scribble over
// the full screen), signals at their defaults. input: the pipe's write end,
// non-blocking. False when the command cannot be started.
bool start_command(const std::vector<std::string>& words, int& input, int& pid);

// Reaps the command without waiting; true once it has ended. succeeded:
// whether it ended with exit status 0 (one that is not ours to wait for
// counts as succeeded).
bool reap_command(int pid, bool* succeeded = nullptr);

}  // namespace platform
