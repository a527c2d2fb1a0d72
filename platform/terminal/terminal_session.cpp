#include "platform/terminal/terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform::terminal_session {
namespace {

// Fixed buffers: the handlers may not allocate.
constexpr std::size_t kMaxSequence = 256;
char enter_bytes[kMaxSequence];
std::size_t enter_length = 0;
char leave_bytes[kMaxSequence];
std::size_t leave_length = 0;

termios saved_modes;
termios raw_modes;
volatile sig_atomic_t session_active = 0;
volatile sig_atomic_t pending_events = 0;
volatile sig_atomic_t hook_installed = 0;
volatile sig_atomic_t end_requested = 0;  // SIGHUP or SIGTERM waiting for the hook
TerminationHook termination_hook = nullptr;
bool termination_running = false;
int wake_pipe[2] = {-1, -1};
bool handlers_installed = false;

// Every signal whose default action ends the process, besides SIGINT and
// SIGQUIT (ignored: Ctrl-C and Ctrl-\ are keys), SIGPIPE and SIGXFSZ (made
// write errors) and SIGKILL (no handler can see it); the real-time signals
// are added at run time.
constexpr int kEndSignals[] = {SIGTERM, SIGHUP,    SIGSEGV, SIGABRT, SIGBUS,    SIGFPE,
                               SIGILL,  SIGTRAP,   SIGSYS,  SIGUSR1, SIGUSR2,   SIGALRM,
                               SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,   SIGSTKFLT, SIGPWR};
sigset_t end_signals;  // kEndSignals and the real-time signals, for restore()

void write_fully(const char* data, std::size_t length) {
  while (length > 0) {
    ssize_t n = ::write(STDOUT_FILENO, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a hung-up terminal: nothing more to do
    data += n;
    length -= static_cast<std::size_t>(n);
  }
}

void wake() {
  char byte = 1;
  ssize_t ignored = ::write(wake_pipe[1], &byte, 1);
  (void)ignored;
}

void set_default(int sig) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(sig, &action, nullptr);
}

void on_end_signal(int sig) {
  if ((sig == SIGHUP || sig == SIGTERM) && hook_installed) {
    // Stored and ended by the next wait, in normal context. A hang-up
    // often comes twice (the terminal, then the shell): a later one must
    // not cut the save short.
    if (!end_requested) end_requested = sig;
    int saved_errno = errno;
    wake();
    errno = saved_errno;
    return;
  }
  set_default(sig);
  restore();
  // Blocked while the handler runs, the signal is delivered on return with
  // its default action: it ends the program as it would have without us,
  // now with a sane terminal.
  ::raise(sig);
}

void on_write_signal(int) {}

void on_stop(int) {
  int saved_errno = errno;
  if (session_active) {
    // When the job's other processes (a wrapper script) stopped first, the
    // shell may own the terminal already: SIGTTOU would stop us inside
    // this handler, and the "fg" meant for the program would only finish
    // the restore and stop it again. Blocked, the bytes still go out; the
    // modes are the shell's business then.
    sigset_t ttou, old;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    ::sigprocmask(SIG_BLOCK, &ttou, &old);
    write_fully(leave_bytes, leave_length);
    if (::tcgetpgrp(STDIN_FILENO) == ::getpgrp())
      ::tcsetattr(STDIN_FILENO, TCSADRAIN, &saved_modes);
    ::sigprocmask(SIG_SETMASK, &old, nullptr);
  }
  ::raise(SIGSTOP);
  errno = saved_errno;
}

void on_continue(int) {
  int saved_errno = errno;
  if (session_active) {
    ::tcsetattr(STDIN_FILENO, TCSADRAIN, &raw_modes);
    write_fully(enter_bytes, enter_length);
    pending_events = pending_events | kResumed;
    wake();
  }
  errno = saved_errno;
}

void on_resize(int) {
  int saved_errno = errno;
  pending_events = pending_events | kResized;
  wake();
  errno = saved_errno;
}

void install(int sig, void (*handler)(int), int flags) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  ::sigaction(sig, &action, nullptr);
}

}  // namespace

