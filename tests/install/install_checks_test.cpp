// The checks before anything changes, on a temporary drive C: and the
// memory console: the numbered error list in its order and colours, and
// the free space needed exact to the byte.
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "drive_fixture.h"
#include "install/install_checks.h"
#include "install/install_run.h"
#include "install/install_screen.h"
#include "tests/support/toolkit_fixture.h"

using namespace screen;

namespace {

using Rows = std::vector<std::pair<int, std::string>>;

class InstallChecksTest : public DriveTestT<ToolkitFixture> {
 protected:
  static constexpr std::int64_t kProgram = 70001, kManual = 5003, kQuick = 707;
  static constexpr std::int64_t kFiles = kProgram + kManual + kQuick;

  void SetUp() override {
    DriveTestT::SetUp();
    source_ = dir_ + "/source";
    write_path(source_ + "/velmor", std::string(kProgram, 'x'));
    write_path(source_ + "/VELMOR.DOC", std::string(kManual, 'd'));
    write_path(source_ + "/QUICK.DOC", std::string(kQuick, 'q'));
  }
  void TearDown() override {
    install::install_state() = {};
    DriveTestT::TearDown();
  }

  int checks(std::int64_t free_bytes) {
    install::InstallState& state = install::install_state();
    state = {};
    state.source_dir = source_;
    state.free_bytes = free_bytes;
    con.set_window(1, 1, 80, 25);
    con.set_attribute(0x07);
    con.clear_window();
    return install::run_checks();
  }

  // The rows that show something, with their numbers.
  Rows shown() const {
    Rows rows;
    for (int row = 1; row <= 25; ++row) {
      std::string text = con.row_text(row);
      text.erase(text.find_last_not_of(' ') + 1);
      if (!text.empty()) rows.emplace_back(row, text);
    }
    return rows;
  }

  std::string source_;
};

const char* const kFailed = "The VELMOR INSTALL program has failed for the reason(s) shown above.";
const char* const kCorrect = "Please attempt to correct the error(s) and try again.";
const char* const kSeeDoc = "See the VELMOR.DOC file for more information.";

// The installation needs the three files, the start-up file plus 1024
// bytes, and 10000 + 2048 bytes more.
TEST_F(InstallChecksTest, FreeSpaceExactToTheByte) {
  struct Case {
    const char* name;
    const char* autoexec;  // null: none
  };
  for (const Case& c : {Case{"no start-up file", nullptr}, Case{"a start-up file", "PROMPT $G\r\nWIN\r\n"}}) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(host("AUTOEXEC.BAT"));
    std::int64_t autoexec = 0;
    if (c.autoexec) {
      write("AUTOEXEC.BAT", c.autoexec);
      autoexec = static_cast<std::int64_t>(std::string(c.autoexec).size());
    }
    const std::int64_t need = kFiles + autoexec + 1024 + 10000 + 2048;

    EXPECT_EQ(checks(need), 0);
    EXPECT_TRUE(shown().empty());

    EXPECT_EQ(checks(need - 1), 1);
    EXPECT_EQ(shown(), (Rows{{2, " 1.  Insufficient free disk space on C:"},
                             {5, kFailed},
                             {6, kCorrect},
                             {8, kSeeDoc}}));
    EXPECT_EQ(con.attr_at(2, 2), 0x0C);  // the error line in light red
    EXPECT_EQ(con.attr_at(1, 5), 0x03);  // what to do in cyan
    EXPECT_EQ(con.cursor_y_absolute(), 10);

    EXPECT_EQ(checks(kFiles / 2), 1);  // less than the files themselves
    EXPECT_EQ(checks(-1), 1);          // free space unknown
  }
}

// Every check runs, each failure numbered in the order of the checks.
TEST_F(InstallChecksTest, EveryFailureListedInItsOrder) {
  write("AUTOEXEC.BAT", "PATH C:\\DOS\r\nSET PATH=C:\\X\r\n");
  for (const char* base : {"TEMPFILE", "AUTOEXEC"})
    for (int n = 1; n <= 999; ++n) {
      char name[32];
      std::snprintf(name, sizeof name, "%s.%03d", base, n);
      write(name, "");
    }
  for (const char* name : {"velmor", "VELMOR.DOC", "QUICK.DOC"}) std::filesystem::remove(source_ + "/" + name);

  EXPECT_EQ(checks(0), 7);
  EXPECT_EQ(shown(), (Rows{{2, " 1.  PATH is set more than once in your AUTOEXEC.BAT"},
                           {3, " 2.  Can't determine backup C:\\TEMPFILE file"},
                           {4, " 3.  Can't determine backup C:\\AUTOEXEC file"},
                           {5, " 4.  Missing velmor file"},
                           {6, " 5.  Missing VELMOR.DOC file"},
                           {7, " 6.  Missing QUICK.DOC file"},
                           {8, " 7.  Insufficient free disk space on C:"},
                           {11, kFailed},
                           {12, kCorrect},
                           {14, kSeeDoc}}));
  for (int row = 2; row <= 8; ++row) EXPECT_EQ(con.attr_at(2, row), 0x0C) << row;
}

// A directory or a FIFO under a source file's name is no file to copy.
TEST_F(InstallChecksTest, OnlyRegularFilesAreSources) {
  std::filesystem::remove(source_ + "/VELMOR.DOC");
  std::filesystem::create_directory(source_ + "/VELMOR.DOC");
  std::filesystem::remove(source_ + "/QUICK.DOC");
  ASSERT_EQ(::mkfifo((source_ + "/QUICK.DOC").c_str(), 0644), 0);
  EXPECT_EQ(checks(1 << 30), 2);
  EXPECT_EQ(shown()[0], (std::pair<int, std::string>{2, " 1.  Missing VELMOR.DOC file"}));
  EXPECT_EQ(shown()[1], (std::pair<int, std::string>{3, " 2.  Missing QUICK.DOC file"}));
}

TEST_F(InstallChecksTest, UnreadableStartupFileIsAFailureNotAMissingFile) {
  std::filesystem::create_directory(host("AUTOEXEC.BAT"));
  EXPECT_EQ(checks(1 << 30), 1);
  EXPECT_EQ(shown(), (Rows{{2, " 1.  Can't open autoexec.bat"}, {5, kFailed}, {6, kCorrect}, {8, kSeeDoc}}));
  EXPECT_FALSE(install::install_state().autoexec_missing);
}

TEST_F(InstallChecksTest, SettingUpScreen) {
  scribble();
  install::install_state() = {};
  install::setting_up_screen();
  EXPECT_EQ(shown(), (Rows{{13, std::string(33, ' ') + "Setting Up..."}}));
  EXPECT_EQ(con.attr_at(34, 13), 0x02);  // green
  EXPECT_NE(con.cursor_start() & 0x20, 0);  // hidden
  TextInfo info{};
  con.query_text_info(info);
  EXPECT_EQ(info.attribute & 0x0F, 0x07);  // back to the start-up foreground
}

}  // namespace
