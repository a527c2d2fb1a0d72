#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>
#include <vector>

#include "platform/printer/host_printer.h"
#include "print_fixture.h"
#include "tests/support/eventually.h"

using namespace screen;
using namespace screens;

namespace {

namespace fs = std::filesystem;

constexpr PrintedEvent kOne = {"Anna's birthday", 2026, 12, 10, 1, 1990};
const char* const kOnePrinted =
    "\n\n\n\r    VELMOR Important Event List          12/16/26           Page 1\n\n\n\r"
    "    ** Thursday, December 10th, 2026           Reference Year: 1990\n\r"
    "       Notify 1 Day in Advance on Wednesday, December 9th, 2026\n\r"
    "       Anna's birthday\n\n\r"
    "\f";

// The fake clock at each call of the error handler, which answers with the
// keys queued here (Esc when none is left).
const platform::MemoryConsole* handler_clock = nullptr;
std::vector<std::int64_t> handler_calls;
std::vector<KeyCode> handler_keys;
KeyCode recording_handler(int) {
  handler_calls.push_back(handler_clock->elapsed_ms());
  if (handler_keys.empty()) return kEsc;
  KeyCode k = handler_keys.front();
  handler_keys.erase(handler_keys.begin());
  return k;
}

struct PrinterWait : PrintFixture {
  void SetUp() override {
    PrintFixture::SetUp();
    handler_clock = &backend;
    handler_calls.clear();
    handler_keys.clear();
  }
};

TEST_F(PrinterWait, TheErrorComesAfterTheTimeLimitInTicks) {
  // 18.2 ticks a second cut to whole ticks, and the limit must be passed:
  // 0 s ends at the first tick (55 ms), 1 s at the 19th, 20 s at the 365th;
  // the clock is read after each 3 ms pause.
  struct Case {
    int seconds;
    std::int64_t error_at_ms;
  };
  const Case cases[] = {{0, 57}, {1, 1044}, {20, 20055}};
  printer.set_ready(false);
  for (const Case& c : cases) {
    handler_calls.clear();
    std::int64_t start = backend.elapsed_ms();
    EXPECT_FALSE(wait_printer(c.seconds, 1, 0, recording_handler)) << c.seconds;
    ASSERT_EQ(handler_calls.size(), 1u) << c.seconds;
    EXPECT_EQ(handler_calls[0] - start, c.error_at_ms) << c.seconds;
  }
}

TEST_F(PrinterWait, APrinterInErrorGetsTheBoxAfterASecondInEveryWait) {
  // Busy, out of paper or off line the wait takes its seconds; in error (a
  // command or FIFO reader that has gone) it takes no more than a second.
  using namespace platform;
  constexpr std::uint8_t kError = kPrinterSelected | kPrinterIoError;
  struct Case {
    int seconds;
    std::uint8_t status;
    std::uint32_t error_at_tick;
  };
  const Case cases[] = {
      {20, kPrinterSelected | kPrinterTimeOut, 365}, {20, kPrinterSelected | kPrinterOutOfPaper, 365},
      {20, MemoryPrinter::kOffStatus, 365},          {20, kError, 19},
      {20, kError | kPrinterOutOfPaper, 19},         {1, kError, 19},
      {0, kError, 1},
  };
  auto ticks = [](std::int64_t ms) { return static_cast<std::uint32_t>(ms * 182 / 10000); };
  for (const Case& c : cases) {
    printer.status_byte = c.status;
    handler_calls.clear();
    std::int64_t start = backend.elapsed_ms();
    EXPECT_FALSE(wait_printer(c.seconds, 1, 0, recording_handler));
    ASSERT_EQ(handler_calls.size(), 1u);
    EXPECT_EQ(ticks(handler_calls[0]) - ticks(start), c.error_at_tick) << c.seconds << " " << int{c.status};
  }
}

TEST_F(PrinterWait, AnyOtherKeyStartsANewLimitAndAReadyPrinterEndsTheWait) {
  printer.set_ready(false);
  handler_keys = {'x', kEnter};
  EXPECT_FALSE(wait_printer(1, 1, 0, recording_handler));
  ASSERT_EQ(handler_calls.size(), 3u);
  EXPECT_GE(handler_calls[1] - handler_calls[0], 1000);
  EXPECT_GE(handler_calls[2] - handler_calls[1], 1000);

  handler_calls.clear();
  handler_keys = {'x'};
  printer.on_status = [](platform::MemoryPrinter& p) {
    if (!handler_calls.empty()) p.set_ready(true);
  };
  EXPECT_TRUE(wait_printer(0, 1, 0, recording_handler));
  EXPECT_EQ(handler_calls.size(), 1u);

  std::int64_t before = backend.elapsed_ms();
  EXPECT_TRUE(wait_printer(20, 1, 0, recording_handler));
  EXPECT_EQ(backend.elapsed_ms(), before);  // ready: no pause at all
  EXPECT_EQ(printer.printed, "");
}

TEST_F(PrinterWait, EveryStatusBitThatMeansNotReady) {
  using namespace platform;
  struct Case {
    std::uint8_t status;
    bool ready;
  };
  const Case cases[] = {
      {kPrinterSelected | kPrinterNotBusy, true},
      {kPrinterSelected, true},  // busy is not looked at
      {kPrinterNotBusy, false},  // not selected
      {kPrinterSelected | kPrinterNotBusy | kPrinterTimeOut, false},
      {kPrinterSelected | kPrinterNotBusy | kPrinterIoError, false},
      {kPrinterSelected | kPrinterNotBusy | kPrinterOutOfPaper, false},
      {kPrinterSelected | kPrinterNotBusy | kPrinterAcknowledge, false},
      {kPrinterSelected | 0x06, true},  // bits 1 and 2 are unused
  };
  for (const Case& c : cases) {
    printer.status_byte = c.status;
    EXPECT_EQ(printer_ready(0), c.ready) << std::hex << int{c.status};
  }
  printer.set_ready(true);
  EXPECT_FALSE(printer_ready(1));  // no printer on another port
}

// The host printer on real FIFOs and commands in a temporary directory.
struct HostPrint : PrintFixture {
  fs::path dir;
  std::unique_ptr<platform::HostPrinter> host;
  std::unique_ptr<HookedPrinter> hooked;
  int reader = -1;

