// The main menu in a pseudo terminal, as a user leaves it waiting: the
// processor time it takes at rest and how often it wakes, beside a process
// that only blocks in poll, measured over the same seconds; the bytes it
// writes while nothing changes, and the bytes of one highlight move against
// those of the whole first screen.
//
//   bench_menu [seconds at rest, default 5] [another velmor to measure instead]
// Exits with 1 when the menu at rest takes more than 0.1 % of one core,
// wakes more than twice a second, or writes anything.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Processor seconds a running process has used so far, to the nanosecond
// the scheduler counts (the tick-based times of /proc/PID/stat are too
// coarse for a few milliseconds a second).
double cpu_seconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  double ns = 0;
  in >> ns;
  return ns / 1e9;
}

// How often a process went to sleep of its own accord so far: each sleep
// ends in a wake-up.
long voluntary_switches(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::atol(line.c_str() + 24);
  return 0;
}

// Everything the program writes within timeout_ms of quiet.
std::string read_until_quiet(int fd, int quiet_ms) {
  std::string out;
  char buffer[65536];
  pollfd p = {fd, POLLIN, 0};
  while (::poll(&p, 1, quiet_ms) > 0) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return out;
}

// Reads until text appears or the deadline passes; what was read.
std::string read_until(int fd, const std::string& text, int timeout_ms) {
  std::string out;
  const auto start = Clock::now();
  char buffer[65536];
  while (out.find(text) == std::string::npos && seconds_since(start) * 1000 < timeout_ms) {
    pollfd p = {fd, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return out;
}

// The baseline: a process that blocks in poll on a pipe nobody writes to,
// the least a waiting program can cost.
pid_t start_blocked_process() {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    pollfd p = {fds[0], POLLIN, 0};
    for (;;) ::poll(&p, 1, -1);
  }
  return pid;
}

}  // namespace

int main(int argc, char** argv) {
  const double rest = argc > 1 ? std::atof(argv[1]) : 5.0;
  const char* velmor = argc > 2 ? argv[2] : VELMOR_PROGRAM;
  char pattern[] = "/tmp/velmor-bench-menu-XXXXXX";
  if (!mkdtemp(pattern)) return 2;
  const std::string home = pattern;

  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) return 2;
  if (pid == 0) {
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    execl(velmor, velmor, static_cast<char*>(nullptr));
    _exit(127);
  }

  // The first run fills the list, then the menu is drawn in full.
  std::string first = read_until(master, "dd New Event.", 10000);
  first += read_until_quiet(master, 300);
  if (first.find("dd New Event.") == std::string::npos) {
    std::fprintf(stderr, "bench_menu: the menu did not appear\n");
    kill(pid, SIGKILL);
    return 2;
  }

  // At rest, beside the baseline.
  const pid_t blocked = start_blocked_process();
  if (blocked < 0) return 2;
  const double cpu_before = cpu_seconds(pid), blocked_before = cpu_seconds(blocked);
  const long wakes_before = voluntary_switches(pid), blocked_wakes_before = voluntary_switches(blocked);
  const auto rest_start = Clock::now();
  std::size_t rest_bytes = 0;
  while (seconds_since(rest_start) < rest) rest_bytes += read_until_quiet(master, 100).size();
  const double wall = seconds_since(rest_start);
  const double menu_cpu = cpu_seconds(pid) - cpu_before;
  const double blocked_cpu = cpu_seconds(blocked) - blocked_before;
  const long menu_wakes = voluntary_switches(pid) - wakes_before;
  const long blocked_wakes = voluntary_switches(blocked) - blocked_wakes_before;
  kill(blocked, SIGKILL);
  waitpid(blocked, nullptr, 0);

  // Highlight moves: Down through the six items and back to the start.
  constexpr int kMoves = 12;
  std::size_t move_bytes = 0;
  for (int i = 0; i < kMoves; ++i) {
    if (::write(master, "\x1b[B", 3) != 3) break;
    move_bytes += read_until_quiet(master, 150).size();
  }

  if (::write(master, "q", 1) != 1) kill(pid, SIGTERM);
  read_until_quiet(master, 500);
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  std::error_code ignored;
  std::filesystem::remove_all(home, ignored);

  const double menu_share = 100.0 * menu_cpu / wall;
  const double blocked_share = 100.0 * blocked_cpu / wall;
  const double menu_rate = static_cast<double>(menu_wakes) / wall;
  std::printf("menu at rest        %6.3f %% of one core, %5.2f wake-ups a second over %.1f s\n",
              menu_share, menu_rate, wall);
  std::printf("blocked in poll     %6.3f %% of one core, %5.2f wake-ups a second\n", blocked_share,
              static_cast<double>(blocked_wakes) / wall);
  std::printf("bytes at rest       %6zu\n", rest_bytes);
  std::printf("one highlight move  %6.1f bytes (first screen %zu bytes, ratio %.4f)\n",
              static_cast<double>(move_bytes) / kMoves, first.size(),
              static_cast<double>(move_bytes) / kMoves / static_cast<double>(first.size()));
  const bool met = menu_share <= 0.1 && menu_rate <= 2.0 && rest_bytes == 0;
  if (!met) std::printf("goal missed: at most 0.1 %% of a core, 2 wake-ups a second, no bytes at rest\n");
  return met ? 0 : 1;
}
