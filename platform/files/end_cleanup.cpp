#include "platform/files/end_cleanup.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/files/dos_files.h"

namespace platform {
namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE};
constexpr int kSignalCount = sizeof kEndSignals / sizeof kEndSignals[0];

// A fixed buffer: the handler may not allocate.
char removal_path[4096];
volatile sig_atomic_t removal_armed = 0;
struct sigaction previous[kSignalCount];
bool handlers_installed = false;
pid_t owner = 0;  // a forked child never removes its parent's file

void remove_now() {
  if (removal_armed && ::getpid() == owner) {
    removal_armed = 0;
    ::unlink(removal_path);
  }
}

void on_end_signal(int sig) {
  remove_now();
  for (int i = 0; i < kSignalCount; ++i) {
    if (kEndSignals[i] != sig) continue;
    // The earlier disposition gets the signal: it is blocked here and
    // delivered as soon as this handler returns.
    ::sigaction(sig, &previous[i], nullptr);
    ::raise(sig);
  }
}

void install_handlers() {
  if (handlers_installed) return;
  handlers_installed = true;
  for (int i = 0; i < kSignalCount; ++i) {
    struct sigaction action{};
    action.sa_handler = on_end_signal;
    sigemptyset(&action.sa_mask);
    ::sigaction(kEndSignals[i], nullptr, &previous[i]);
    // An ignored signal (Ctrl-C during the run) stays ignored.
    if (previous[i].sa_handler == SIG_IGN) continue;
    ::sigaction(kEndSignals[i], &action, nullptr);
  }
  std::atexit(remove_now);
}

}  // namespace

bool remove_at_end(const char* dos_path) {
  const ResultOf<std::string> path = host_path(dos_path);
  return path && remove_host_at_end(path.value().c_str());
}

bool remove_host_at_end(const char* path) {
  std::size_t length = std::strlen(path);
  if (length >= sizeof removal_path) return false;
  install_handlers();
  removal_armed = 0;
  std::memcpy(removal_path, path, length + 1);
  owner = ::getpid();
  removal_armed = 1;
  return true;
}

void forget_removal() { removal_armed = 0; }

}  // namespace platform
