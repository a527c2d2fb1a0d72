/*
 * Splits a printer command into words, looks up its program, starts it with a pipe as standard
 * input and collects its exit status without waiting. start_command sets the pipe's write end and
 * the process id only on success; the caller then closes the pipe to end the input and calls
 * reap_command until it returns true.
 */
#include "platform/printer/printer_command.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

extern char** environ;

namespace platform {
namespace {

bool executable_file(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

// PATH as posix_spawnp searches it: the system's default when unset.
std::string search_path() {
  if (const char* path = std::getenv("PATH")) return path;
  // Without a buffer confstr returns the size needed, terminator included, or 0 when there is no
  // value.
  std::string path(::confstr(_CS_PATH, nullptr, 0), '\0');
  if (path.empty()) return "/bin:/usr/bin";
  ::confstr(_CS_PATH, path.data(), path.size());
  path.pop_back();  // the terminator confstr counted
  return path;
}

// Signals the program ignores or blocks would stay so across exec; the
// command gets the defaults a command started from a shell has.
bool default_signals(posix_spawnattr_t& attr) {
  sigset_t defaults, mask;
  sigemptyset(&defaults);
  for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGTSTP, SIGTTIN, SIGTTOU})
    sigaddset(&defaults, sig);
  sigemptyset(&mask);
  // The two signal sets take effect only through the flags set last.
  return posix_spawnattr_setsigdefault(&attr, &defaults) == 0 &&
         posix_spawnattr_setsigmask(&attr, &mask) == 0 &&
         posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK) == 0;
}

}  // namespace

// No shell takes part and quotes mean nothing: lp -d "my printer" gives the four words lp, -d, "my
// and printer".
std::vector<std::string> command_words(std::string_view text) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
    if (i > start) words.emplace_back(text.substr(start, i - start));
  }
  return words;
}

bool command_found(const std::string& name) {
  if (name.empty()) return false;
  if (name.find('/') != std::string::npos) return executable_file(name);
  const std::string path = search_path();
  std::size_t start = 0;
  while (true) {
    std::size_t end = path.find(':', start);
    std::string dir = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // An empty entry means the current directory: /bin::/usr/bin tries /bin, then ., then
    // /usr/bin.
    if (executable_file((dir.empty() ? std::string(".") : dir) + "/" + name)) return true;
    if (end == std::string::npos) return false;
    start = end + 1;
  }
}

bool start_command(const std::vector<std::string>& words, int& input, int& pid) {
  if (words.empty()) return false;
  int ends[2];
  // Were the write end left open in the child, the command would never see its input end. The copy
  // dup2 makes as standard input doesn't carry the close-on-exec flag.
  if (::pipe2(ends, O_CLOEXEC) != 0) return false;
  std::vector<char*> argv;
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  bool prepared = posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO) == 0 &&
                  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0) == 0 &&
                  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO) == 0 &&
                  posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0 && default_signals(attr);
  pid_t child = -1;
  // glibc's posix_spawnp reports a program that cannot be run as an error.
  bool started =
      prepared && ::posix_spawnp(&child, argv[0], &actions, &attr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(ends[0]);
  // Only the write end becomes non-blocking, so a full pipe gives EAGAIN here while the command's
  // own reads still wait.
  if (!started || ::fcntl(ends[1], F_SETFL, O_NONBLOCK) != 0) {
    ::close(ends[1]);
    if (started) reap_command(child);
    return false;
  }
  input = ends[1];
  pid = child;
  return true;
}

bool reap_command(int pid, bool* succeeded) {
  int status = 0;
  pid_t r;
  do r = ::waitpid(pid, &status, WNOHANG);
  while (r < 0 && errno == EINTR);
  // While the command runs, r and status are both 0 and *succeeded reads true, so it counts only
  // once the function returns true. A failed waitpid also gives true.
  if (succeeded) *succeeded = r < 0 || (WIFEXITED(status) && WEXITSTATUS(status) == 0);
  return r != 0;  // ended, or not ours to wait for
}

}  // namespace platform
