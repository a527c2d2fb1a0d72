// velmor's messages on standard error name folders from the environment:
// they reach the terminal or a log as text, whatever bytes the names hold.
#include <gtest/gtest.h>
#include <unistd.h>

#include <signal.h>

#include <string>

#include "tests/e2e/data_file.h"
#include "tests/e2e/tmux_harness.h"
#include "tests/support/terminal_controls.h"

namespace {

using e2e::DataFile;
using e2e::TmuxSession;
using e2e::day_of;
using namespace std::chrono;

// A state folder named with a window title, a cleared screen and a C1 CSI.
TEST(OutsideTextE2E, AFailedStoreNamesTheRescueFileAsText) {
  const e2e::fs::path state = e2e::fs::temp_directory_path() /
                              ("velmor-state-" + std::to_string(::getpid()) + "\x1B]0;owned\a\x1B[2J\xC2\x9B" "6n");
  e2e::fs::create_directories(state);
  TmuxSession::Options options;
  options.faketime = "2027-03-01 08:00:00";
  options.env = {{"XDG_STATE_HOME", state.string()}};
  {
    TmuxSession t(options);
    DataFile file(t);
    file.write({{"Mom's Birthday", day_of(2027y / March / 1), 0, 1950}});
    t.start({VELMOR_BUILD_DIR "/velmor", "-s"});
    ASSERT_TRUE(t.wait_for_text("Mom's Birthday")) << t.dump();
    t.send_text("y");  // remind again next year: a change to store
    ASSERT_TRUE(t.wait_for_text("Store the Changes?", 6000)) << t.dump();
    // The list's folder replaced by a file: the store at the signal fails.
    const e2e::fs::path share = file.path().parent_path().parent_path().parent_path();
    e2e::fs::remove_all(share);
    std::ofstream(share) << "not a folder";
    t.signal(SIGTERM);
    EXPECT_EQ(t.wait_for_exit(), 3) << t.dump();
    const std::string err = t.stderr_text();
    EXPECT_EQ(test_support::control_in(err), "") << err;
    EXPECT_NE(err.find("The unsaved events are kept in "), std::string::npos) << err;
    EXPECT_NE(err.find("\xEF\xBF\xBD"), std::string::npos) << err;
  }
  e2e::fs::remove_all(state);
}

}  // namespace
