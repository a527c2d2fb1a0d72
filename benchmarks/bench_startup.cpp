// The start of velmor -o at login on a day already searched, the most
// frequent run of all: it reads the list's date stamp and ends without a
// screen, at the same cost whatever the list holds. Run in a pseudo
// terminal as a login shell runs it, side by side with a trivial C++
// program (hello world, built by the same compiler, linked statically and
// dynamically) started the same way in the same run.
//
//   bench_startup [runs, default 300] [another velmor to measure instead]
// Reports median wall times and their ratios to the static hello world, and
// the median peak resident memory of each program with its range (it varies
// by some 200 KiB from run to run with where the libraries land: the kernel
// maps the file pages around each one touched). Exits with 1 when velmor -o
// with 2,002 or with 200,000 events takes more than 1.5 x the static hello
// world or more than 2.5 MiB.
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files/dos_files.h"
#include "platform/files/file_test_controls.h"
#include "store/data_file.h"
#include "store/due_rules.h"
#include "store/event_batch.h"
#include "store/event_list.h"

using namespace store;

namespace {

using Clock = std::chrono::steady_clock;

struct Program {
  const char* name;
  const char* path;
  std::vector<const char*> argv;
  std::string home;  // empty: no data of its own
  std::vector<double> ms;
  std::vector<double> peak_kib;
  const char* term = "xterm-256color";
};

// A HOME whose data file holds events spread over the year, stamped as
// searched today (the save's time is now).
std::string home_with_events(int events) {
  char pattern[] = "/tmp/velmor-bench-start-XXXXXX";
  if (!mkdtemp(pattern)) std::abort();
  std::string home = pattern;
  setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
  platform::reset_drives();
  build_paths("C:\\velmor");
  event_list.create_head();
  event_list.clear();
  // Filed in one sort, as a load files them: one by one would take minutes.
  EventBatch batch;
  for (int i = 0; i < events; ++i) {
    EventRecord record{};
    std::snprintf(record.description, sizeof record.description, "Birthday of person %d", i);
    record.advance_days = static_cast<std::int16_t>(i % 46);
    record.reference_year = static_cast<std::int16_t>(i % 3 ? -1 : 1950 + i % 60);
    set_remind_date(record, 20454 + (i * 7) % 366);  // 2026 onwards
    batch.add(record);
  }
  batch.file_into_list();
  event_list.data_changed = 1;
  if (const platform::Result message = save_events(); !message) {
    std::fprintf(stderr, "bench_startup: %s\n", message.reason().c_str());
    std::exit(2);
  }
  event_list.clear();
  unsetenv("XDG_DATA_HOME");
  return home;
}

// In the child: the pseudo terminal as controlling terminal and standard
// streams, the environment of a login, then the program.
[[noreturn]] void exec_in_terminal(int slave, const Program& p) {
  setsid();
  ioctl(slave, TIOCSCTTY, 0);
  dup2(slave, 0);
  dup2(slave, 1);
  dup2(slave, 2);
  if (slave > 2) close(slave);
  setenv("TERM", p.term, 1);
  setenv("LANG", "C.UTF-8", 1);
  if (!p.home.empty()) setenv("HOME", p.home.c_str(), 1);
  std::vector<char*> argv;
  for (const char* a : p.argv) argv.push_back(const_cast<char*>(a));
  argv.push_back(nullptr);
  execv(p.path, argv.data());
  _exit(127);
}

void drain(int master) {
  char buffer[4096];
  while (read(master, buffer, sizeof buffer) > 0) {
  }
}

// One run from fork to reaping; the exit status must be 0.
double timed_run(int master, int slave, const Program& p) {
  const auto start = Clock::now();
  pid_t pid = fork();
  if (pid == 0) exec_in_terminal(slave, p);
  int status = 0;
  waitpid(pid, &status, 0);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  drain(master);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "bench_startup: %s ended with status %d\n", p.name, status);
    std::exit(2);
  }
  return ms;
}

// The program's own peak resident memory, read at its exit: the count
// wait4 gives would include the benchmark's image the child had before exec.
long peak_kib(int master, int slave, const Program& p) {
  pid_t pid = fork();
  if (pid == 0) {
    ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    raise(SIGSTOP);
    exec_in_terminal(slave, p);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACEEXIT | PTRACE_O_TRACEEXEC);
  ptrace(PTRACE_CONT, pid, nullptr, nullptr);
  long peak = 0;
  while (waitpid(pid, &status, 0) == pid && !WIFEXITED(status) && !WIFSIGNALED(status)) {
    int signal = 0;
    if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
      std::ifstream in("/proc/" + std::to_string(pid) + "/status");
      for (std::string line; std::getline(in, line);)
        if (line.rfind("VmHWM:", 0) == 0) peak = std::atol(line.c_str() + 6);
    } else if (WIFSTOPPED(status) && WSTOPSIG(status) != SIGTRAP) {
      signal = WSTOPSIG(status);
    }
    ptrace(PTRACE_CONT, pid, nullptr, signal);
  }
  drain(master);
  return peak;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
  const char* velmor = argc > 2 ? argv[2] : VELMOR_PROGRAM;
  Program hello{"hello world, static", BENCH_HELLO_STATIC, {BENCH_HELLO_STATIC}, "", {}, {}};
  Program shared{"hello world, shared libs", BENCH_HELLO, {BENCH_HELLO}, "", {}, {}};
  Program small{"velmor -o, 2,002 events", velmor, {velmor, "-o"},
                home_with_events(2002), {}, {}};
  Program large{"velmor -o, 200,000 events", velmor, {velmor, "-o"},
                home_with_events(200000), {}, {}};
  // A terminal terminfo knows to lack cursor addressing: no terminal for
  // velmor, and so no mouse either.
  Program plain{"  the same on TERM=dumb", velmor, {velmor, "-o"}, small.home,
                {}, {}, "dumb"};
  Program* programs[] = {&hello, &shared, &small, &plain, &large};

  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return 2;
  fcntl(master, F_SETFL, O_NONBLOCK);

  // Interleaved, so that a busy moment of the machine hits all alike.
  for (Program* p : programs) timed_run(master, slave, *p);  // warm the caches
  for (int i = 0; i < runs; ++i)
    for (Program* p : programs) p->ms.push_back(timed_run(master, slave, *p));
  const int memory_runs = std::max(1, std::min(runs, 21));
  for (int i = 0; i < memory_runs; ++i)
    for (Program* p : programs)
      p->peak_kib.push_back(static_cast<double>(peak_kib(master, slave, *p)));

  const double base = median(hello.ms);
  for (Program* p : programs) {
    auto [low, high] = std::minmax_element(p->peak_kib.begin(), p->peak_kib.end());
    std::printf("%-26s median %7.3f ms  (%5.2f x hello)  peak RSS %5.2f MiB (%.2f-%.2f)\n",
                p->name, median(p->ms), median(p->ms) / base, median(p->peak_kib) / 1024.0,
                *low / 1024.0, *high / 1024.0);
  }
  const double growth = median(large.ms) / median(small.ms);
  std::printf("200,000 events against 2,002: %.2f x the time\n", growth);

  for (Program* p : {&small, &large}) {
    std::error_code ignored;
    std::filesystem::remove_all(p->home, ignored);
  }
  bool met = true;
  for (const Program* p : {&small, &large})
    met = met && median(p->ms) <= 1.5 * base && median(p->peak_kib) <= 2560;
  if (!met)
    std::printf("goal missed: at most 1.5 x the static hello and 2.5 MiB, with 2,002 and 200,000 events\n");
  return met ? 0 : 1;
}
