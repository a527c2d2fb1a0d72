// The printout from the main menu in a real terminal, to each kind of
// printer target: a file, a FIFO whose reader comes late, and a command.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "platform/files/dos_files.h"
#include "platform/files/file_test_controls.h"
#include "store/data_file.h"
#include "store/event_list.h"
#include "tests/e2e/tmux_harness.h"
#include "tests/support/event_builder.h"

using namespace calendar;
using namespace store;

namespace {

namespace fs = std::filesystem;
using e2e::TmuxSession;

const std::string kVelmor = VELMOR_BUILD_DIR "/velmor";

// 1 March 2027, a Monday.
const char* const kToday = "2027-03-01 08:00:00";
constexpr DayNumber kMarch1 = 20879;
const char* const kPrinted =
    "\n\n\n\r    VELMOR Important Event List          03/01/27           Page 1\n\n\n\r"
    "    *  Monday, March 1st, 2027                 Reference Year: 1950\n\r"
    "       Notify 0 Days in Advance on Monday, March 1st, 2027\n\r"
    "       Mom's Birthday\n\n\r"
    "    *  Friday, March 5th, 2027                 \n\r"
    "       Notify 5 Days in Advance on Sunday, February 28th, 2027\n\r"
    "       Dentist\n\n\r"
    "       Thursday, April 15th, 2027              \n\r"
    "       Notify 1 Day in Advance on Wednesday, April 14th, 2027\n\r"
    "       Far away\n\n\r"
    "\f";

std::string bytes_of(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The menu drops keys typed while an item runs and while it comes back
// (it flushes the keyboard before it waits): a key counts only once the
// menu waits for it, which it shows by the mouse pointer, back on the
// diamond at (14, 5) as grey on black.
bool wait_for_menu_keys(TmuxSession& t, int timeout_ms) {
  return t.wait_for_screen([&](const auto&) { return t.dos_attr_at(14, 5) == 0x07; }, timeout_ms);
}

// Deadlines for a loaded machine of two cores; what they guard takes a
// second at most (the printer error box) or a fraction of one.
constexpr int kDeadlineMs = 10000;

// A session on 1 March 2027 whose list holds three events and whose
// printer is target, at the main menu.
struct Printout {
  TmuxSession t;
  explicit Printout(const std::string& target) : t(options(target)) {}
  static TmuxSession::Options options(const std::string& target) {
    TmuxSession::Options o = e2e::on_date(kToday);
    o.env = {{"VELMOR_PRINTER", target}};
    return o;
  }
  // filler: more events after the three, to make a printout larger than
  // a pipe holds.
  void start(int filler = 0) {
    std::string root = t.home() + "/.local/share";
    setenv("XDG_DATA_HOME", root.c_str(), 1);
    platform::reset_drives();
    build_paths("C:\\velmor");
    event_list.create_head();
    event_list.clear();
    struct { const char* text; DayNumber remind; std::int16_t advance, year; } events[] = {
        {"Mom's Birthday", kMarch1, 0, 1950}, {"Dentist", kMarch1 + 4, 5, -1}, {"Far away", kMarch1 + 45, 1, -1}};
    for (const auto& e : events) {
      EventRecord r = make_event(e.text, e.remind, e.advance, e.year);
      event_list.insert(r);
    }
    // Latest first: each insertion then finds its place near the front.
    for (int i = filler - 1; i >= 0; --i) {
      EventRecord r = make_event(("Filler " + std::to_string(i)).c_str(),
                                 kMarch1 + 60 + static_cast<DayNumber>(i * 600LL / filler), 3);
      event_list.insert(r);
    }
    event_list.data_changed = 1;
    ASSERT_EQ(save_events().reason(), "");
    event_list.data_changed = 0;
    event_list.clear();
    t.start({kVelmor});
    ASSERT_TRUE(t.wait_for_text("Print Event List", kDeadlineMs)) << t.dump();
    ASSERT_TRUE(wait_for_menu_keys(t, kDeadlineMs)) << t.dump();
  }
  // After the printout: the menu waits for keys again.
  void quit() {
    ASSERT_TRUE(wait_for_menu_keys(t, kDeadlineMs)) << t.dump();
    t.send_text("q");
    EXPECT_EQ(t.wait_for_exit(kDeadlineMs), 0) << t.dump();
  }
};

// The printer targets live in a directory of their own, named before the
// session starts.
struct TargetDir {
  fs::path dir;
  TargetDir() {
    char name[] = "/tmp/velmor-e2e-print-XXXXXX";
    if (!mkdtemp(name)) std::abort();
    dir = name;
  }
  ~TargetDir() { fs::remove_all(dir); }
};

TEST(Printout, ToAFileAppendsThePagesAndTheScreenComesBack) {
  TargetDir d;
  fs::path out = d.dir / "list.txt";
  Printout p(out.string());
  p.start();
  std::string menu = p.t.dump();
  p.t.send_text("p");
  ASSERT_TRUE(p.t.wait_for_screen([&](const auto&) { return bytes_of(out) == kPrinted; }, kDeadlineMs))
      << bytes_of(out);
  // The box goes and the menu stands as before.
  ASSERT_TRUE(p.t.wait_for_screen([&](const auto&) { return p.t.dump() == menu; }, kDeadlineMs)) << p.t.dump();
  ASSERT_TRUE(wait_for_menu_keys(p.t, kDeadlineMs)) << p.t.dump();
  p.t.send_text("p");
  ASSERT_TRUE(p.t.wait_for_screen([&](const auto&) { return bytes_of(out) == std::string(kPrinted) + kPrinted; }, kDeadlineMs));
  p.quit();
}

TEST(Printout, AFifoWithoutReaderGivesTheErrorBoxAndALateReaderGetsItAll) {
  TargetDir d;
  fs::path fifo = d.dir / "lp";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  Printout p(fifo.string());
  p.start();
  p.t.send_text("p");
  ASSERT_TRUE(p.t.wait_for_text("Printer Error!", kDeadlineMs)) << p.t.dump();
  EXPECT_TRUE(p.t.wait_for_text("Press ESC to ABORT or", kDeadlineMs)) << p.t.dump();
  p.t.send_keys({"Escape"});
  ASSERT_TRUE(p.t.wait_for_screen([](const auto& rows) {
    for (const std::string& row : rows)
      if (row.find("Printer Error!") != std::string::npos) return false;
    return true;
  }, kDeadlineMs)) << p.t.dump();

  ASSERT_TRUE(wait_for_menu_keys(p.t, kDeadlineMs)) << p.t.dump();
  p.t.send_text("p");
  ASSERT_TRUE(p.t.wait_for_text("Printer Error!", kDeadlineMs)) << p.t.dump();
  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  p.t.send_text("r");  // try again
  std::string got;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDeadlineMs);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd fd{reader, POLLIN, 0};
    ::poll(&fd, 1, 50);
    char buffer[4096];
    ssize_t n = ::read(reader, buffer, sizeof buffer);
    if (n > 0) got.append(buffer, static_cast<std::size_t>(n));
    if (n == 0 && !got.empty()) break;  // the end of the printout
  }
  ::close(reader);
  EXPECT_EQ(got, kPrinted);
  p.quit();
}

