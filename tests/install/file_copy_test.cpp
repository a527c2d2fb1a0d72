// Copies into C:\BIN: content and mode, and a failure at any step leaves
// the installed file as it was and says why.
#include <sys/stat.h>

#include <string>

#include "drive_fixture.h"
#include "install/file_copy.h"

namespace {

class FileCopyTest : public DriveTest {
 protected:
  // Permission and special bits only; the file type is masked off.
  unsigned mode_of(const std::string& relative) const {
    struct stat info{};
    EXPECT_EQ(::stat(host(relative).c_str(), &info), 0);
    return info.st_mode & 07777;
  }
  std::string source_ = "";
  void SetUp() override {
    DriveTest::SetUp();
    // Beside the drive's directory, not on it. dir_ is set by DriveTest::SetUp, which therefore
    // runs first.
    source_ = dir_ + "/source/velmor";
    write_path(source_, std::string(100000, 'p'));
  }
};

TEST_F(FileCopyTest, CopiesWithTheModeOverAnOldFile) {
  write("BIN/velmor", "old");
  ::chmod(host("BIN/velmor").c_str(), 0600);
  // The old file's mode 0600 must not survive the copy.
  ASSERT_EQ(install::copy_into(source_, "c:\\bin\\velmor", 0755), nullptr);
  EXPECT_EQ(read("BIN/velmor"), std::string(100000, 'p'));
  EXPECT_EQ(mode_of("BIN/velmor"), 0755u);
  ASSERT_EQ(install::copy_into(source_, "c:\\bin\\QUICK.DOC", 0644), nullptr);
  EXPECT_EQ(mode_of("BIN/QUICK.DOC"), 0644u);
  EXPECT_FALSE(exists("BIN/velmor.new"));
}

TEST_F(FileCopyTest, MissingSourceGivesTheReason) {
  const char* reason = install::copy_into(dir_ + "/nowhere", "c:\\bin\\velmor", 0755);
  ASSERT_NE(reason, nullptr);
  EXPECT_STREQ(reason, "No such file or directory");
}

TEST_F(FileCopyTest, AFailureAtAnyStepKeepsTheOldFile) {
  write("BIN/velmor", "old");
  // A clean copy first, to learn how many calls there are to fail.
  long before = platform::file_system_calls();
  ASSERT_EQ(install::copy_into(source_, "c:\\bin\\velmor", 0755), nullptr);
  long calls = platform::file_system_calls() - before;
  for (long n = 1; n <= calls; ++n) {
    SCOPED_TRACE("failing call " + std::to_string(n));
    // Put back in each round, since a round without a reason leaves the new file there.
    write("BIN/velmor", "old");
    platform::arm_failure(n);
    const char* reason = install::copy_into(source_, "c:\\bin\\velmor", 0755);
    bool fired = platform::failure_fired();
    platform::arm_failure(0);
    if (reason) {
      EXPECT_TRUE(fired);
      EXPECT_STREQ(reason, "Input/output error");
      EXPECT_EQ(read("BIN/velmor"), "old");
    } else {
      // A failure that the copy can do without must still leave the new file whole.
      EXPECT_EQ(read("BIN/velmor"), std::string(100000, 'p'));
    }
    // No velmor.new may stay beside the target, after success or failure.
    EXPECT_FALSE(exists("BIN/velmor.new"));
  }
}

}  // namespace