  void SetUp() override {
    PrintFixture::SetUp();
    char name[] = "/tmp/velmor-print-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir = name;
    add(kOne);
  }
  void TearDown() override {
    platform::install_printer(nullptr);
    hooked.reset();
    host.reset();
    if (reader >= 0) ::close(reader);
    fs::remove_all(dir);
    PrintFixture::TearDown();
  }
  void use(const std::string& target) {
    host = std::make_unique<platform::HostPrinter>(target);
    hooked = std::make_unique<HookedPrinter>(*host);
    platform::install_printer(hooked.get());
  }
  std::string fifo() {
    std::string path = (dir / "lp").string();
    EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
    return path;
  }
  std::string drain() {
    std::string got;
    char buffer[4096];
    for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;) got.append(buffer, n);
    return got;
  }
  // In real time until done() holds, or ten seconds for a fault.
  static bool eventually(const std::function<bool()>& done) {
    return test_support::eventually(done, std::chrono::seconds(10));
  }
  // A child (the print command) has ended; it is left for the printer to
  // reap, which reads its exit status.
  static bool a_child_has_ended() {
    return eventually([] {
      siginfo_t info{};
      return ::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0;
    });
  }
  // Once the printout is handed over, the fake clock stands until the
  // command has read it all, however slowly the real command runs.
  void hold_clock_until_read() {
    hooked->before_status = [this] {
      if (hooked->last_char == '\f') {
        EXPECT_TRUE(eventually([this] { return host->taken(); })) << "the printout was never read";
      }
    };
  }
  // What the main menu does for its print item.
  bool print_item() { return wait_printer(0, color_display, 0, nullptr) && print_event_list(); }
};

TEST_F(HostPrint, AFifoWithoutReaderBringsTheErrorBoxAfterOneTickAndEscPrintsNothing) {
  std::string path = fifo();
  use(path);
  std::int64_t start = backend.elapsed_ms();
  key(kEsc);
  EXPECT_FALSE(print_item());
  ASSERT_EQ(backend.seen.size(), 1u);
  EXPECT_TRUE(error_box_seen(0));
  EXPECT_GE(backend.elapsed_ms() - start, 55);
  reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(drain(), "");
}

TEST_F(HostPrint, AReaderAppearingAndRetryPrintsEverything) {
  std::string path = fifo();
  use(path);
  std::string got;
  // The user starts a reader while the error box is up, then presses a key.
  hooked->before_status = [&] {
    if (backend.seen.empty()) return;
    if (reader < 0) reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    got += drain();
  };
  key('r');
  EXPECT_TRUE(print_item());
  EXPECT_TRUE(error_box_seen(0));
  got += drain();
  EXPECT_EQ(got, kOnePrinted);
  char byte;
  EXPECT_EQ(::read(reader, &byte, 1), 0) << "the reader sees the end of the printout";
}

