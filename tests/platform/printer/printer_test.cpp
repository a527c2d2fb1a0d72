#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/printer/host_printer.h"
#include "tests/support/eventually.h"
#include "platform/printer/printer_command.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr std::uint8_t kReady = kPrinterSelected | kPrinterNotBusy;

bool is_ready(std::uint8_t s) {
  return (s & kPrinterSelected) &&
         !(s & (kPrinterTimeOut | kPrinterIoError | kPrinterOutOfPaper | kPrinterAcknowledge));
}

// Until done() holds, or five seconds for a fault.
bool eventually(const std::function<bool()>& done) { return test_support::eventually(done, std::chrono::seconds(5)); }

std::string contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void print(Printer& p, const std::string& text) {
  for (char c : text) p.print_char(static_cast<std::uint8_t>(c));
}

struct PrinterTest : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    char name[] = "/tmp/velmor-printer-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir = name;
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string path(const char* name) const { return (dir / name).string(); }
  // Everything the FIFO holds now, without waiting.
  static std::string drain(int reader) {
    std::string got;
    char buffer[4096];
    for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;) got.append(buffer, n);
    return got;
  }
};

TEST_F(PrinterTest, FileTargetsAppendAndMissingPlacesAreNotReady) {
  std::ofstream(path("list.txt")) << "before\n";
  HostPrinter existing(path("list.txt"));
  EXPECT_EQ(existing.status(), kReady);
  print(existing, "one\f");
  existing.end_job();
  print(existing, "two");
  existing.end_job();
  EXPECT_EQ(contents(path("list.txt")), "before\none\ftwo");

  // A new file is made only when the first byte comes.
  HostPrinter fresh(path("new.txt"));
  EXPECT_EQ(fresh.status(), kReady);
  EXPECT_FALSE(fs::exists(path("new.txt")));
  print(fresh, "x");
  EXPECT_TRUE(fresh.taken());
  fresh.end_job();
  EXPECT_EQ(contents(path("new.txt")), "x");

  for (const std::string& target : {path("no/such/dir/x.txt"), dir.string(), std::string("/dev/velmor-no-such-printer")}) {
    HostPrinter missing(target);
    EXPECT_EQ(missing.status(), kPrinterTimeOut) << target;
    print(missing, "lost?");
    EXPECT_FALSE(is_ready(missing.status())) << target;
    missing.end_job();
  }
  EXPECT_FALSE(fs::exists("/dev/velmor-no-such-printer"));
}

TEST_F(PrinterTest, AFileThatCannotBeWrittenIsNotReady) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes read-only files";
  std::ofstream(path("ro.txt")) << "x";
  fs::permissions(path("ro.txt"), fs::perms::owner_read);
  HostPrinter p(path("ro.txt"));
  EXPECT_EQ(p.status(), kPrinterTimeOut);
}

TEST_F(PrinterTest, AFullDiskIsOutOfPaperAndTheByteIsKept) {
  // /dev/full fails every write with ENOSPC, as a full disk does.
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  HostPrinter p("/dev/full");
  EXPECT_TRUE(is_ready(p.status()));
  print(p, "a");
  EXPECT_EQ(p.status(), kPrinterSelected | kPrinterOutOfPaper);
  EXPECT_FALSE(p.taken());
  p.end_job();  // abandoned: the kept byte goes with it
  EXPECT_TRUE(is_ready(p.status()));
}

