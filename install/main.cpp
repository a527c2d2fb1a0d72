// velmor-install: puts the reminder into C:\BIN and into every login.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "install/install_run.h"
#include "platform/fatal.h"
#include "platform/printable_text.h"
#include "platform/process.h"
#include "platform/terminal/terminal_console.h"
#include "screen/console.h"

using namespace screen;

namespace {

// The terminal goes to the reminder while it runs; afterwards a fresh
// console takes it back, since a finished one gives it up for good.
std::unique_ptr<platform::ConsoleBackend> backend;
std::unique_ptr<Console> con;

void take_terminal() {
  backend = platform::make_terminal_console();
  con = std::make_unique<Console>(*backend);
  install_console(con.get());
}

void hand_over_terminal() { console().finish(); }

void restart() {
  console().finish();
  platform::exec_login_shell();
}

[[noreturn]] void report(const char* message) {
  set_fatal_handler(nullptr);
  console().finish();
  platform::print_message(stderr, std::string("velmor-install: ") + message);
  std::exit(5);
}

}  // namespace

int main(int argc, char** argv) {
  take_terminal();
  set_fatal_handler(report);
  platform::ignore_interrupt_keys();
  // Esc at the enlarge notice ends the run as the installer's own ends do.
  platform::set_leave_hook(install::leave_install);
  install::InstallHooks hooks;
  hooks.hand_over_terminal = hand_over_terminal;
  hooks.take_terminal_back = [] {
    // The old backend must not outlive its turn: its end would close the
    // new console's terminal session.
    con.reset();
    backend.reset();
    take_terminal();
  };
  hooks.restart = restart;
  install::run_install(argc, argv, hooks);
}
