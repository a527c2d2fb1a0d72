/*
 * Starts a program with its standard output on a pipe, reads the pipe to its end or to the time
 * limit, then collects the exit status. run_for_output spawns and reads; reap waits for the child
 * up to the same deadline and ends it when that has passed. Reading comes before waiting, because
 * a child with more output than the pipe holds would block and not exit.
 */
#include "platform/command_output.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

extern char** environ;

namespace platform {
namespace {

// Its exit, waiting until deadline at most (none: no limit); then it is
// asked to end, and killed if it does not within a second. Sets timed_out.
int reap(pid_t child, bool limited, std::chrono::steady_clock::time_point deadline, bool& timed_out) {
  int raw = 0;
  // Signal 0 stands for the first round, which sends nothing and only waits; SIGTERM and SIGKILL
  // follow when the round before runs out.
  for (int signal : {0, SIGTERM, SIGKILL}) {
    if (signal) {
      timed_out = true;
      ::kill(child, signal);
      deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    }
    for (;;) {
      // After SIGKILL the wait may block, since a process cannot ignore that signal.
      pid_t got = ::waitpid(child, &raw, limited && signal != SIGKILL ? WNOHANG : 0);
      if (got == child) return raw;
      if (got < 0 && errno != EINTR) return -1;
      if (got == 0 && std::chrono::steady_clock::now() >= deadline) break;
      if (got == 0) ::poll(nullptr, 0, 10);
    }
  }
  return -1;
}

}  // namespace

int run_for_output(const std::vector<std::string>& argv, std::string& out, std::size_t max_bytes,
                   int timeout_ms) {
  out.clear();
  if (argv.empty()) return -1;
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  std::vector<char*> args;
  for (const std::string& word : argv) args.push_back(const_cast<char*>(word.c_str()));
  args.push_back(nullptr);
  pid_t child = -1;
  int spawned = ::posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  if (spawned != 0) {
    ::close(pipe_fds[0]);
    return spawned == ENOENT ? 127 : -1;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  bool timed_out = false;
  char buffer[4096];
  for (;;) {
    if (timeout_ms >= 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd p{pipe_fds[0], POLLIN, 0};
      int ready = left.count() > 0 ? ::poll(&p, 1, static_cast<int>(left.count())) : 0;
      if (ready < 0 && errno == EINTR) continue;
      if (ready == 0) break;  // its children may hold the pipe open still: the wait ends here
    }
    ssize_t n = ::read(pipe_fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    // Output beyond max_bytes is read and dropped so that the child can still finish: with 65,000
    // of 65,536 bytes kept, a read of 4,096 adds 536.
    std::size_t room = max_bytes > out.size() ? max_bytes - out.size() : 0;
    out.append(buffer, std::min<std::size_t>(room, static_cast<std::size_t>(n)));
  }
  ::close(pipe_fds[0]);
  // A child that has exited by now gives its own status, even if the read loop ran out of time.
  int raw = reap(child, timeout_ms >= 0, deadline, timed_out);
  if (timed_out) return kCommandTimedOut;
  if (raw < 0) return -1;
  if (WIFEXITED(raw)) return WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
  return -1;
}

}  // namespace platform