// The terminal itself as the printer would print over the menu: the
// error box instead, and Esc gives the menu back unharmed.
TEST(Printout, TheTerminalAsPrinterGetsTheErrorBox) {
  Printout p("/dev/tty");
  p.start();
  const std::string menu = p.t.dump();
  EXPECT_EQ(p.t.row(18).find("\u2219"), std::string::npos) << "printer dot shown";
  p.t.send_text("p");
  ASSERT_TRUE(p.t.wait_for_text("Printer Error!", kDeadlineMs)) << p.t.dump();
  EXPECT_EQ(p.t.dump().find("Important Event List"), std::string::npos) << p.t.dump();
  p.t.send_keys({"Escape"});
  ASSERT_TRUE(p.t.wait_for_screen([&](const auto&) { return p.t.dump() == menu; }, kDeadlineMs))
      << p.t.dump();
  p.quit();
}

TEST(Printout, ToACommandWithItsWordsTakenLiterally) {
  TargetDir d;
  // Without a shell: "tee" gets the two words as they stand.
  Printout p("|tee " + (d.dir / "a;b").string() + " " + (d.dir / "$(x)").string());
  p.start();
  p.t.send_text("p");
  ASSERT_TRUE(p.t.wait_for_screen([&](const auto&) {
    return bytes_of(d.dir / "a;b") == kPrinted && bytes_of(d.dir / "$(x)") == kPrinted;
  }, kDeadlineMs)) << bytes_of(d.dir / "a;b");
  p.quit();
}

