// The start-up batch file on the disk: free names, the pre-scan, and every
// file failure of the rewrite with what the disk then holds.
#include <set>
#include <string>
#include <vector>

#include "drive_fixture.h"
#include "install/autoexec_file.h"
#include "install/autoexec_lines.h"
#include "platform/files/dos_files.h"
#include "platform/files/file_test_controls.h"

namespace {

using install::InstallState;

// Gives each test a fresh drive C: and the two steps around a rewrite: prepared() fills the state
// that rewrite_autoexec() works from, and leftovers() lists what remains of the temporary file.
// The tests call prepared() separately, so they can change the disk between the choice of the
// names and their use.
class AutoexecFileTest : public DriveTest {
 protected:
  // The checks' part of the run: the pre-scan and the two names.
  InstallState prepared() {
    InstallState state;
    // Size and path count are scratch here. The scan's result goes unchecked because the failure
    // test also comes through here with no start-up file.
    std::int64_t size = 0;
    int paths = 0;
    install::scan_autoexec(state, size, paths);
    EXPECT_TRUE(install::first_free_name("C:\\TEMPFILE", state.temp_name));
    EXPECT_TRUE(install::first_free_name("C:\\AUTOEXEC", state.backup_name));
    return state;
  }
  // Looks only in the root of C:, and rfind with position 0 matches the prefix alone, so TEMPFILE
  // with any number counts.
  std::vector<std::string> leftovers() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(host("")))
      if (entry.path().filename().string().rfind("TEMPFILE", 0) == 0)
        names.push_back(entry.path().filename());
    return names;
  }
};

TEST_F(AutoexecFileTest, FirstFreeNameSkipsTakenNumbers) {
  write("AUTOEXEC.001", "a");
  write("autoexec.002", "b");  // names are found in any case
  std::string name;
  ASSERT_TRUE(install::first_free_name("C:\\AUTOEXEC", name));
  EXPECT_EQ(name, "C:\\AUTOEXEC.003");
  // 001 and 002 exist already; filling 003 to 999 uses up every three-digit number, so the last
  // call has to report failure instead of a name.
  for (int n = 3; n <= 999; ++n) {
    char file[32];
    std::snprintf(file, sizeof file, "AUTOEXEC.%03d", n);
    write(file, "");
  }
  EXPECT_FALSE(install::first_free_name("C:\\AUTOEXEC", name));
}

TEST_F(AutoexecFileTest, PreScan) {
  InstallState state;
  std::int64_t size = -1;
  int paths = -1;
  EXPECT_EQ(install::scan_autoexec(state, size, paths), install::ScanResult::kMissing);
  EXPECT_TRUE(state.autoexec_missing);

  const std::string text = "PATH C:\\DOS\r\nc:\\bin\\velmor -s\r\nSET PATH=X\r\n";
  write("AUTOEXEC.BAT", text);
  state = {};
  EXPECT_EQ(install::scan_autoexec(state, size, paths), install::ScanResult::kRead);
  EXPECT_FALSE(state.autoexec_missing);
  // The size is in bytes with both characters of each line end: 13 + 18 + 12 = 43 here.
  EXPECT_EQ(size, static_cast<std::int64_t>(text.size()));
  // Both spellings count, PATH with a blank and SET PATH=; the velmor line between them is the one
  // reminder line.
  EXPECT_EQ(paths, 2);
  EXPECT_EQ(state.reminder_lines, 1);

  // One that is there but cannot be read is no missing file: it would be
  // replaced by a new one.
  std::filesystem::remove(host("AUTOEXEC.BAT"));
  // A directory exists under the name but cannot be read as a file, and unlike cleared permission
  // bits this holds for root too.
  std::filesystem::create_directory(host("AUTOEXEC.BAT"));
  state = {};
  EXPECT_EQ(install::scan_autoexec(state, size, paths), install::ScanResult::kCannotOpen);
  EXPECT_FALSE(state.autoexec_missing);
}

TEST_F(AutoexecFileTest, RewriteWritesTheFilesAndRemovesTheTemporaryOne) {
  write("AUTOEXEC.BAT", "@ECHO OFF\r\nPATH C:\\DOS\r\nWIN\r\n");
  write("AUTOEXEC.001", "older");
  InstallState state = prepared();
  EXPECT_EQ(state.backup_name, "C:\\AUTOEXEC.002");
  std::vector<std::string> shown;
  ASSERT_EQ(install::rewrite_autoexec(state, shown), nullptr);
  // The PATH line gets C:\BIN in front and an equals sign, the velmor line follows it directly,
  // and WIN keeps its place after both.
  EXPECT_EQ(read("AUTOEXEC.BAT"), "echo off\r\nPATH=C:\\BIN;C:\\DOS\r\nc:\\bin\\velmor -o\r\nWIN\r\n");
  EXPECT_EQ(read("AUTOEXEC.002"), "@ECHO OFF\r\nPATH C:\\DOS\r\nWIN\r\n");
  EXPECT_EQ(read("AUTOEXEC.001"), "older");
  EXPECT_EQ(shown, (std::vector<std::string>{"PATH=C:\\BIN;C:\\DOS", "c:\\bin\\velmor -o"}));
  EXPECT_GT(state.reboot_needed, 0);
  EXPECT_TRUE(leftovers().empty());
}

