// When the login script starts the reminder: shells on a pseudo-terminal,
// interactive or not, with input or output elsewhere, sourcing it twice,
// in one login session or another. A stand-in velmor on PATH notes each
// start.
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "drive_fixture.h"
#include "install/login_carry.h"

namespace {

namespace fs = std::filesystem;

class LoginScriptTest : public DriveTest {
 protected:
  void SetUp() override {
    DriveTest::SetUp();
    bin_ = dir_ + "/bin of 'o";  // blanks and quotes must not matter
    runtime_ = dir_ + "/run";
    fs::create_directories(bin_);
    fs::create_directories(runtime_);
    write_path(bin_ + "/velmor", "#!/bin/sh\necho \"$*\" >>\"$VELMOR_LOG\"\nexit 1\n");
    fs::permissions(bin_ + "/velmor", fs::perms::owner_all);
  }

  void write_script(const char* reminder) {
    script_ = dir_ + "/velmor-login.sh";
    write_path(script_, install::login_script({"PATH=C:\\BIN;\n", reminder}, bin_));
  }

  // Runs sh -c command with both standard streams on a new pseudo-terminal
  // and env added; what the stand-in noted, one line per start.
  std::string starts(const std::string& command, const std::vector<std::string>& env = {}) {
    const std::string log = dir_ + "/velmor.log";
    fs::remove(log);
    int master = -1;
    pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
    if (child < 0) return "forkpty failed";
    if (child == 0) {
      std::vector<std::string> words = {"env", "-i", "HOME=" + dir_, "PATH=/usr/bin:/bin",
                                        "VELMOR_LOG=" + log, "S=" + script_};
      words.insert(words.end(), env.begin(), env.end());
      words.insert(words.end(), {"sh", "-c", command});
      std::vector<char*> argv;
      for (std::string& word : words) argv.push_back(word.data());
      argv.push_back(nullptr);
      execv("/usr/bin/env", argv.data());
      _exit(127);
    }
    char buffer[4096];
    while (::read(master, buffer, sizeof buffer) > 0) {
    }
    close(master);
    int status = 0;
    waitpid(child, &status, 0);
    return read_path(log);
  }

  std::string bin_, runtime_, script_;
};

TEST_F(LoginScriptTest, OnlyAnInteractiveShellOnTerminalsStartsTheReminderOnce) {
  write_script("c:\\bin\\velmor -o\n");
  struct Case {
    const char* name;
    std::string command;
    const char* started;
  };
  const std::vector<Case> cases = {
      {"interactive bash", "bash -ic '. \"$S\"'", "-o\n"},
      {"interactive sh", "sh -ic '. \"$S\"'", "-o\n"},
      {"a login shell that reads both start-up files", "bash -ic '. \"$S\"; . \"$S\"'", "-o\n"},
      {"strict start-up files", "bash -euic '. \"$S\"; echo went on >>\"$VELMOR_LOG\"'", "-o\nwent on\n"},
      {"each new shell (the reminder keeps to once a day)", "bash -ic '. \"$S\"'; bash -ic '. \"$S\"'",
       "-o\n-o\n"},
      {"not interactive (ssh host cmd, scp, rsync)", "bash -c '. \"$S\"'", ""},
      {"input not a terminal (echo cmd | bash -l)", "bash -ic '. \"$S\" </dev/null'", ""},
      {"output not a terminal", "bash -ic '. \"$S\" >/dev/null'", ""},
      {"interactive without terminals", "sh -ic '. \"$S\"' </dev/null >/dev/null 2>&1", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(starts(c.command), c.started);
  }
}

// -s means every login: once per login session, whose stamp the runtime
// folder keeps; without a session, once per shell and its children.
TEST_F(LoginScriptTest, EveryLoginMeansOncePerSession) {
  write_script("c:\\bin\\velmor -s\n");
  const std::string twice = "bash -ic '. \"$S\"'; bash -ic '. \"$S\"'";
  const std::string runtime = "XDG_RUNTIME_DIR=" + runtime_;
  EXPECT_EQ(starts(twice, {"XDG_SESSION_ID=7", runtime}), "-s\n");
  EXPECT_TRUE(fs::exists(runtime_ + "/velmor-reminded-7"));
  EXPECT_EQ(starts(twice, {"XDG_SESSION_ID=7", runtime}), "");  // the session had it already
  EXPECT_EQ(starts(twice, {"XDG_SESSION_ID=8", runtime}), "-s\n");
  // An odd session name makes no path of its own.
  EXPECT_EQ(starts("bash -ic '. \"$S\"'", {"XDG_SESSION_ID=../x", runtime}), "-s\n");
  EXPECT_FALSE(fs::exists(dir_ + "/x"));
  EXPECT_EQ(starts(twice), "-s\n-s\n");
  EXPECT_EQ(starts("bash -ic '. \"$S\"; bash -ic \". \\\"\\$S\\\"\"'"), "-s\n");
  EXPECT_EQ(starts("bash -c '. \"$S\"'", {"XDG_SESSION_ID=9", runtime}), "");
}

}  // namespace
