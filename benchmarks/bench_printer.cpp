// The printer status read the main menu makes every 3 ms, for each kind of
// target, against one plain system call measured in the same run: the
// "syscalls" counter is the status read's cost in such calls.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/printer/host_printer.h"

namespace {

// The directory is made on the first call and its name kept, so the FIFO and file targets share
// it; mkdtemp gives each process its own.
std::string bench_dir() {
  static std::string dir;
  if (dir.empty()) {
    char pattern[] = "/tmp/velmor-bench-printer-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    dir = pattern;
  }
  return dir;
}

// Averages 200,000 calls once, on first use, and keeps the mean, so the counters of one run share
// the same divisor.
double syscall_ns() {
  static double ns = [] {
    constexpr int kCalls = 200000;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kCalls; ++i) benchmark::DoNotOptimize(::getppid());
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
           kCalls;
  }();
  return ns;
}

void read_status(benchmark::State& state, platform::HostPrinter& printer) {
  // Takes the baseline now, ahead of the timed loop; the call below then only returns the kept
  // figure.
  syscall_ns();
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) benchmark::DoNotOptimize(printer.status());
  double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  // For example, 1,000,000 reads in 600,000,000 ns are 600 ns each; with a baseline of 200 ns the
  // counter shows 3.
  state.counters["syscalls"] = ns / static_cast<double>(state.iterations()) / syscall_ns();
}

void BM_SyscallBaseline(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(::getppid());
}

void BM_StatusFile(benchmark::State& state) {
  platform::HostPrinter printer(bench_dir() + "/list.txt");
  read_status(state, printer);
}

void BM_StatusFifoWithReader(benchmark::State& state) {
  // The library may call this function several times; mkfifo then fails with EEXIST and the FIFO
  // already there serves.
  std::string path = bench_dir() + "/lp";
  ::mkfifo(path.c_str(), 0600);
  // Without O_NONBLOCK this open would wait for a writer. The descriptor stays open until the loop
  // ends, so the FIFO has a reader throughout.
  int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
  platform::HostPrinter printer(path);
  read_status(state, printer);
  ::close(reader);
}

void BM_StatusFifoWithoutReader(benchmark::State& state) {
  // A name apart from the other FIFO's, so no reader is ever opened on it here.
  std::string path = bench_dir() + "/lp-alone";
  ::mkfifo(path.c_str(), 0600);
  platform::HostPrinter printer(path);
  read_status(state, printer);
}

void BM_StatusMissingDevice(benchmark::State& state) {
  platform::HostPrinter printer("/dev/velmor-no-such-lp");
  read_status(state, printer);
}

void BM_StatusCommand(benchmark::State& state) {
  platform::HostPrinter printer("|cat");
  read_status(state, printer);
}

}  // namespace

// Benchmarks run in registration order by default, which puts the plain call's row first.
BENCHMARK(BM_SyscallBaseline);
BENCHMARK(BM_StatusFile);
BENCHMARK(BM_StatusFifoWithReader);
BENCHMARK(BM_StatusFifoWithoutReader);
BENCHMARK(BM_StatusMissingDevice);
BENCHMARK(BM_StatusCommand);
