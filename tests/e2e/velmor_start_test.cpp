// The real program's start in a real terminal: the -check report, invalid
// options, and the terminal handed back after each end.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/tmux_harness.h"
#include "tests/support/eventually.h"

namespace {

using e2e::TmuxSession;
using e2e::on_date;

const std::string kVelmor = VELMOR_BUILD_DIR "/velmor";

void expect_handed_back(TmuxSession& t) {
  EXPECT_EQ(t.stty_after(), t.stty_before());
  EXPECT_EQ(t.terminal_flags(), "0 1 0");  // main screen, cursor shown, no mouse reports
}

// Starts a shell command that waits until release(), so the test can set
// the terminal up (tmux options, an output log) before the program runs.
void start_held(TmuxSession& t, const std::string& command) {
  t.start({"sh", "-c", "while [ ! -e go ]; do sleep 0.01; done; " + command});
}
void release(TmuxSession& t) { std::ofstream(t.dir() + "/go"); }

TEST(VelmorStart, CheckReportStaysOnTheTerminal) {
  TmuxSession t(on_date("2027-03-01 08:00:00"));
  t.start({kVelmor, "-check"});
  EXPECT_EQ(t.wait_for_exit(), 0) << t.dump();
  ASSERT_TRUE(t.wait_for_text("Current Text Mode = 3")) << t.dump();
  std::vector<std::string> rows = t.lines();
  int version = 0;
  while (version < 25 && rows[version].rfind("Version ", 0) != 0) ++version;
  ASSERT_LT(version, 23) << t.dump();
  EXPECT_EQ(rows[version + 1], "");
  EXPECT_EQ(rows[version + 2], "Compiled: Monday, February 1st, 1993") << t.dump();
  EXPECT_EQ(rows[version + 3], "Current Text Mode = 3");
  EXPECT_EQ(t.dos_attr_at(1, version + 1), 0x0E);  // yellow
  EXPECT_EQ(t.dos_attr_at(1, version + 3), 0x03);  // cyan
  expect_handed_back(t);
}

TEST(VelmorStart, CheckReportWithoutColours) {
  TmuxSession::Options options;
  options.term = "vt100";
  TmuxSession t(options);
  t.start({kVelmor, "-check"});
  EXPECT_EQ(t.wait_for_exit(), 0);
  EXPECT_TRUE(t.wait_for_text("Current Text Mode = 7")) << t.dump();
  expect_handed_back(t);
}

// A terminal without an alternate screen keeps what the program drew: it
// is cleared at the end, so the report stands there once.
TEST(VelmorStart, ReportsOnceWithoutAnAlternateScreen) {
  for (const char* option : {"-check", "-q"}) {
    TmuxSession t(on_date("2027-03-01 08:00:00"));
    start_held(t, kVelmor + " " + option);
    t.tmux({"set-option", "-g", "alternate-screen", "off"});
    release(t);
    const bool check = option[1] == 'c';
    EXPECT_EQ(t.wait_for_exit(), check ? 0 : 1) << t.dump();
    const char* line = check ? "Compiled: " : "VELMOR ERROR: Invalid option";
    int shown = 0;
    for (const std::string& row : t.lines()) shown += row.find(line) != std::string::npos;
    EXPECT_EQ(shown, 1) << option << t.dump();
    expect_handed_back(t);
  }
}

TEST(VelmorStart, CheckReportInAPipe) {
  TmuxSession t;  // only for its temporary HOME: the drive test writes there
  int status = -1;
  std::string out = e2e::run_command(
      {"env", "-u", "XDG_DATA_HOME", "HOME=" + t.home(), kVelmor, "-check"}, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out.rfind("Version ", 0), 0u) << out;
  EXPECT_NE(out.find("\n\nCompiled: "), std::string::npos) << out;
  EXPECT_EQ(out.find('\x1b'), std::string::npos) << "escape sequences in a pipe";
}

// velmor -o in a shell start-up file: when the day needs no search the
// terminal must not see a single byte (no alternate screen, no colours).
// A first run creates the data file, and its save marks the day as done,
// so two runs on the real clock both leave the terminal alone.
// Runs a shell command in the pane and gives back every byte the terminal
// got from it, up to the END the command echoes last.
// The bytes the terminal got so far, polled until they hold the marker.
std::string output_up_to(TmuxSession& t, std::string_view marker) {
  std::string output;
  test_support::eventually(
      [&] {
        std::ifstream in(t.dir() + "/output");
        output.assign(std::istreambuf_iterator<char>(in), {});
        return output.find(marker) != std::string::npos;
      },
      std::chrono::seconds(5));
  // What the pane's shell writes after the marker's line is no output of
  // the command.
  const std::size_t end = output.find("\r\n", output.find(marker));
  return end == std::string::npos ? output : output.substr(0, end + 2);
}

std::string terminal_output(TmuxSession& t, const std::string& command) {
  start_held(t, command + "; s=$?; echo END; exit $s");
  t.tmux({"pipe-pane", "cat > " + t.dir() + "/output"});
  release(t);
  EXPECT_EQ(t.wait_for_exit(), 0) << t.dump() << t.stderr_text();
  return output_up_to(t, "END");
}

TEST(VelmorStart, OnceADayLeavesTheTerminalUntouched) {
  TmuxSession t;
  EXPECT_EQ(terminal_output(t, kVelmor + " -o && " + kVelmor + " -o"), "END\r\n")
      << "the terminal saw output";
  EXPECT_TRUE(std::filesystem::file_size(t.home() + "/.local/share/velmor/bin/velmor.dat") > 0);
  expect_handed_back(t);
}

// -o looks at the data file's stamp before its list: on a day already
// searched it ends at once whatever the file holds, here no list at all.
// On the day's first run the list is read, and a broken one is reported
// as ever, the day left unsearched.
TEST(VelmorStart, OnceADayReadsTheStampBeforeTheList) {
  const std::string list = "/.local/share/velmor/bin/velmor.dat";
  for (bool searched_today : {true, false}) {
    SCOPED_TRACE(searched_today ? "searched today" : "searched yesterday");
    TmuxSession t;
    std::filesystem::create_directories(t.home() + "/.local/share/velmor/bin");
    std::ofstream(t.home() + list) << "abc";  // stamped now, by the real clock
    const auto yesterday = std::filesystem::last_write_time(t.home() + list) - std::chrono::hours(24);
    if (searched_today) {
      EXPECT_EQ(terminal_output(t, kVelmor + " -o"), "END\r\n") << "the terminal saw output";
      expect_handed_back(t);
      continue;
    }
    std::filesystem::last_write_time(t.home() + list, yesterday);
    t.start({kVelmor, "-o"});
    EXPECT_EQ(t.wait_for_exit(), 1);
    const std::string report = "VELMOR ERROR: Invalid VELMOR.DAT file";
    EXPECT_TRUE(t.wait_for_text(report) || t.stderr_text().find(report) != std::string::npos)
        << t.dump() << t.stderr_text();
    EXPECT_EQ(std::filesystem::last_write_time(t.home() + list), yesterday);
    expect_handed_back(t);
  }
}

// velmor -s with nothing due shows nothing either: the search looks at
// the list without taking the terminal over.
TEST(VelmorStart, SearchWithNothingDueLeavesTheTerminalUntouched) {
  TmuxSession t;
  std::filesystem::create_directories(t.home() + "/.local/share/velmor/bin");
  std::ofstream(t.home() + "/.local/share/velmor/bin/velmor.dat");  // an empty list
  EXPECT_EQ(terminal_output(t, kVelmor + " -s"), "END\r\n") << "the terminal saw output";
  expect_handed_back(t);
}

// A report shown before anything else is written as ordinary lines,
// without the full screen for an instant (a flicker, and a cleared screen
// where the terminal has no alternate one).
TEST(VelmorStart, ReportsWithoutTakingTheTerminalOver) {
  for (const char* option : {"-check", "-q"}) {
    TmuxSession t(on_date("2027-03-01 08:00:00"));
    std::string output = terminal_output(t, kVelmor + " " + option + " || true");
    EXPECT_EQ(output.find("\x1b[?1049h"), std::string::npos) << option;
    EXPECT_EQ(output.find("\x1b[2J"), std::string::npos) << option;
    EXPECT_EQ(output.find("\x1b[?25l"), std::string::npos) << option;
    const char* line = option[1] == 'c' ? "Compiled: " : "VELMOR ERROR: Invalid option";
    EXPECT_NE(output.find(line), std::string::npos) << option << output;
    EXPECT_TRUE(t.wait_for_text(line)) << t.dump();
    expect_handed_back(t);
  }
}

// --version is one plain line on standard output, in a terminal as in a
// pipe: not a byte of screen handling, exit code 0.
TEST(VelmorStart, VersionIsOneLineOnStandardOutput) {
  {
    TmuxSession t;
    EXPECT_EQ(terminal_output(t, kVelmor + " --version"), "velmor 2.09y\r\nEND\r\n");
    expect_handed_back(t);
  }
  TmuxSession t;
  int status = -1;
  EXPECT_EQ(e2e::run_command({"env", "-u", "XDG_DATA_HOME", "HOME=" + t.home(), kVelmor, "-c",
                              "--version"},
                             &status),
            "velmor 2.09y\n");
  EXPECT_EQ(status, 0);
  // Without a home there is no data folder, and still an answer.
  status = -1;
  EXPECT_EQ(e2e::run_command({"env", "-u", "XDG_DATA_HOME", "-u", "HOME", kVelmor, "-c", "--version"}, &status),
            "velmor 2.09y\n");
  EXPECT_EQ(status, 0);
  // Standard output that cannot take the line is no success.
  EXPECT_EQ(std::system(("env -u XDG_DATA_HOME HOME=" + t.home() + " " + kVelmor +
                         " --version >/dev/full 2>/dev/null")
                            .c_str()),
            1 << 8);
}

// A terminal that cannot address its cursor gets plain lines, as a pipe
// does, and no screen; a plain VT100 gets no sequence it lacks.
TEST(VelmorStart, TerminalCapabilitiesDecideWhatIsSent) {
  {
    TmuxSession::Options dumb = on_date("2027-03-01 08:00:00");
    dumb.term = "dumb";
    TmuxSession t(dumb);
    std::string output = terminal_output(t, kVelmor + " -check");
    EXPECT_EQ(output.find('\x1b'), std::string::npos) << output;
    EXPECT_NE(output.find("Current Text Mode = 7"), std::string::npos) << output;
  }
  {
    TmuxSession::Options dumb = on_date("2027-03-01 08:00:00");
    dumb.term = "dumb";
    TmuxSession t(dumb);
    t.start({kVelmor, "-h"});
    EXPECT_EQ(t.wait_for_exit(), 1) << t.dump();
    EXPECT_NE(t.stderr_text().find("no terminal, run VELMOR in a terminal"), std::string::npos);
    expect_handed_back(t);
  }
  // vt100 as terminfo knows it; no TERM and one terminfo does not know are
  // plain VT100s, the unknown one in colour.
  struct Plain {
    const char* term;
    bool colour;
  };
  for (const Plain& plain : {Plain{"vt100", false}, Plain{"", false}, Plain{"no-such-terminal", true}}) {
    TmuxSession::Options options = on_date("2027-03-01 08:00:00");
    options.term = plain.term;
    TmuxSession t(options);
    start_held(t, kVelmor + " -h");
    t.tmux({"pipe-pane", "cat > " + t.dir() + "/output"});
    release(t);
    ASSERT_TRUE(t.wait_for_text("Syntax: VELMOR")) << plain.term << t.dump();
    t.send_text("x");
    EXPECT_EQ(t.wait_for_exit(), 0) << plain.term << t.dump();
    // Up to the end's line wrap back on, the last sequence the program sends.
    std::string output = output_up_to(t, "\x1b[?7h");
    EXPECT_NE(output.find("\x1b[?7h"), std::string::npos) << plain.term;
    EXPECT_NE(output.find("\x1b[3;3H"), std::string::npos) << plain.term;  // cursor addressing
    for (const char* lacking : {"\x1b[?1049", "\x1b[?25", " q", "\x1b[?1000", "\x1b[?1006"})
      EXPECT_EQ(output.find(lacking), std::string::npos) << plain.term << ": " << lacking;
    // Colours as SGR foregrounds 30-37 and 90-97, or the monochrome emphasis only.
    bool coloured = output.find("\x1b[0;3") != std::string::npos ||
                    output.find("\x1b[0;9") != std::string::npos;
    EXPECT_EQ(coloured, plain.colour) << plain.term;
    EXPECT_EQ(t.stty_after(), t.stty_before()) << plain.term;
  }
}

class InvalidOptions : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(InvalidOptions, EndWithTheReportAndExitCodeOne) {
  std::vector<std::string> argv = {kVelmor};
  for (const std::string& a : GetParam()) argv.push_back(a);
  TmuxSession t(on_date("2027-03-01 08:00:00"));
  t.start(argv);
  EXPECT_EQ(t.wait_for_exit(), 1) << t.dump();
  EXPECT_TRUE(t.wait_for_text("   VELMOR ERROR: Invalid option, -h for help")) << t.dump();
  EXPECT_NE(t.stderr_text().find("Invalid option, -h for help"), std::string::npos);
  expect_handed_back(t);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, InvalidOptions,
    ::testing::Values(std::vector<std::string>{"-s", "-o"}, std::vector<std::string>{"-oo"},
                      std::vector<std::string>{"-so"}, std::vector<std::string>{"-h", "-q"},
                      std::vector<std::string>{"word"}, std::vector<std::string>{"-?"},
                      std::vector<std::string>{"-check", "-s"}));

// A list file of the right length holding random bytes (no VELMOR writes
// such records) ends the program with the invalid-file report, from the
// menu and from the login reminder, and stays as it is.
TEST(VelmorStart, AListFileHoldingWhatNoVelmorWritesIsRefusedAndLeftAsItIs) {
  for (const char* option : {"", "-o"}) {
    TmuxSession t(on_date("2027-03-01 08:00:00"));
    const std::filesystem::path bin = t.home() + "/.local/share/velmor/bin";
    std::filesystem::create_directories(bin);
    std::string noise(19 * 87 + 1, '\0');
    unsigned seed = 20270103;
    for (char& c : noise) c = static_cast<char>((seed = seed * 1103515245 + 12345) >> 16);
    std::ofstream(bin / "velmor.dat", std::ios::binary) << noise;
    // -o reads a list only on the day's first run, which an old stamp makes.
    std::filesystem::last_write_time(bin / "velmor.dat",
                                     std::filesystem::last_write_time(bin / "velmor.dat") - std::chrono::hours(48));
    const auto stamp = std::filesystem::last_write_time(bin / "velmor.dat");
    std::vector<std::string> argv = {kVelmor};
    if (*option) argv.push_back(option);
    t.start(argv);
    EXPECT_EQ(t.wait_for_exit(), 1) << t.dump();
    EXPECT_NE(t.stderr_text().find("Invalid VELMOR.DAT file"), std::string::npos) << t.stderr_text();
    std::ifstream in(bin / "velmor.dat", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), noise) << option;
    EXPECT_EQ(std::filesystem::last_write_time(bin / "velmor.dat"), stamp) << option;
    EXPECT_FALSE(std::filesystem::exists(bin / "velmor.bak")) << option;
  }
}

