// velmor -s without a terminal (from a script, a pipe): a run with nothing
// due ends as usual and quietly; only one that must show an event says it
// needs a terminal.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/tmux_harness.h"
#include "tests/support/faketime.h"

namespace {

const std::string kVelmor = VELMOR_BUILD_DIR "/velmor";

// Runs velmor -s on a date with standard input from /dev/null and both
// outputs into a pipe; the text it wrote.
std::string search_in_a_pipe(const std::string& home, const char* date, int& status) {
  std::vector<std::string> argv = {"sh", "-c", "exec \"$@\" 2>&1", "sh"};
  for (std::string& word : test_support::faked_command(home, date, kVelmor, {"-s"})) argv.push_back(word);
  return e2e::run_command(argv, &status);
}

TEST(NoTerminal, NothingDueEndsQuietlyAndADueEventAsksForATerminal) {
  std::string home = std::filesystem::temp_directory_path() / "velmor-no-terminal-XXXXXX";
  ASSERT_NE(::mkdtemp(home.data()), nullptr);

  int status = -1;
  // The first run fills the list with the holidays; none is due on 1 March.
  EXPECT_EQ(search_in_a_pipe(home, "2027-03-01 08:00:00", status), "");
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(std::filesystem::exists(home + "/.local/share/velmor/bin/velmor.dat"));
  EXPECT_EQ(search_in_a_pipe(home, "2027-03-02 08:00:00", status), "");
  EXPECT_EQ(status, 0);

  // Christmas is due on 20 December: showing it needs the screen.
  std::string out = search_in_a_pipe(home, "2027-12-20 08:00:00", status);
  EXPECT_NE(out.find("no terminal, run VELMOR in a terminal"), std::string::npos) << out;
  EXPECT_EQ(status, 1);
  std::filesystem::remove_all(home);
}

}  // namespace