TEST(Printout, ACommandThatDiesEarlyGivesTheErrorBoxAndTheProgramGoesOn) {
  // true reads nothing and ends; the printout is larger than the pipe, so
  // the writes after its end meet a broken pipe (SIGPIPE and EPIPE).
  Printout p("|true");
  p.start(600);
  p.t.send_text("p");
  // Even when the command is found gone between the two waits for one
  // byte, the box comes after a second: the deadline fails a program that
  // waits out the second wait's 20 seconds.
  ASSERT_TRUE(p.t.wait_for_text("Printer Error!", kDeadlineMs)) << p.t.dump();
  p.t.send_keys({"Escape"});
  ASSERT_TRUE(p.t.wait_for_screen([](const auto& rows) {
    for (const std::string& row : rows)
      if (row.find("Printer Error!") != std::string::npos) return false;
    return rows.size() > 13 && rows[13].find("4.  Print Event List.") != std::string::npos;
  }, kDeadlineMs)) << p.t.dump();
  p.quit();
}

TEST(Printout, ACommandThatRefusesThePrintoutAfterReadingItIsTriedAgainWhole) {
  TargetDir d;
  // A print queue that refuses the first job and takes the second.
  fs::path script = d.dir / "queue", out = d.dir / "out", refused = d.dir / "refused";
  std::ofstream(script) << "#!/bin/sh\n"
                        << "if [ -e " << refused.string() << " ]; then exec cat > " << out.string() << "; fi\n"
                        << ": > " << refused.string() << "; cat > /dev/null; exit 1\n";
  fs::permissions(script, fs::perms::owner_all);
  Printout p("|" + script.string());
  p.start();
  p.t.send_text("p");
  ASSERT_TRUE(p.t.wait_for_text("Printer Error!", kDeadlineMs)) << p.t.dump();
  EXPECT_FALSE(fs::exists(out));
  p.t.send_text("r");  // try again
  ASSERT_TRUE(p.t.wait_for_screen([&](const auto&) { return bytes_of(out) == kPrinted; }, kDeadlineMs))
      << bytes_of(out);
  ASSERT_TRUE(p.t.wait_for_screen([](const auto& rows) {
    for (const std::string& row : rows)
      if (row.find("Printer Error!") != std::string::npos || row.find("Printing...") != std::string::npos)
        return false;
    return true;
  }, kDeadlineMs)) << p.t.dump();
  p.quit();
}

// A shutdown in the middle of a long printout to a ready printer: the
// unsaved change is stored and the program ends by the signal, long before
// the printout would have ended.
TEST(Printout, AShutdownEndsALongPrintoutAndStoresTheChanges) {
  TargetDir d;
  fs::path out = d.dir / "list.txt";
  Printout p(out.string());
  constexpr int kFiller = 60000;  // a printout of 11 MB, some seconds long
  p.start(kFiller);
  p.t.send_text("F");  // the holidays, not stored yet: 22 lines 300 ms apart
  ASSERT_TRUE(p.t.wait_for_text("Press Any Key To Continue", 3 * kDeadlineMs)) << p.t.dump();
  p.t.send_text("x");
  ASSERT_TRUE(p.t.wait_for_screen([&](const auto& rows) {
    return rows.size() > 11 && rows[11].find("View 60025 Events") != std::string::npos;
  }, kDeadlineMs)) << p.t.dump();
  ASSERT_TRUE(wait_for_menu_keys(p.t, kDeadlineMs)) << p.t.dump();
  p.t.send_text("p");
  ASSERT_TRUE(p.t.wait_for_screen([&](const auto&) { return bytes_of(out).size() > 1000; }, kDeadlineMs));
  p.t.signal(SIGTERM);
  EXPECT_EQ(p.t.wait_for_exit(kDeadlineMs), 128 + SIGTERM) << p.t.dump();
  EXPECT_EQ(p.t.terminal_flags(), "0 1 0");
  // The whole printout is about 190 bytes an event; a tenth of it is more
  // than a second of printing here, and what the end may take.
  EXPECT_LT(bytes_of(out).size(), kFiller * 19u) << "the printout ran on";
  event_list.create_head();
  ASSERT_EQ(load_events().reason(), "");
  EXPECT_EQ(event_list.event_count, 3 + kFiller + 22);
  event_list.clear();
}

}  // namespace