// A name taken after the check is never reused or replaced.
TEST_F(AutoexecFileTest, NamesTakenMeanwhileStayUntouched) {
  write("AUTOEXEC.BAT", "WIN\r\n");
  InstallState state = prepared();
  write("AUTOEXEC.001", "somebody's");
  std::vector<std::string> shown;
  // The rename to the backup name comes first, so a failure there leaves the start-up file in
  // place under its own name.
  EXPECT_STREQ(install::rewrite_autoexec(state, shown), "Can't rename autoexec.bat");
  EXPECT_EQ(read("AUTOEXEC.001"), "somebody's");
  EXPECT_EQ(read("AUTOEXEC.BAT"), "WIN\r\n");

  std::filesystem::remove(host("AUTOEXEC.001"));
  // The names are chosen again, now with 001 free; only then is the temporary name taken.
  state = prepared();
  write("TEMPFILE.001", "somebody's too");
  EXPECT_STREQ(install::rewrite_autoexec(state, shown), "Can't open temp autoexec.bat");
  EXPECT_FALSE(state.temp_created);
  EXPECT_EQ(read("TEMPFILE.001"), "somebody's too");
  // By the time the temporary file fails, the old start-up file has already moved to its backup
  // name and is found only there.
  EXPECT_EQ(read("AUTOEXEC.001"), "WIN\r\n");
}

// Each file-system call of the rewrite fails in turn; whatever message it
// gives, the disk holds what that message promises.
TEST_F(AutoexecFileTest, EveryFailureLeavesTheDiskAsItsMessageSays) {
  const std::string old_text = "PROMPT $G\r\nPATH C:\\DOS\r\nWIN\r\n";
  const std::string stand_in = "DATE\r\nTIME\r\ncls\r\n";
  for (bool missing : {false, true}) {
    SCOPED_TRACE(missing ? "no start-up file" : "a start-up file");
    // Rebuilds the drive from nothing before each run. A backup left by the run before would
    // otherwise push the next name to 002 and break the checks on AUTOEXEC.001.
    auto start = [&] {
      std::filesystem::remove_all(host(""));
      std::filesystem::create_directories(host("BIN"));
      platform::reset_drives();
      if (!missing) write("AUTOEXEC.BAT", old_text);
    };
    start();
    InstallState clean = prepared();
    std::vector<std::string> shown;
    // Counted after prepared(), so the number covers the calls of the rewrite alone. The loop
    // below then fails each of them once.
    long before = platform::file_system_calls();
    ASSERT_EQ(install::rewrite_autoexec(clean, shown), nullptr);
    long calls = platform::file_system_calls() - before;
    const std::string good = read("AUTOEXEC.BAT");

    std::set<std::string> seen;
    for (long n = 1; n <= calls; ++n) {
      SCOPED_TRACE("failing call " + std::to_string(n));
      start();
      InstallState state = prepared();
      // Armed after prepared() and disarmed before the disk is read back, so that neither the
      // preparation nor the checks can meet the failure.
      platform::arm_failure(n);
      const char* message = install::rewrite_autoexec(state, shown);
      platform::arm_failure(0);
      // With no start-up file the rewrite first makes a small one, and that one becomes the
      // backup.
      const std::string backup = missing ? stand_in : old_text;
      // A failed call may go without a message, but then the result must equal that of the
      // undisturbed run.
      if (!message) {
        EXPECT_EQ(read("AUTOEXEC.BAT"), good);
        EXPECT_EQ(read("AUTOEXEC.001"), backup);
        continue;
      }
      std::string m = message;
      seen.insert(m);
      if (m == "Can't create C:\\AUTOEXEC.BAT file") {
        EXPECT_TRUE(missing);
        EXPECT_FALSE(exists("AUTOEXEC.BAT"));
        EXPECT_FALSE(exists("AUTOEXEC.001"));
      } else if (m == "Can't rename autoexec.bat") {
        EXPECT_EQ(read("AUTOEXEC.BAT"), old_text);
        EXPECT_FALSE(exists("AUTOEXEC.001"));
      } else if (m == "Can't open temp autoexec.bat" || m == "Can't open autoexec backup file" ||
                 m == "Can't open new autoexec.bat" || m == "Can't write new autoexec.bat") {
        // The old file is under its backup name and no new one may stand, not even a partly
        // written one.
        EXPECT_FALSE(exists("AUTOEXEC.BAT"));
        EXPECT_EQ(read("AUTOEXEC.001"), backup);
      } else if (m == "Can't open temp autoexec file") {
        // The new file is created before the temporary one is opened again for reading, so this
        // failure leaves it empty.
        EXPECT_TRUE(exists("AUTOEXEC.BAT"));
        EXPECT_EQ(read("AUTOEXEC.BAT"), "");
        EXPECT_EQ(read("AUTOEXEC.001"), backup);
      } else {
        ADD_FAILURE() << "unknown message " << m;
      }
    }
    std::set<std::string> expected = {"Can't open temp autoexec.bat", "Can't open autoexec backup file",
                                       "Can't open new autoexec.bat", "Can't open temp autoexec file",
                                       "Can't write new autoexec.bat"};
    expected.insert(missing ? "Can't create C:\\AUTOEXEC.BAT file" : "Can't rename autoexec.bat");
    // Equal sets mean that each message was reached by some failing call, and that a rename
    // failure is never reported when there was no start-up file.
    EXPECT_EQ(seen, expected);
  }
}

TEST(SpaceCheck, ExactToTheByte) {
  const std::int64_t files = 300000, autoexec_need = 512 + 1024;
  // 300000 + 1536 + 10000 + 2048 = 313584: that much free space is enough, 313583 is not.
  const std::int64_t need = files + autoexec_need + 10000 + 2048;
  EXPECT_TRUE(install::space_suffices(need, autoexec_need, files));
  EXPECT_FALSE(install::space_suffices(need - 1, autoexec_need, files));
  EXPECT_FALSE(install::space_suffices(files / 2, autoexec_need, files));
  EXPECT_FALSE(install::space_suffices(-1, autoexec_need, files));  // free space unknown
}

}  // namespace