// With standard error on the same terminal the report is there once.
TEST(VelmorStart, FatalReportOnceWhenStandardErrorIsTheTerminal) {
  TmuxSession::Options options = on_date("2027-03-01 08:00:00");
  options.stderr_to_file = false;
  TmuxSession t(options);
  t.start({kVelmor, "-q"});
  EXPECT_EQ(t.wait_for_exit(), 1);
  ASSERT_TRUE(t.wait_for_text("   VELMOR ERROR: Invalid option, -h for help")) << t.dump();
  int reports = 0;
  for (const std::string& row : t.lines()) reports += row.find("ERROR") != std::string::npos;
  EXPECT_EQ(reports, 1) << t.dump();
  expect_handed_back(t);
}

// A process's state letter and parent from /proc (0 when it is gone).
char process_state(int pid, int* parent = nullptr) {
  // A process that ends while its file is read fails the read (ESRCH);
  // copied through rdbuf that is an empty text, not an exception.
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::ostringstream text;
  text << in.rdbuf();
  const std::string stat = text.str();
  std::size_t close = stat.rfind(')');
  if (close == std::string::npos || close + 4 > stat.size()) return 0;
  if (parent) *parent = std::atoi(stat.c_str() + close + 4);
  return stat[close + 2];
}

int child_of(int pid) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const int candidate = std::atoi(entry.path().filename().c_str());
    int parent = 0;
    if (candidate > 0 && process_state(candidate, &parent) && parent == pid) return candidate;
  }
  return 0;
}

