#pragma once
// The terminal as a resource: raw mode, the full-screen sequences, and the
// one restore routine that every end runs (normal end, fatal error,
// SIGTERM, SIGHUP, crash signals). State lives here, not in the backend,
// because the signal handlers must reach it.
#include <string>

namespace platform::terminal_session {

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

}  // namespace platform::terminal_session
