// The temporary file goes at every end: exit and the end signals (a crash
// signal stands for all: SIGABRT, which the sanitizers leave alone), after
// which the signal still ends the program as it would have.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/files/end_cleanup.h"
#include "tests/support/temp_drive.h"

namespace {

// A temporary drive C: per test.
class EndCleanupTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(drive_.make("cleanup")); }
  bool exists(const std::string& relative) const { return drive_.exists(relative); }
  void write(const std::string& relative, const std::string& text) const { drive_.write(relative, text); }

  test_support::TempDrive drive_;
};

TEST_F(EndCleanupTest, RemovedOnExitAndOnEachEndSignal) {
  struct Case {
    const char* name;
    int sig;  // 0: exit
    bool forget;
  };
  const Case cases[] = {{"exit", 0, false},       {"SIGTERM", SIGTERM, false},
                        {"SIGHUP", SIGHUP, false}, {"SIGABRT", SIGABRT, false},
                        {"forgotten", 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write("TEMPFILE.001", "x");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (!platform::remove_at_end("C:\\TEMPFILE.001")) _exit(99);
      if (c.forget) platform::forget_removal();
      if (c.sig) ::raise(c.sig);
      std::exit(7);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (c.sig) {
      ASSERT_TRUE(WIFSIGNALED(status));
      EXPECT_EQ(WTERMSIG(status), c.sig);
    } else {
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 7);
    }
    EXPECT_EQ(exists("TEMPFILE.001"), c.forget);
  }
}

}  // namespace
