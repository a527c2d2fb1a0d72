// The terminal console's end on a pseudo-terminal: keys the program never
// read (typed ahead while it ended) are dropped with the terminal handed
// back, so none of them reaches the shell that reads the terminal next.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include "platform/terminal/console_backend.h"
#include "platform/terminal/terminal_console.h"

namespace platform {
namespace {

// Types ahead into a terminal the console has taken over, ends the console
// and tells on standard error what the next reader of the terminal gets.
[[noreturn]] void end_with_keys_typed_ahead() {
  int keyboard = -1, terminal = -1;
  if (::openpty(&keyboard, &terminal, nullptr, nullptr, nullptr) != 0) std::_Exit(3);
  ::dup2(terminal, STDIN_FILENO);
  ::dup2(terminal, STDOUT_FILENO);
  ::setenv("TERM", "xterm-256color", 1);
  // The screen the terminal is sent, read so that no write waits.
  std::atomic<bool> done{false};
  std::thread screen([&] {
    char sink[4096];
    while (!done) {
      pollfd p = {keyboard, POLLIN, 0};
      if (::poll(&p, 1, 10) > 0 && ::read(keyboard, sink, sizeof sink) <= 0) break;
    }
  });
  std::unique_ptr<ConsoleBackend> console = make_terminal_console();
  console->key_ready();  // takes the terminal over
  const char typed[] = "echo typed ahead\r";
  const int length = static_cast<int>(std::strlen(typed));
  if (::write(keyboard, typed, static_cast<std::size_t>(length)) != length) std::_Exit(4);
  // Waiting in the terminal, unread by the program.
  int waiting = 0;
  for (int tries = 0; tries < 1000 && waiting < length; ++tries) {
    ::ioctl(STDIN_FILENO, FIONREAD, &waiting);
    if (waiting < length) ::usleep(1000);
  }
  if (waiting < length) std::_Exit(5);
  ScreenCell cells[kScreenRows * kScreenColumns] = {};
  console->finish(cells);
  console.reset();
  // What the next reader of the terminal gets, without waiting.
  termios modes{};
  ::tcgetattr(STDIN_FILENO, &modes);
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON);
  modes.c_cc[VMIN] = 0;
  modes.c_cc[VTIME] = 0;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &modes);
  char left[64] = {};
  const ssize_t got = ::read(STDIN_FILENO, left, sizeof left - 1);
  done = true;
  screen.join();
  std::fprintf(stderr, "left for the shell: [%s]\n", got > 0 ? left : "");
  std::exit(0);
}

// Runs apart: the console takes standard input and output over and sets
// the process's signal handling.
TEST(TerminalHandBack, KeysTypedAheadDoNotOutliveTheEnd) {
  EXPECT_EXIT(end_with_keys_typed_ahead(), ::testing::ExitedWithCode(0),
              "left for the shell: \\[\\]");
}

}  // namespace
}  // namespace platform
