/*
 * Programs are started by fork and exec from a word list, turned into a null-terminated pointer
 * array before the fork. One path waits and makes a number of the wait status, one hands the
 * program to init and learns only whether its exec worked, and one replaces this process. Each
 * resets the signals just before its exec.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace platform {
namespace {

// The pointers borrow the strings' storage: argv must outlive the result unchanged.
std::vector<char*> argument_vector(const std::vector<std::string>& argv) {
  std::vector<char*> out;
  for (const std::string& word : argv) out.push_back(const_cast<char*>(word.c_str()));
  out.push_back(nullptr);
  return out;
}

// Ignored dispositions survive exec: the started program must get the
// keys and signals a program started from a shell gets.
void default_signals() {
  for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGTTOU, SIGTTIN, SIGPIPE})
    ::signal(sig, SIG_DFL);
  // A blocked signal mask survives exec as well, so it is emptied too.
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

}  // namespace

int run_program(const std::vector<std::string>& argv) {
  if (argv.empty()) return -1;
  std::vector<char*> args = argument_vector(argv);
  // Ignored before the fork, so that no Ctrl-C finds this process unprotected once the child runs.
  struct sigaction ignore{}, old_int{}, old_quit{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGINT, &ignore, &old_int);
  ::sigaction(SIGQUIT, &ignore, &old_quit);
  pid_t child = ::fork();
  if (child == 0) {
    default_signals();
    ::execv(args[0], args.data());
    ::_exit(127);  // no atexit work of the parent's in the child
  }
  int status = -1;
  if (child > 0) {
    int raw = 0;
    pid_t got;
    do {
      got = ::waitpid(child, &raw, 0);
    } while (got < 0 && errno == EINTR);
    if (got == child) {
      // Exit status 3 gives 3; death by SIGTERM (15) gives 143.
      if (WIFEXITED(raw)) status = WEXITSTATUS(raw);
      else if (WIFSIGNALED(raw)) status = 128 + WTERMSIG(raw);
    }
  }
  ::sigaction(SIGINT, &old_int, nullptr);
  ::sigaction(SIGQUIT, &old_quit, nullptr);
  return status;
}

bool start_detached(const std::vector<std::string>& argv) {
  if (argv.empty()) return false;
  std::vector<char*> args = argument_vector(argv);
  // The exec's failure comes back through a pipe closed on exec.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return false;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(report[0]);
    ::setsid();
    // The grandchild is the program: its parent ends at once, so init
    // reaps it.
    const char failed = 1;
    const pid_t program = ::fork();
    if (program == 0) {
      default_signals();
      ::execvp(args[0], args.data());
      ::_exit(::write(report[1], &failed, 1) == 1 ? 127 : 126);
    }
    ::_exit(program < 0 && ::write(report[1], &failed, 1) == 1 ? 1 : 0);
  }
  ::close(report[1]);
  if (child < 0) {
    ::close(report[0]);
    return false;
  }
  int raw = 0;
  while (::waitpid(child, &raw, 0) < 0 && errno == EINTR) {
  }
  char failed = 0;
  long got;
  // Blocks until every write end is closed, which is why the parent closed its own first. A
  // successful exec closes the last one and read gives 0; a failed one leaves a byte and read
  // gives 1.
  do {
    got = ::read(report[0], &failed, 1);
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);
  return got == 0;
}

void exec_login_shell() {
  default_signals();
  const char* shell = std::getenv("SHELL");
  // execl returns only on failure, which leads on to /bin/sh.
  if (shell && *shell == '/') ::execl(shell, shell, "-l", static_cast<char*>(nullptr));
  ::execl("/bin/sh", "/bin/sh", "-l", static_cast<char*>(nullptr));
}

std::string login_shell_name() {
  const char* shell = std::getenv("SHELL");
  if (!shell || !*shell) return "sh";
  std::string path(shell);
  // "/usr/bin/zsh" gives "zsh".
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace platform
