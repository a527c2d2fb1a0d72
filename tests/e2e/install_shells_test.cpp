// After velmor-install, the shells a user starts: terminal windows'
// interactive shells show the day's reminder once, shells that are not for
// a person at a terminal (ssh host cmd, scp, a pipe) print nothing and
// leave the day's reminder for later. And the installer without a terminal.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/files/dos_files.h"
#include "platform/files/file_test_controls.h"
#include "store/data_file.h"
#include "store/event_list.h"
#include "tests/e2e/tmux_harness.h"
#include "tests/support/day_oracle.h"
#include "tests/support/event_builder.h"

using namespace calendar;
using namespace store;

namespace {

namespace fs = std::filesystem;
using e2e::TmuxSession;

const std::string kBuild = VELMOR_BUILD_DIR;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// velmor-install answered Y, Y, Y (remind once a day) for bash.
void install(TmuxSession& t) {
  t.start({kBuild + "/velmor-install"});
  ASSERT_TRUE(t.wait_for_text("file will be saved as C:\\AUTOEXEC.001")) << t.dump();
  t.send_text("y");
  ASSERT_TRUE(t.wait_for_text("Do you have a color monitor?")) << t.dump();
  t.send_text("y");
  ASSERT_TRUE(t.wait_for_text("Do you want to be notified only once per day?")) << t.dump();
  t.send_text("y");
  ASSERT_TRUE(t.wait_for_text("Press any to continue...")) << t.dump();
  t.send_text(" ");
  ASSERT_TRUE(t.wait_for_text("Syntax:")) << t.dump();
  t.send_text(" ");
  ASSERT_TRUE(t.wait_for_screen([](const std::vector<std::string>& rows) {
    for (const std::string& row : rows)
      if (row.find("VELMOR is installed") != std::string::npos || row.find("2.  Add New Event.") != std::string::npos)
        return true;
    return false;
  })) << t.dump();
  if (!t.wait_for_text("VELMOR is installed", 0)) t.send_text("q");
  ASSERT_TRUE(t.wait_for_text("You must re-boot")) << t.dump();
  t.send_keys({"Escape"});
  ASSERT_EQ(t.wait_for_exit(), 0) << t.dump();
}

// The list holds one event due today, last searched the day before. The
// real clock: the reminder's day stamp is a file time, which a faked clock
// does not carry over from one run to the next.
fs::path one_event_due(const std::string& home) {
  setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
  platform::reset_drives();
  build_paths("C:\\velmor");
  event_list.create_head();
  const DayNumber due = test_support::day_of(test_support::local_today());
  event_list.insert(make_event("Dentist at nine", due, 0));
  event_list.data_changed = 1;
  EXPECT_EQ(save_events().reason(), "");
  event_list.clear();
  fs::path list = fs::path(home) / ".local/share/velmor/bin/velmor.dat";
  fs::last_write_time(list, fs::last_write_time(list) - std::chrono::hours(24));
  return list;
}

// A terminal of the user's: bash with HOME, PATH as a login
// gives it and standard error on the terminal too, as a terminal window has.
TmuxSession::Options user_terminal(const std::string& home) {
  TmuxSession::Options o;
  o.env = {{"SHELL", "/bin/bash"}, {"HOME", home}, {"PATH", "/usr/bin:/bin"}, {"SHLVL", "0"}};
  o.stderr_to_file = false;
  return o;
}

TEST(InstallShells, InteractiveShellsShowTheDueEventOnceADayOthersNothing) {
  TmuxSession setup;
  ASSERT_NO_FATAL_FAILURE(install(setup));
  const std::string home = setup.home();
  EXPECT_NE(read_file(home + "/.bashrc").find("velmor-login.sh"), std::string::npos);
  const fs::path list = one_event_due(home);
  const auto searched = fs::last_write_time(list);

  {
    // ssh host cmd (Debian's bash reads ~/.bashrc for it), a shell with
    // BASH_ENV, a piped login shell, and an interactive login shell whose
    // output is a file: nothing of the reminder, and the day not used up.
    TmuxSession t(user_terminal(home));
    t.start({"sh", "-c",
             "bash -c true; SSH_CLIENT='127.0.0.1 50000 22' bash -c 'echo ssh-$((1+1))';"
             "BASH_ENV=~/.bashrc bash -c true; echo 'echo piped-$((2+1))' | bash -l;"
             "bash -il >out.txt; echo done-$((40+2))"});
    ASSERT_TRUE(t.wait_for_text("piped-3")) << t.dump();
    t.send_text("exit\r");
    ASSERT_TRUE(t.wait_for_text("done-42")) << t.dump();
    EXPECT_EQ(t.wait_for_exit(), 0) << t.dump();
    std::string screen = t.dump();
    EXPECT_NE(screen.find("ssh-2"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("VELMOR"), std::string::npos) << screen;
    EXPECT_EQ(read_file(fs::path(t.dir()) / "out.txt"), "");
    EXPECT_EQ(fs::last_write_time(list), searched);
  }
  {
    // A terminal window: the event, once; the shell goes on after it.
    TmuxSession t(user_terminal(home));
    t.start({"/bin/bash", "-i"});
    ASSERT_TRUE(t.wait_for_text("Dentist at nine", 8000)) << t.dump();
    t.send_keys({"Escape"});
    bool went_on = false;
    for (int attempt = 0; attempt < 10 && !went_on; ++attempt) {
      t.send_text("echo shell-$((40+2))\r");
      went_on = t.wait_for_text("shell-42", 1000);
    }
    EXPECT_TRUE(went_on) << t.dump();
  }
  {
    // A second window the same day: the shell only.
    TmuxSession t(user_terminal(home));
    t.start({"/bin/bash", "-i"});
    bool went_on = false;
    for (int attempt = 0; attempt < 10 && !went_on; ++attempt) {
      t.send_text("echo second-$((40+2))\r");
      went_on = t.wait_for_text("second-42", 1000);
    }
    EXPECT_TRUE(went_on) << t.dump();
    EXPECT_EQ(t.dump().find("Important Event Reminder"), std::string::npos) << t.dump();
  }
}

// Without a terminal nothing can be asked: the reason on standard error,
// nothing on standard output, exit code 5.
TEST(InstallShells, InstallerWithoutATerminalWritesNothingToStandardOutput) {
  std::string home = fs::temp_directory_path() / "velmor-install-no-tty-XXXXXX";
  ASSERT_NE(::mkdtemp(home.data()), nullptr);
  int status = -1;
  std::string err = e2e::run_command(
      {"sh", "-c", "HOME=\"$1\" \"$2\" </dev/null 2>&1 >\"$1/out\"", "sh", home,
       kBuild + "/velmor-install"},
      &status);
  EXPECT_EQ(status, 5);
  EXPECT_EQ(read_file(home + "/out"), "");
  EXPECT_NE(err.find("no terminal"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(home + "/.local"));
  fs::remove_all(home);
}

}  // namespace