void install_handlers() {
  if (handlers_installed) return;
  handlers_installed = true;
  if (::pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) wake_pipe[0] = wake_pipe[1] = -1;
  sigemptyset(&end_signals);
  for (int sig : kEndSignals) sigaddset(&end_signals, sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigaddset(&end_signals, sig);
  for (int sig = 1; sig < NSIG; ++sig) {
    if (sigismember(&end_signals, sig) != 1) continue;
    // One the program was started ignoring (nohup's SIGHUP) stays ignored.
    struct sigaction before;
    if (::sigaction(sig, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    install(sig, on_end_signal, 0);
  }
  install(SIGPIPE, on_write_signal, SA_RESTART);
  install(SIGXFSZ, on_write_signal, SA_RESTART);
  install(SIGTSTP, on_stop, SA_RESTART);
  install(SIGCONT, on_continue, SA_RESTART);
  install(SIGWINCH, on_resize, SA_RESTART);
  std::atexit(restore);
}

namespace {

void copy_sequence(const std::string& from, char* to, std::size_t& length) {
  length = from.size() < kMaxSequence ? from.size() : kMaxSequence;
  std::memcpy(to, from.data(), length);
}

}  // namespace

bool start(const std::string& enter, const std::string& leave) {
  if (session_active) return true;
  if (::tcgetattr(STDIN_FILENO, &saved_modes) != 0) return false;
  raw_modes = saved_modes;
  raw_modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | ISIG | IEXTEN);
  raw_modes.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | BRKINT | ISTRIP);
  raw_modes.c_cc[VMIN] = 1;
  raw_modes.c_cc[VTIME] = 0;
  copy_sequence(enter, enter_bytes, enter_length);
  copy_sequence(leave, leave_bytes, leave_length);
  install_handlers();
  if (::tcsetattr(STDIN_FILENO, TCSADRAIN, &raw_modes) != 0) return false;
  session_active = 1;
  write_fully(enter_bytes, enter_length);
  return true;
}

bool active() { return session_active; }

void drain_input(int timeout_ms) {
  if (!session_active) return;
  ::tcdrain(STDOUT_FILENO);
  pollfd fd = {STDIN_FILENO, POLLIN, 0};
  char sink[256];
  // Whatever the terminal sends until it falls quiet is dropped.
  for (int rounds = 0; rounds < 10 && ::poll(&fd, 1, timeout_ms) > 0; ++rounds)
    if (::read(STDIN_FILENO, sink, sizeof sink) <= 0) break;
}

void restore() {
  if (!session_active) return;
  int saved_errno = errno;
  // Blocked so that an end signal cannot cut the sequence in half; the
  // handler's own restore then finds the session closed.
  sigset_t block = end_signals, old;
  sigaddset(&block, SIGCONT);
  sigaddset(&block, SIGTSTP);
  ::sigprocmask(SIG_BLOCK, &block, &old);
  if (session_active) {
    session_active = 0;
    write_fully(leave_bytes, leave_length);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_modes);
  }
  ::sigprocmask(SIG_SETMASK, &old, nullptr);
  errno = saved_errno;
}

void clear_wakeups() {
  if (wake_pipe[0] < 0) return;
  char sink[64];
  while (::read(wake_pipe[0], sink, sizeof sink) > 0) {
  }
}

int take_events() {
  int events = pending_events;
  pending_events = 0;
  return events;
}

int wakeup_fd() { return wake_pipe[0]; }

void set_termination_hook(TerminationHook hook) {
  install_handlers();
  termination_hook = hook;
  hook_installed = hook ? 1 : 0;
}

int termination_requested() { return end_requested; }

void honour_termination() {
  int sig = end_requested;
  if (sig == 0 || termination_running) return;
  termination_running = true;
  if (termination_hook) termination_hook(sig);
  // As at a normal end, what the terminal still sends is dropped first. A
  // terminal that hung up takes the bytes nowhere and reads end at once.
  drain_input(20);
  restore();
  set_default(sig);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, sig);
  ::sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  ::raise(sig);
  ::_exit(128 + sig);
}

}  // namespace platform::terminal_session