// Keys the program never read (typed while it was stopped, a late key
// sequence) are dropped when it hands the terminal back: none reaches the
// shell that reads the terminal next. Stopped first, the program cannot
// read them before the end signal's restore.
TEST(VelmorStart, KeysLeftUnreadDoNotReachTheShell) {
  TmuxSession t;
  t.start({"bash", "-c", kVelmor + " -h; read -r -t 1 -n 64 line; echo \"after: [$line] DONE\""});
  ASSERT_TRUE(t.wait_for_text("Syntax: VELMOR")) << t.dump();
  const int velmor = child_of(t.pid());
  ASSERT_GT(velmor, 0);
  ::kill(velmor, SIGSTOP);
  ASSERT_TRUE(test_support::eventually([&] { return process_state(velmor) == 'T'; },
                                      std::chrono::milliseconds(e2e::kWaitMs)));
  t.send_text("echo typed ahead");
  ::kill(velmor, SIGTERM);
  ::kill(velmor, SIGCONT);
  ASSERT_TRUE(t.wait_for_text("DONE")) << t.dump();
  EXPECT_NE(t.dump().find("after: [] DONE"), std::string::npos) << t.dump();
}

// The help screen waits for a key: the signals that end a waiting program
// end it with their own status, and the terminal is handed back.
class SignalsWhileWaiting : public ::testing::TestWithParam<int> {};

