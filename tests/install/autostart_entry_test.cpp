// The desktop's autostart entry: where it goes, and how an entry found
// there already is treated.
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "drive_fixture.h"
#include "install/autostart_entry.h"

namespace {

namespace fs = std::filesystem;

class AutostartEntryTest : public DriveTest {
 protected:
  void SetUp() override {
    DriveTest::SetUp();
    for (const char* name : {"HOME", "XDG_CONFIG_HOME"})
      if (const char* value = std::getenv(name)) saved_.push_back({name, value});
    home_ = dir_ + "/home";
    fs::create_directories(home_);
    setenv("HOME", home_.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
  }
  void TearDown() override {
    unsetenv("XDG_CONFIG_HOME");
    for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
    DriveTest::TearDown();
  }
  std::string home_;
  std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(AutostartEntryTest, GoesUnderTheConfigFolderTheSessionNames) {
  EXPECT_EQ(install::autostart_path(), home_ + "/.config/autostart/velmor-notify.desktop");
  setenv("XDG_CONFIG_HOME", "relative/config", 1);  // no setting at all
  EXPECT_EQ(install::autostart_path(), home_ + "/.config/autostart/velmor-notify.desktop");
  setenv("XDG_CONFIG_HOME", (dir_ + "/config").c_str(), 1);
  EXPECT_EQ(install::autostart_path(), dir_ + "/config/autostart/velmor-notify.desktop");
  ASSERT_EQ(install::add_autostart_entry(), nullptr);
  EXPECT_EQ(read_path(dir_ + "/config/autostart/velmor-notify.desktop"), install::autostart_entry());
  EXPECT_FALSE(fs::exists(home_ + "/.config"));
}

// An entry as the installer writes it stays as it is; one the user
// changed (turned off, say) is kept as a backup when a new install puts
// the entry back; something else under the name is refused.
TEST_F(AutostartEntryTest, AnEntryFoundThereIsKeptOrBackedUp) {
  const std::string path = install::autostart_path();
  const std::string backup = path + ".velmor.001";
  const std::string entry = install::autostart_entry();
  const std::string changed = entry + "Hidden=true\n";
  ASSERT_EQ(install::add_autostart_entry(), nullptr);
  EXPECT_EQ(read_path(path), entry);
  struct stat info{};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  ASSERT_EQ(install::add_autostart_entry(), nullptr);
  struct stat again{};
  ASSERT_EQ(stat(path.c_str(), &again), 0);
  EXPECT_EQ(again.st_ino, info.st_ino);  // not even written again
  EXPECT_FALSE(fs::exists(backup));

  write_path(path, changed);
  ASSERT_EQ(install::add_autostart_entry(), nullptr);
  EXPECT_EQ(read_path(path), entry);
  EXPECT_EQ(read_path(backup), changed);

  fs::remove_all(fs::path(path).parent_path());
  fs::create_directories(path);
  const char* message = install::add_autostart_entry();
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(std::string(message), path + " is not a regular file");
}

}  // namespace
