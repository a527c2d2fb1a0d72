// The terminal backend in a real terminal, through a small demo program:
// what it shows, which keys it decodes, and that every end hands the
// terminal back as it was.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/tmux_harness.h"

namespace {

using e2e::TmuxSession;

const std::string kDemo = VELMOR_CONSOLE_DEMO;
constexpr const char* kHandedBack = "0 1 0";  // main screen, cursor shown, no mouse reports

// Starts the demo in keys mode and waits for its first screen.
void start_keys(TmuxSession& t) {
  t.start({kDemo, "keys"});
  ASSERT_TRUE(t.wait_for_row(3, "mode")) << t.dump();
}

void expect_handed_back(TmuxSession& t) {
  EXPECT_EQ(t.stty_after(), t.stty_before());
  EXPECT_EQ(t.terminal_flags(), kHandedBack);
  EXPECT_TRUE(t.wait_for_paste_mode(false)) << "bracketed paste left on";
}

TEST(ConsoleDemo, DrawsGlyphsColoursAndEndsCleanly) {
  TmuxSession t;
  start_keys(t);
  EXPECT_EQ(t.row(1), "VELMOR console demo");
  EXPECT_EQ(t.row(2), "╔══╗ ►◄ é");
  EXPECT_EQ(t.row(3), "mode 3 buttons 3");
  EXPECT_EQ(t.dos_attr_at(1, 1), 0x1E);
  EXPECT_EQ(t.dos_attr_at(80, 1), 0x1E);
  EXPECT_EQ(t.dos_attr_at(3, 2), 0x4F);
  EXPECT_EQ(t.dos_attr_at(1, 3), 0x07);
  EXPECT_EQ(t.terminal_flags(), "1 0 1");  // full screen, cursor hidden, mouse on
  EXPECT_TRUE(t.paste_mode_on());

  t.send_keys({"q"});
  EXPECT_EQ(t.wait_for_exit(), 0);
  expect_handed_back(t);
  // The final screen stays readable on the user's terminal.
  EXPECT_TRUE(t.wait_for_text("demo ended")) << t.dump();
}

TEST(ConsoleDemo, DecodesTheKeysTmuxSends) {
  TmuxSession t;
  start_keys(t);
  // Each call is one read; the codes appear in order on row 5.
  const std::vector<std::vector<std::string>> presses = {
      {"Up", "Down", "Left", "Right"}, {"Home", "End", "PPage", "NPage", "IC", "DC"},
      {"F1", "F4", "F5", "F10"},       {"BSpace", "Enter", "Tab", "C-c", "C-x", "C-\\"}};
  for (const auto& keys : presses) t.send_keys(keys);
  t.send_bytes("\x1b[H\x1bOF\x1b[[A\x1b[7~");  // xterm, rxvt and Linux console forms
  t.send_text("é");
  t.send_keys({"Escape"});
  const std::string expected =
      "keys: 328 336 331 333 327 335 329 337 338 339 315 318 319 324 8 13 9 3 24 28 "
      "327 335 315 327 130 27";
  // The history runs on from row 5 into row 6.
  EXPECT_TRUE(t.wait_for_screen([&](const auto& rows) { return rows[4] + rows[5] == expected; }))
      << t.dump();
  EXPECT_FALSE(t.wait_for_exit(50)) << "Ctrl-C or Ctrl-\\ ended the program";
}

TEST(ConsoleDemo, MouseClicksReachTheDriverNotTheKeys) {
  TmuxSession t;
  start_keys(t);
  t.click(10, 5);
  EXPECT_TRUE(t.wait_for_row(6, "click 10,5")) << t.dump();
  t.send_text("\x1b[<35;20;10M");  // a motion
  t.send_keys({"x"});
  EXPECT_TRUE(t.wait_for_row(5, "keys: 120")) << t.dump();
  EXPECT_EQ(t.row(5), "keys: 120");
}

TEST(ConsoleDemo, ShownPointerIsItsCellInverted) {
  TmuxSession t;
  start_keys(t);
  t.send_keys({"p"});
  t.send_text("\x1b[<35;20;10M");
  // The demo's screen is yellow on blue (1Eh); the pointer cell XOR 77h.
  EXPECT_TRUE(t.wait_for_screen([&](const auto&) { return t.dos_attr_at(20, 10) == 0x69; }))
      << t.dump();
  EXPECT_EQ(t.dos_attr_at(21, 10), 0x1E);
  t.send_text("\x1b[<35;21;10M");
  EXPECT_TRUE(t.wait_for_screen([&](const auto&) { return t.dos_attr_at(21, 10) == 0x69; }));
  EXPECT_EQ(t.dos_attr_at(20, 10), 0x1E);
}

TEST(ConsoleDemo, CursorShownWhereTheProgramPutsIt) {
  TmuxSession t;
  start_keys(t);
  t.send_keys({"c"});
  EXPECT_TRUE(t.wait_for_screen([&](const auto&) { return t.display("#{cursor_flag}") == "1"; }));
  EXPECT_EQ(t.display("#{cursor_x},#{cursor_y}"), "9,3");  // tmux counts from 0
}

struct End {
  const char* name;
  const char* key;  // pressed in the demo, or nullptr to send signal
  int signal;
  int status;
};

class Ends : public ::testing::TestWithParam<End> {};

TEST_P(Ends, TerminalIsHandedBack) {
  const End& end = GetParam();
  TmuxSession t;
  start_keys(t);
  if (end.key) t.send_keys({end.key});
  else t.signal(end.signal);
  EXPECT_EQ(t.wait_for_exit(), end.status) << end.name;
  expect_handed_back(t);
}

INSTANTIATE_TEST_SUITE_P(EveryEnd, Ends,
                         ::testing::Values(End{"normal", "q", 0, 0},
                                           End{"fatal", "f", 0, 1},
                                           End{"SIGSEGV", "s", 0, 128 + SIGSEGV},
                                           End{"abort", "a", 0, 128 + SIGABRT},
                                           End{"SIGTERM", nullptr, SIGTERM, 128 + SIGTERM},
                                           End{"SIGHUP", nullptr, SIGHUP, 128 + SIGHUP}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(ConsoleDemo, FatalReportStaysOnTheTerminal) {
  TmuxSession t;
  start_keys(t);
  t.send_keys({"f"});
  EXPECT_EQ(t.wait_for_exit(), 1);
  EXPECT_TRUE(t.wait_for_text("   DEMO ERROR: demo fatal 7")) << t.dump();
  EXPECT_NE(t.stderr_text().find("demo fatal 7"), std::string::npos);
}

TEST(ConsoleDemo, ReportLinesKeepTheirColours) {
  TmuxSession t;
  t.start({kDemo, "report"});
  EXPECT_EQ(t.wait_for_exit(), 0);
  ASSERT_TRUE(t.wait_for_text("third line")) << t.dump();
  std::vector<std::string> rows = t.lines();
  int first = 0;
  while (first < 25 && rows[first] != "first line") ++first;
  ASSERT_LT(first, 23) << t.dump();
  EXPECT_EQ(rows[first + 1], "second ╔═╗");
  EXPECT_EQ(t.dos_attr_at(1, first + 2), 0x1E);
  expect_handed_back(t);
}

TEST(ConsoleDemo, StopAndContinueLeaveAndReenterTheScreen) {
  TmuxSession t;
  start_keys(t);
  t.signal(SIGTSTP);
  EXPECT_TRUE(t.wait_for_screen([&](const auto&) { return t.terminal_flags() == kHandedBack; }))
      << t.terminal_flags();
  EXPECT_TRUE(t.wait_for_paste_mode(false));
  t.signal(SIGCONT);
  EXPECT_TRUE(t.wait_for_screen([&](const auto&) { return t.terminal_flags() == "1 0 1"; }));
  EXPECT_TRUE(t.wait_for_paste_mode(true));
  EXPECT_TRUE(t.wait_for_row(1, "VELMOR console demo")) << t.dump();
  t.send_keys({"x"});
  EXPECT_TRUE(t.wait_for_row(5, "keys: 120")) << t.dump();  // raw mode again
}

// True once every process of the group is stopped (state T in /proc).
bool group_stopped(int pgid) {
  int members = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    std::size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int ppid = 0, group = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %d %d", &state, &ppid, &group) != 3) continue;
    if (group != pgid) continue;
    ++members;
    if (state != 'T') return false;
  }
  return members > 0;
}

// Started from a wrapper (a script, faketime), the program is not the job's
// only process: "kill -TSTP %1" stops the wrapper at once and the shell
// takes the terminal back while the program still restores its modes. It
// must stop cleanly all the same, and come back with "fg".
TEST(ConsoleDemo, StopOfAWrappedJobComesBackWithFg) {
  TmuxSession::Options shell;
  shell.stderr_to_file = false;  // the shell's prompt
  TmuxSession t(shell);
  t.start({"bash", "--norc", "--noprofile", "-i"});
  t.send_text("PS1='shell$ '\r");
  ASSERT_TRUE(t.wait_for_text("shell$")) << t.dump();
  t.send_text("sh -c 'echo $$ > job.pid; " + kDemo + " keys; echo wrapper done'\r");
  ASSERT_TRUE(t.wait_for_row(3, "mode")) << t.dump();
  std::string job = e2e::run_command({"cat", t.dir() + "/job.pid"});
  ASSERT_GT(std::atoi(job.c_str()), 1);
  int group = std::atoi(job.c_str());
  ::kill(-group, SIGTSTP);
  // The shell may report the stop while the program still shows its screen,
  // and that report leaves with the screen; what counts is that the whole
  // job stopped and the terminal came back.
  ASSERT_TRUE(t.wait_for_screen([&](const auto&) { return group_stopped(group); })) << t.dump();
  EXPECT_TRUE(t.wait_for_screen([&](const auto&) { return t.terminal_flags() == kHandedBack; }))
      << t.terminal_flags();
  t.send_text("fg\r");
  EXPECT_TRUE(t.wait_for_row(1, "VELMOR console demo")) << t.dump();
  t.send_keys({"x"});
  EXPECT_TRUE(t.wait_for_row(5, "keys: 120")) << t.dump();  // running, in raw mode
  t.send_keys({"q"});
  EXPECT_TRUE(t.wait_for_text("wrapper done")) << t.dump();
  EXPECT_EQ(t.terminal_flags(), kHandedBack);
}

TEST(ConsoleDemo, SmallTerminalShowsANoticeUntilResized) {
  TmuxSession::Options small;
  small.columns = 60;
  small.rows = 20;
  TmuxSession t(small);
  t.start({kDemo, "keys"});
  ASSERT_TRUE(t.wait_for_text("Please enlarge the terminal to 80x24")) << t.dump();
  EXPECT_EQ(t.row(2), "Esc: leave");
  t.tmux({"resize-window", "-x", "100", "-y", "30"});
  EXPECT_TRUE(t.wait_for_row(1, "VELMOR console demo")) << t.dump();
  EXPECT_EQ(t.row(3), "mode 3 buttons 3");  // the 80 x 25 area at the top left
}

TEST(ConsoleDemo, KeysTypedAtTheEnlargeNoticeAreDropped) {
  TmuxSession::Options small;
  small.rows = 23;  // one row short of the smallest that works
  TmuxSession t(small);
  t.start({kDemo, "keys"});
  ASSERT_TRUE(t.wait_for_text("Please enlarge the terminal to 80x24")) << t.dump();
  t.send_text("xy");
  t.click(10, 10);
  t.tmux({"resize-window", "-x", "80", "-y", "25"});
  ASSERT_TRUE(t.wait_for_row(1, "VELMOR console demo")) << t.dump();
  t.send_text("z");
  EXPECT_TRUE(t.wait_for_row(5, "keys: 122")) << t.dump();
  EXPECT_EQ(t.row(6), "") << "a click at the notice reached the program";
  t.send_keys({"q"});
  EXPECT_EQ(t.wait_for_exit(), 0);
}

TEST(ConsoleDemo, EscAtTheEnlargeNoticeLeaves) {
  // A program with no way of leaving of its own ends at once.
  TmuxSession::Options small;
  small.columns = 70;
  TmuxSession t(small);
  t.start({kDemo, "keys"});
  ASSERT_TRUE(t.wait_for_row(2, "Esc: leave")) << t.dump();
  t.send_text("x");
  t.send_keys({"Escape"});
  EXPECT_EQ(t.wait_for_exit(), 0) << t.dump();
  expect_handed_back(t);
}

TEST(ConsoleDemo, TwentyFourRowsShowTheTopOfTheScreenAndWork) {
  TmuxSession::Options common;
  common.rows = 24;
  TmuxSession t(common);
  t.start({kDemo, "keys"});
  ASSERT_TRUE(t.wait_for_row(1, "VELMOR console demo")) << t.dump();
  t.send_text("x");
  EXPECT_TRUE(t.wait_for_row(5, "keys: 120")) << t.dump();
  t.click(10, 24);
  EXPECT_TRUE(t.wait_for_row(6, "click 10,24")) << t.dump();
  t.send_keys({"q"});
  EXPECT_EQ(t.wait_for_exit(), 0);
  expect_handed_back(t);
}

TEST(ConsoleDemo, TerminalKindDecidesColoursMouseAndGlyphs) {
  struct Case {
    const char* term;
    const char* lang;
    const char* mode_line;
    const char* glyph_line;
  };
  const Case cases[] = {{"", "C.UTF-8", "mode 7 buttons 0", "╔══╗ ►◄ é"},
                        {"linux", "C.UTF-8", "mode 3 buttons 0", "╔══╗ ►◄ é"},
                        {"screen", "C", "mode 3 buttons 3", "+==+ >< e"}};
  for (const Case& c : cases) {
    TmuxSession::Options kind;
    kind.term = c.term;
    kind.lang = c.lang;
    TmuxSession t(kind);
    t.start({kDemo, "keys"});
    EXPECT_TRUE(t.wait_for_row(3, c.mode_line)) << c.term << t.dump();
    EXPECT_EQ(t.row(2), c.glyph_line) << c.term;
    t.send_keys({"q"});
    EXPECT_EQ(t.wait_for_exit(), 0);
    expect_handed_back(t);
  }
}

TEST(NoTerminal, ReportAsPlainLinesAndScreenRefused) {
  int status = 0;
  // The glyphs follow the locale of the run, not that of whoever runs the tests.
  for (auto [lang, second] : {std::pair{"C.UTF-8", "second ╔═╗"}, std::pair{"C", "second +=+"}}) {
    EXPECT_EQ(e2e::run_command({"env", "-u", "LC_ALL", "-u", "LC_CTYPE", std::string("LANG=") + lang,
                                kDemo, "report"},
                               &status),
              std::string("first line\n") + second + "\nthird line\n");
    EXPECT_EQ(status, 0);
  }
  EXPECT_EQ(e2e::run_command({"sh", "-c", kDemo + " keys 2>&1 >/dev/null"}, &status),
            "no terminal, run VELMOR in a terminal\n");
  EXPECT_EQ(status, 1);
}

}  // namespace
