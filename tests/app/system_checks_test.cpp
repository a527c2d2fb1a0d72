#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/globals.h"
#include "app/shell.h"
#include "calendar/settings.h"
#include "platform/files/dos_files.h"
#include "platform/files/file_test_controls.h"
#include "platform/terminal/memory_console.h"
#include "platform/start_state.h"
#include "screen/console.h"
#include "store/data_file.h"
#include "tests/support/temp_drive.h"

using namespace calendar;
using namespace store;
using namespace screen;
using namespace app;

namespace {

namespace fs = std::filesystem;

struct SystemChecks : ::testing::Test {
  platform::MemoryConsole backend;
  Console con{backend};
  test_support::TempDrive drive;
  fs::path home;  // HOME: the drive is found from it

  void SetUp() override {
    platform::reset_globals();
    install_console(&con);
    ASSERT_TRUE(drive.make("checks", test_support::TempDrive::Found::by_home));
    home = drive.folder();
    build_paths("C:\\velmor");
    today_date = {2026, 21, 12};
  }
  void TearDown() override {
    platform::reset_globals();
    std::error_code absent;  // a test that never touched the drive made no folder
    fs::permissions(drive.root(), fs::perms::owner_all, absent);
    drive.remove();
  }
  fs::path data_file() { return home / ".local/share/velmor/bin/velmor.dat"; }
  void make_data_file() {
    fs::create_directories(data_file().parent_path());
    std::FILE* f = std::fopen(data_file().c_str(), "wb");
    std::fclose(f);
  }
};

TEST_F(SystemChecks, DriveTestNamesTheDriveThatRefuses) {
  EXPECT_EQ(drive_writable('c'), nullptr);
  EXPECT_STREQ(drive_writable('a'), "A: drive is not writable");
  // The test file is gone again.
  int left = 0;
  for (auto& entry : fs::directory_iterator(home / ".local/share/velmor")) left += !entry.is_directory();
  EXPECT_EQ(left, 0);
  if (::geteuid() != 0) {  // root writes anywhere
    fs::permissions(home / ".local/share/velmor", fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_STREQ(drive_writable('C'), "C: drive is not writable");
  }
}

// The stamp and today are both chosen here, so the test means the same on
// any day it runs; a stamp that shares only the day of the month, or the day
// and the month, is another day.
TEST_F(SystemChecks, StampMovesOncePerDay) {
  EXPECT_FALSE(stamp_today());  // no data file yet
  make_data_file();
  struct Case {
    const char* what;
    platform::FileDate stamp;
    TodayDate today;
    bool moved;
  };
  const Case cases[] = {
      {"same day", {21, 12, 2026}, {2026, 21, 12}, false},
      {"next day", {21, 12, 2026}, {2026, 22, 12}, true},
      {"day before", {22, 12, 2026}, {2026, 21, 12}, true},
      {"same day of another month", {21, 11, 2026}, {2026, 21, 12}, true},
      {"same day and month of another year", {21, 12, 2025}, {2026, 21, 12}, true},
      {"same day of another month and year", {3, 2, 2031}, {2030, 3, 7}, true},
      {"first of the year", {31, 12, 2026}, {2027, 1, 1}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::ResultOf<platform::FileHandle> h = platform::open_read(event_list.data_path);
    ASSERT_TRUE(h.ok()) << h.reason();
    ASSERT_TRUE(platform::set_file_date(h.value(), c.stamp).ok());
    platform::close_after(h.value());
    today_date = c.today;
    EXPECT_EQ(stamp_today(), c.moved);
    EXPECT_FALSE(stamp_today());  // the day is done now
    h = platform::open_read(event_list.data_path);
    ASSERT_TRUE(h.ok()) << h.reason();
    const platform::ResultOf<platform::FileDate> stamped = platform::get_file_date(h.value());
    ASSERT_TRUE(stamped.ok());
    const platform::FileDate after = stamped.value();
    platform::close_after(h.value());
    EXPECT_EQ(after.day, c.today.day);
    EXPECT_EQ(after.month, c.today.month);
    EXPECT_EQ(after.year, c.today.year);
  }
}

// The early look of -o agrees with stamp_today and moves nothing: no file
// is no day done (a first run creates it, with or without a terminal).
TEST_F(SystemChecks, DayAlreadySearchedReadsTheStampAlone) {
  EXPECT_FALSE(day_already_searched());
  backend.set_has_terminal(false);
  EXPECT_FALSE(day_already_searched());
  backend.set_has_terminal(true);
  make_data_file();
  struct Case {
    const char* what;
    platform::FileDate stamp;
    bool terminal, searched;
  };
  const Case cases[] = {
      {"stamped today", {21, 12, 2026}, true, true},
      {"stamped the day before", {20, 12, 2026}, true, false},
      {"same day of another year", {21, 12, 2025}, true, false},
      {"no terminal", {20, 12, 2026}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::ResultOf<platform::FileHandle> h = platform::open_read(event_list.data_path);
    ASSERT_TRUE(h.ok()) << h.reason();
    ASSERT_TRUE(platform::set_file_date(h.value(), c.stamp).ok());
    platform::close_after(h.value());
    backend.set_has_terminal(c.terminal);
    EXPECT_EQ(day_already_searched(), c.searched);
    h = platform::open_read(event_list.data_path);
    ASSERT_TRUE(h.ok()) << h.reason();
    const platform::ResultOf<platform::FileDate> stamped = platform::get_file_date(h.value());
    ASSERT_TRUE(stamped.ok());
    const platform::FileDate after = stamped.value();
    platform::close_after(h.value());
    EXPECT_EQ(after.day, c.stamp.day) << "the stamp moved";
    EXPECT_EQ(!stamp_today(), c.searched) << "the early look and the stamp disagree";
  }
}

TEST_F(SystemChecks, NoTerminalKeepsTheDayForTheNextRun) {
  make_data_file();
  backend.set_has_terminal(false);
  today_date = {2030, 1, 1};
  EXPECT_FALSE(stamp_today());
  backend.set_has_terminal(true);
  EXPECT_TRUE(stamp_today());
}

// Each op answers the state before it; an unknown op answers -1 and
// leaves the state alone.
TEST_F(SystemChecks, CapsLockOperations) {
  struct Step {
    int op, before, after;
  };
  const Step steps[] = {{1, 0, 1}, {3, 1, 1}, {2, 1, 0}, {2, 0, 1}, {4, -1, 1},
                        {-1, -1, 1}, {0, 1, 0}, {0, 0, 0}};
  caps_lock(0);
  for (const Step& s : steps) {
    SCOPED_TRACE(s.op);
    EXPECT_EQ(caps_lock(s.op), s.before);
    EXPECT_EQ(caps_lock(3), s.after);
  }
}

}  // namespace
