// velmor -h and velmor ? in a real terminal: the help text over the opening
// effect, ended by a key or a click with exit code 0, the data file never
// touched and the terminal handed back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/tmux_harness.h"

namespace {

using e2e::TmuxSession;
using e2e::on_date;

const std::string kVelmor = VELMOR_BUILD_DIR "/velmor";

// Shows the help screen for the arguments and checks its text and colours.
void expect_help(TmuxSession& t, const std::vector<std::string>& args, const char* release) {
  std::vector<std::string> argv{kVelmor};
  argv.insert(argv.end(), args.begin(), args.end());
  t.start(argv);
  ASSERT_TRUE(t.wait_for_text("(dd/mm/yy).")) << t.dump();
  EXPECT_EQ(t.row(3), std::string("  ║    VELMOR  Version 2.09y (") + release +
                          ")                                      ║");
  EXPECT_TRUE(t.row(5).starts_with("  ║    Syntax: VELMOR [-s -o -h -c -x -e]    ")) << t.dump();
  EXPECT_NE(t.row(5).find("(Add 'velmor -s'"), std::string::npos);
  EXPECT_NE(t.row(8).find("-o   Same as '-s', list is checked only once per day."),
            std::string::npos);
  EXPECT_NE(t.row(10).find("-c   Monochrome display.  (w/o color)"), std::string::npos);
  EXPECT_TRUE(t.row(24).starts_with("  ╚══")) << t.dump();
  EXPECT_EQ(t.dos_attr_at(3, 2), 0x13);   // cyan double frame on blue
  EXPECT_EQ(t.dos_attr_at(8, 3), 0x1E);   // the title in yellow
  EXPECT_EQ(t.dos_attr_at(16, 5), 0x1B);  // the syntax in light cyan
  EXPECT_EQ(t.dos_attr_at(17, 7), 0x13);
  EXPECT_EQ(t.dos_attr_at(42, 10), 0x17);  // "(w/o color)" light grey
  EXPECT_EQ(t.dos_attr_at(1, 1), 0x07);    // outside the box: the cleared screen
}

void expect_clean_end(TmuxSession& t) {
  EXPECT_EQ(t.wait_for_exit(), 0) << t.dump() << t.stderr_text();
  EXPECT_EQ(t.stty_after(), t.stty_before());
  EXPECT_EQ(t.terminal_flags(), "0 1 0");
  // Help never loads or writes the data file.
  EXPECT_FALSE(std::filesystem::exists(t.home() + "/.local/share/velmor/bin/velmor.dat"));
}

TEST(HelpScreen, DashHEndsAfterAKey) {
  TmuxSession t(on_date());
  expect_help(t, {"-h"}, "01/06/93");
  t.send_keys({"x"});
  expect_clean_end(t);
}

TEST(HelpScreen, DoubleDashHelpIsDashH) {
  TmuxSession t(on_date());
  expect_help(t, {"-x", "--help"}, "01/06/93");
  t.send_keys({"x"});
  expect_clean_end(t);
}

TEST(HelpScreen, QuestionMarkEndsAfterAClick) {
  TmuxSession t(on_date());
  expect_help(t, {"?"}, "01/06/93");
  t.click(40, 12);
  expect_clean_end(t);
}

TEST(HelpScreen, EuropeanOrderShowsTheDayFirst) {
  TmuxSession t(on_date());
  expect_help(t, {"-e", "-h"}, "06/01/93");
  t.send_keys({"Escape"});
  expect_clean_end(t);
}

// A plain word ends the options; help asked before it is still shown.
TEST(HelpScreen, PlainWordAfterTheRequest) {
  TmuxSession t(on_date());
  expect_help(t, {"-h", "word"}, "01/06/93");
  t.send_keys({"Enter"});
  expect_clean_end(t);
}

TEST(HelpScreen, MonochromeShowsEverythingInTheStartUpAttribute) {
  TmuxSession t(on_date());
  t.start({kVelmor, "-c", "-h"});
  ASSERT_TRUE(t.wait_for_text("(dd/mm/yy).")) << t.dump();
  EXPECT_TRUE(t.row(2).starts_with("  ╔══")) << t.dump();
  EXPECT_NE(t.row(10).find("-c   Monochrome display.  (w/o color)"), std::string::npos);
  for (auto [column, row] : {std::pair{3, 2}, {8, 3}, {16, 5}, {58, 5}, {42, 10}, {40, 20}})
    EXPECT_EQ(t.dos_attr_at(column, row), 0x07) << column << "," << row;
  t.send_keys({"x"});
  expect_clean_end(t);
}

TEST(HelpScreen, SlashQuestionMarkIsAnInvalidOption) {
  TmuxSession t(on_date());
  t.start({kVelmor, "-?"});
  EXPECT_EQ(t.wait_for_exit(), 1) << t.dump() << t.stderr_text();
  EXPECT_EQ(t.terminal_flags(), "0 1 0");
}

TEST(HelpScreen, TwentyFourRowsShowItWhole) {
  TmuxSession::Options options = on_date();
  options.rows = 24;
  TmuxSession t(options);
  expect_help(t, {"-h"}, "01/06/93");
  t.click(40, 24);  // the box's bottom frame, on the last row there is
  expect_clean_end(t);
}

TEST(HelpScreen, EscAtTheEnlargeNoticeEndsAtOnce) {
  TmuxSession::Options options = on_date();
  options.columns = 79;
  TmuxSession t(options);
  t.start({kVelmor, "-h"});
  ASSERT_TRUE(t.wait_for_row(1, "Please enlarge the terminal to 80x24")) << t.dump();
  EXPECT_EQ(t.row(2), "Esc: leave");
  t.send_keys({"Escape"});
  expect_clean_end(t);
}

}  // namespace
