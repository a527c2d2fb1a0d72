#pragma once
// Questions about the program's standard streams.

namespace platform {

// True when standard error is the terminal that standard output shows, so
// a report on the screen needs no second copy there.
bool stderr_is_terminal();

// True when standard output is a terminal (not a file, a pipe or null).
bool stdout_is_terminal();

// True when standard input is a terminal: someone may answer a question.
bool stdin_is_terminal();

}  // namespace platform
