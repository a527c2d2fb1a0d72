#pragma once
// The terminal as a resource: raw mode, the full-screen sequences, and the
// one restore routine that every end runs (normal end, fatal error, and
// every signal whose default ends the process). State lives here, not in
// the backend, because the signal handlers must reach it.
#include <string>

namespace platform::terminal_session {

// Sets the program's signal handling; start() does it too, the program
// calls it before its first file is written. Every signal whose default
// ends the process restores the terminal first. SIGPIPE and SIGXFSZ end
// nothing: the write that raised them fails with EPIPE or EFBIG and its
// caller reports that (a handler that does nothing rather than an ignore,
// so a command the program starts gets the default back). Idempotent.
void install_handlers();

// Run in normal context when SIGHUP or SIGTERM asked the program to end:
// the program stores what is unsaved there. Without a hook those signals
// end the program at once from the handler, the terminal restored.
using TerminationHook = void (*)(int sig);
void set_termination_hook(TerminationHook hook);

// Called by every wait for input or time: when SIGHUP or SIGTERM arrived,
// runs the hook, restores the terminal as far as it is still there and ends
// the program by that signal. Returns at once when none arrived.
void honour_termination();
// The signal that asked the program to end, 0 none.
int termination_requested();

// Events flagged by signal handlers since the last take_events().
constexpr int kResized = 1;  // SIGWINCH
constexpr int kResumed = 2;  // SIGCONT: raw mode and the screen are back, repaint

// Saves the terminal modes of standard input, enters raw mode, writes
// enter (the full-screen sequences) and installs the handlers; leave is
// what restore() writes. False when standard input has no terminal modes.
bool start(const std::string& enter, const std::string& leave);

bool active();

// Waits until the terminal took what was written, then up to timeout_ms
// (negative: forever) for late terminal input, such as mouse reports sent
// before it saw mouse reporting switched off, and drops it.
void drain_input(int timeout_ms);

// Idempotent and async-signal-safe: precomputed bytes, write(2) and
// tcsetattr(3) only. Writes leave, puts the saved modes back and drops
// pending input.
void restore();

int take_events();
// Readable whenever a handler flagged an event; for poll().
int wakeup_fd();
// Empties wakeup_fd, once poll() said it is readable: the menu's wait wakes
// every 3 ms, and a read that finds nothing at each wake-up is a system call
// too many at rest. A wake-up that comes after the empty read leaves the pipe
// readable, so no event is lost.
void clear_wakeups();

}  // namespace platform::terminal_session