TEST_F(HostPrint, ACommandThatExitsEarlyGivesTheErrorBoxNotASilentLoss) {
  // sleep reads nothing and ends; the whole printout fits in the pipe, so
  // every write succeeds and only the check that the command took it all
  // can tell.
  use("|sleep 0.2");
  // Once the printout is handed over the fake clock stands until the
  // command has ended, however slowly it runs.
  hooked->before_status = [this] {
    if (hooked->last_char == '\f') {
      EXPECT_TRUE(a_child_has_ended()) << "sleep 0.2 never ended";
    }
  };
  key(kEsc);
  EXPECT_FALSE(print_item());
  ASSERT_EQ(backend.seen.size(), 1u);
  EXPECT_TRUE(error_box_seen(0));
}

TEST_F(HostPrint, AReaderLostBetweenTheTwoWaitsOfAByteBringsTheBoxAfterASecond) {
  // The reader leaves in the middle of the printout right after the first
  // wait of a byte found the printer ready: the second wait, the one of 20
  // seconds, is the one that meets the error.
  std::string path = fifo();
  reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  use(path);
  int reads = 0;
  std::int64_t lost_at = -1, last_read = -1;
  // Status reads: the menu's wait, the two waits of the first byte, then
  // those of the second. The last read is the one after which the box came.
  hooked->before_status = [&] {
    last_read = backend.elapsed_ms();
    if (++reads == 5) {
      ::close(reader);
      reader = -1;
      lost_at = last_read;
    }
  };
  key(kEsc);
  EXPECT_FALSE(print_item());
  ASSERT_EQ(backend.seen.size(), 1u);
  EXPECT_TRUE(error_box_seen(0));
  EXPECT_EQ(hooked->last_char, '\n') << "only the first byte was handed over";
  ASSERT_GE(lost_at, 0);
  EXPECT_GE(last_read - lost_at, 1000);
  EXPECT_LE(last_read - lost_at, 1100);
}

TEST_F(HostPrint, ACommandThatFailsAfterReadingEverythingIsTriedAgainWhole) {
  // A print queue that refuses the first job and takes the second.
  std::string script = (dir / "queue").string(), out = (dir / "out").string();
  std::ofstream(script) << "#!/bin/sh\n"
                        << "if [ -e " << dir.string() << "/refused ]; then exec cat > " << out << "; fi\n"
                        << ": > " << dir.string() << "/refused; cat > /dev/null; exit 3\n";
  fs::permissions(script, fs::perms::owner_all);
  use("|" + script);
  // The fake clock stands until the command has read the printout, and
  // again until it has ended and been reaped.
  hold_clock_until_read();
  hooked->before_job_end = [this] {
    EXPECT_TRUE(eventually([this] { return host->job_end() != platform::Printer::JobEnd::kRunning; }))
        << "the print command never ended";
  };
  key('r');
  EXPECT_TRUE(print_item());
  ASSERT_EQ(backend.seen.size(), 1u);
  EXPECT_TRUE(error_box_seen(0));
  std::ifstream in(out, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kOnePrinted)
      << "the kept printout is written before the command ends";
}

TEST_F(HostPrint, AFullDiskIsNeverReportedAsPrinted) {
  // /dev/full fails every write with ENOSPC, as a full disk does.
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  use("/dev/full");
  key('r');  // still full
  key(kEsc);
  EXPECT_FALSE(print_item());
  ASSERT_EQ(backend.seen.size(), 2u);
  EXPECT_TRUE(error_box_seen(0));
  EXPECT_TRUE(error_box_seen(1));
  EXPECT_EQ(hooked->last_char, '\n') << "nothing after the first byte was handed over";
}

TEST_F(HostPrint, ACommandGetsThePrintoutAndItsEnd) {
  std::string out = (dir / "out").string();
  use("|tee " + out);
  hold_clock_until_read();
  EXPECT_TRUE(print_item());
  // The command ends by itself once its input ended.
  std::string got;
  eventually([&] {
    std::ifstream in(out, std::ios::binary);
    got.assign(std::istreambuf_iterator<char>(in), {});
    return got == kOnePrinted;
  });
  EXPECT_EQ(got, kOnePrinted);
}

}  // namespace