TEST_P(SignalsWhileWaiting, HandTheTerminalBack) {
  TmuxSession t(on_date("2027-03-01 08:00:00"));
  t.start({kVelmor, "-h"});
  ASSERT_TRUE(t.wait_for_text("Syntax: VELMOR")) << t.dump();
  EXPECT_EQ(t.terminal_flags(), "1 0 1");
  t.signal(GetParam());
  EXPECT_EQ(t.wait_for_exit(), 128 + GetParam());
  expect_handed_back(t);
}

// Ctrl-C and Ctrl-\ are keys there like any other (the terminal makes no
// signals of them): the help screen ends as at a key, with 0, not as at
// SIGINT or SIGQUIT.
TEST(VelmorStart, CtrlCAndCtrlBackslashAreKeysAtTheHelpScreen) {
  for (const char* key : {"C-c", "C-\\"}) {
    SCOPED_TRACE(key);
    TmuxSession t(on_date("2027-03-01 08:00:00"));
    t.start({kVelmor, "-h"});
    ASSERT_TRUE(t.wait_for_text("Syntax: VELMOR")) << t.dump();
    t.send_keys({key});
    EXPECT_EQ(t.wait_for_exit(), 0) << t.dump();
    expect_handed_back(t);
  }
}

INSTANTIATE_TEST_SUITE_P(EndSignals, SignalsWhileWaiting, ::testing::Values(SIGTERM, SIGHUP));

}  // namespace
