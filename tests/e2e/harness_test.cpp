// The harness itself: the pane's size, locale, HOME and faked date reach
// the program, and its exit status comes back.
#include <gtest/gtest.h>

#include "tests/e2e/tmux_harness.h"

namespace {

TEST(TmuxHarness, ProgramSeesItsTerminalDateAndHome) {
  e2e::TmuxSession::Options options;
  options.faketime = "2027-03-01 08:00:00";
  e2e::TmuxSession t(options);
  t.start({"sh", "-c",
           "echo \"$(date +%F) $(stty size) $TERM $LANG $HOME\"; read line; exit 3"});
  ASSERT_TRUE(t.wait_for_text("2027-03-01 25 80 xterm-256color C.UTF-8 " + t.home())) << t.dump();
  EXPECT_EQ(t.display("#{pane_width}x#{pane_height}"), "80x25");
  t.send_keys({"Enter"});
  EXPECT_EQ(t.wait_for_exit(), 3);
}

}  // namespace
