/*
 * Runs a program, collects its standard output through a pipe until end of file, then reaps it and
 * turns its wait status into one shell-like number.
 */
#include "platform/command_output.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace platform {

int run_for_output(const std::vector<std::string>& argv, std::string& out, std::size_t max_bytes) {
  out.clear();
  if (argv.empty()) return -1;
  int pipe_fds[2];
  // Close-on-exec keeps both pipe ends out of the new program; the dup2 copy on its standard
  // output lacks the flag and stays open.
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
  char buffer[4096];
  for (;;) {
    ssize_t n = ::read(pipe_fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    // Output past max_bytes is still read but dropped, so the child never blocks on a full pipe:
    // with a limit of 5000, full reads add 4096, 904, then 0.
    std::size_t room = max_bytes > out.size() ? max_bytes - out.size() : 0;
    out.append(buffer, std::min<std::size_t>(room, static_cast<std::size_t>(n)));
  }
  ::close(pipe_fds[0]);
  int raw = 0;
  pid_t got;
  do {
    got = ::waitpid(child, &raw, 0);
  } while (got < 0 && errno == EINTR);
  if (got != child) return -1;
  if (WIFEXITED(raw)) return WEXITSTATUS(raw);
  // Death by signal 9 gives 137.
  if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
  return -1;
}

}  // namespace platform