// A terminal named as the printer would get the printout over a screen:
// never ready, nothing written, by its name or through a link. Other
// character devices still print.
TEST_F(PrinterTest, ATerminalIsNoPrinter) {
  int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const std::string terminal = ::ptsname(master);
  // Held open, so that the master reads what anyone writes there.
  int held = ::open(terminal.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(held, 0);
  fs::create_symlink(terminal, dir / "lp");
  for (const std::string& target : {terminal, path("lp")}) {
    HostPrinter p(target);
    EXPECT_EQ(p.status(), kPrinterTimeOut) << target;
    print(p, "over the screen?");
    EXPECT_FALSE(is_ready(p.status())) << target;
    EXPECT_FALSE(p.taken()) << target;
    p.end_job();
    EXPECT_EQ(p.status(), kPrinterTimeOut) << target;
    char got[64];
    EXPECT_EQ(::read(master, got, sizeof got), -1) << target;
    EXPECT_EQ(errno, EAGAIN) << target;
  }
  ::close(held);
  ::close(master);

  HostPrinter null_device("/dev/null");
  EXPECT_EQ(null_device.status(), kReady);
  print(null_device, "x");
  EXPECT_TRUE(null_device.taken());
}

TEST_F(PrinterTest, FifoIsReadyOnlyWhileAReaderHasItAndItsReaderSeesTheEnd) {
  ASSERT_EQ(mkfifo(path("lp").c_str(), 0600), 0);
  HostPrinter p(path("lp"));
  EXPECT_EQ(p.status(), kPrinterTimeOut);
  EXPECT_EQ(p.status(), kPrinterTimeOut);

  int reader = ::open(path("lp").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(p.status(), kReady);
  ::close(reader);  // the reader goes away between printouts
  EXPECT_EQ(p.status(), kPrinterTimeOut);
  reader = ::open(path("lp").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(p.status(), kReady);
  print(p, "page\f");
  EXPECT_FALSE(p.taken());  // still in the FIFO
  EXPECT_EQ(drain(reader), "page\f");
  EXPECT_TRUE(p.taken());
  p.end_job();
  char byte;
  EXPECT_EQ(::read(reader, &byte, 1), 0);  // the end of the printout
  ::close(reader);
}

TEST_F(PrinterTest, AFifoReaderLeavingMidPrintoutIsAnErrorUntilTheEnd) {
  ASSERT_EQ(mkfifo(path("lp").c_str(), 0600), 0);
  HostPrinter p(path("lp"));
  int reader = ::open(path("lp").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_EQ(p.status(), kReady);
  print(p, "half");
  ::close(reader);  // "half" unread and gone
  print(p, "rest");  // EPIPE, and no SIGPIPE to end the program
  EXPECT_EQ(p.status(), kPrinterSelected | kPrinterIoError);
  EXPECT_FALSE(p.taken());
  reader = ::open(path("lp").c_str(), O_RDONLY | O_NONBLOCK);
  EXPECT_FALSE(is_ready(p.status())) << "a new reader would get a printout with a hole";
  p.end_job();
  EXPECT_TRUE(eventually([&] { return p.status() == kReady; }));
  ::close(reader);
}

TEST_F(PrinterTest, CommandStartsAtTheFirstByteAndItsInputEndsWithThePrintout) {
  HostPrinter p("|tee " + path("out"));
  EXPECT_EQ(p.status(), kReady);
  EXPECT_FALSE(fs::exists(path("out")));
  print(p, "all\nof it\f");
  EXPECT_TRUE(eventually([&] { return p.taken(); }));
  p.end_job();
  EXPECT_TRUE(eventually([&] { return contents(path("out")) == "all\nof it\f"; }));
  // The next printout runs the command afresh.
  print(p, "again");
  p.end_job();
  EXPECT_TRUE(eventually([&] { return contents(path("out")) == "again"; }));
}

TEST_F(PrinterTest, CommandWordsReachTheCommandLiterallyWithoutAShell) {
  // A shell would end the command at ";", run what "$(...)" names and
  // expand "*".
  std::string semi = path("a;touch"), subst = path("$(id>b)"), glob = path("*");
  HostPrinter p("|tee  " + semi + "\t" + subst + " " + glob);
  print(p, "x");
  EXPECT_TRUE(eventually([&] { return p.taken(); }));
  p.end_job();
  // tee writes its files one after the other: the last one is waited for too.
  EXPECT_TRUE(eventually([&] {
    return contents(semi) == "x" && contents(subst) == "x" && contents(glob) == "x";
  }));
  EXPECT_FALSE(fs::exists(path("b")));
  EXPECT_FALSE(fs::exists("touch"));
}

TEST_F(PrinterTest, ACommandRunsWithTheSignalsTheProgramIgnoresAtTheirDefaults) {
  // The program ignores SIGINT, SIGQUIT and SIGPIPE; a command that kept
  // that would outlive a broken pipe or a Ctrl-C of its own.
  struct sigaction ignore {}, old[3];
  ignore.sa_handler = SIG_IGN;
  const int signals[3] = {SIGINT, SIGQUIT, SIGPIPE};
  for (int i = 0; i < 3; ++i) sigaction(signals[i], &ignore, &old[i]);
  // cp copies its own status, which lists the signals it ignores.
  HostPrinter p("|cp /proc/self/status " + path("status"));
  print(p, "x");
  p.end_job();
  for (int i = 0; i < 3; ++i) sigaction(signals[i], &old[i], nullptr);
  std::string ignored;
  ASSERT_TRUE(eventually([&] {
    std::istringstream lines(contents(path("status")));
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("SigIgn:", 0) == 0) ignored = line.substr(7);
    return !ignored.empty();
  }));
  unsigned long long mask = std::stoull(ignored, nullptr, 16);
  for (int sig : signals) EXPECT_FALSE(mask & (1ULL << (sig - 1))) << sig;
}

TEST_F(PrinterTest, CommandsThatCannotStartAreNotReady) {
  std::ofstream(path("script")) << "#!/bin/sh\n";
  fs::permissions(path("script"), fs::perms::owner_read | fs::perms::owner_write);
  for (const std::string& target :
       {std::string("|velmor-no-such-command -x"), std::string("|"), std::string("|  "), "|" + path("script"),
        "|" + dir.string()}) {
    HostPrinter p(target);
    EXPECT_EQ(p.status(), kPrinterTimeOut) << target;
    print(p, "x");
    EXPECT_FALSE(is_ready(p.status())) << target;
    p.end_job();
  }
}

TEST_F(PrinterTest, ACommandThatEndsEarlyIsAnErrorNotASilentLoss) {
  HostPrinter p("|true");
  ASSERT_EQ(p.status(), kReady);
  print(p, "first");
  // true reads nothing: what it left in the pipe is lost, and so is every
  // later byte (EPIPE, never SIGPIPE).
  EXPECT_TRUE(eventually([&] { return p.status() == (kPrinterSelected | kPrinterIoError); }));
  EXPECT_FALSE(p.taken());
  print(p, "more");
  EXPECT_FALSE(is_ready(p.status()));
  p.end_job();
  EXPECT_EQ(p.status(), kReady);
}

TEST_F(PrinterTest, ACommandsEndTellsWhetherItKeptThePrintout) {
  std::ofstream(path("refuse")) << "#!/bin/sh\ncat > /dev/null\nexit 3\n";
  std::ofstream(path("killed")) << "#!/bin/sh\ncat > /dev/null\nkill -TERM $$\n";
  fs::permissions(path("refuse"), fs::perms::owner_all);
  fs::permissions(path("killed"), fs::perms::owner_all);
  std::ofstream(path("list.txt"));
  struct Case {
    std::string target;
    Printer::JobEnd end;
  };
  const Case cases[] = {
      {"|cat", Printer::JobEnd::kDone},
      {"|" + path("refuse"), Printer::JobEnd::kFailed},
      {"|" + path("killed"), Printer::JobEnd::kFailed},
      {path("list.txt"), Printer::JobEnd::kDone},
  };
  for (const Case& c : cases) {
    HostPrinter p(c.target);
    print(p, "page\f");
    EXPECT_TRUE(eventually([&] { return p.taken(); })) << c.target;
    p.end_job();
    EXPECT_TRUE(eventually([&] { return p.job_end() != Printer::JobEnd::kRunning; })) << c.target;
    EXPECT_EQ(p.job_end(), c.end) << c.target;
    EXPECT_EQ(p.status(), kReady) << c.target;
  }
  // A command that is still running is asked about until it ends; this
  // one ends only when the test lets it, however slowly it starts.
  std::ofstream(path("held")) << "#!/bin/sh\nwhile [ ! -e " << path("go") << " ]; do sleep 0.01; done\n";
  fs::permissions(path("held"), fs::perms::owner_all);
  HostPrinter slow("|" + path("held"));
  print(slow, "x");
  slow.end_job();
  EXPECT_EQ(slow.job_end(), Printer::JobEnd::kRunning);
  std::ofstream(path("go"));
  EXPECT_TRUE(eventually([&] { return slow.job_end() == Printer::JobEnd::kDone; }));
}

TEST_F(PrinterTest, AFullPipeIsBusyAndKeepsTheByte) {
  ASSERT_EQ(mkfifo(path("lp").c_str(), 0600), 0);
  HostPrinter p(path("lp"));
  int reader = ::open(path("lp").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  std::string sent;
  while (is_ready(p.status()) && sent.size() < (1u << 22)) {
    sent += static_cast<char>('a' + sent.size() % 26);
    p.print_char(static_cast<std::uint8_t>(sent.back()));
  }
  EXPECT_EQ(p.status(), kPrinterSelected | kPrinterTimeOut);
  std::string got;
  EXPECT_TRUE(eventually([&] {
    got += drain(reader);
    return p.taken();
  }));
  EXPECT_EQ(got, sent);
  p.end_job();
  ::close(reader);
}

TEST(PrinterParts, CommandWordsSplitAtBlanksOnly) {
  struct Case {
    const char* text;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"lp", {"lp"}},
      {" lp  -d\toffice ", {"lp", "-d", "office"}},
      {"lp \"my printer\"", {"lp", "\"my", "printer\""}},
      {"a;b $(c) `d` >e", {"a;b", "$(c)", "`d`", ">e"}},
      {"", {}},
      {" \t ", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(command_words(c.text), c.words) << c.text;
}

TEST(PrinterParts, ParallelStatusLinesBecomeTheBiosStatus) {
  struct Case {
    int lines;  // as LPGETSTATUS gives them
    std::uint8_t bios;
  };
  const Case cases[] = {
      {0xD8, kPrinterNotBusy | kPrinterSelected},                       // idle, on line
      {0x58, kPrinterSelected},                                         // busy
      {0x80 | 0x40, kPrinterNotBusy | kPrinterIoError},                 // off line, in error
      {0x80 | 0x40 | 0x20 | 0x10, kPrinterNotBusy | kPrinterOutOfPaper | kPrinterSelected | kPrinterIoError},
      {0x98, kPrinterNotBusy | kPrinterSelected | kPrinterAcknowledge},  // acknowledge pulse
      {0xDF, kPrinterNotBusy | kPrinterSelected},                       // low bits are not status
  };
  for (const Case& c : cases) EXPECT_EQ(parallel_status(c.lines), c.bios) << std::hex << c.lines;
}

TEST(PrinterParts, TimerTicksRunAt18Point2ASecond) {
  std::int64_t now = 0;
  set_tick_clock([&] { return now; });
  const std::pair<std::int64_t, std::uint32_t> cases[] = {
      {0, 0}, {54, 0}, {55, 1}, {989, 17}, {990, 18}, {10000, 182}, {3600000, 65520},
      // 2^32 ticks later the count has wrapped.
      {(std::int64_t{1} << 32) * 10000 / 182 + 1, 0},
  };
  for (auto [ms, ticks] : cases) {
    now = ms;
    EXPECT_EQ(timer_ticks(), ticks) << ms;
  }
  set_tick_clock(nullptr);
  std::uint32_t a = timer_ticks();
  EXPECT_LE(timer_ticks() - a, 1u);
}

}  // namespace
}  // namespace platform
