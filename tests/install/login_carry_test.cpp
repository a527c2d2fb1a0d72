// The carry-over to the login shell: the generated script as sh reads it,
// and the one marked line in the user's start-up file.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "drive_fixture.h"
#include "install/login_carry.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Runs a shell command line of the test's own making; its output.
std::string shell_output(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  int raw = pclose(pipe);
  if (status) *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return out;
}

class LoginCarryTest : public DriveTest {
 protected:
  void SetUp() override {
    DriveTest::SetUp();
    home_ = dir_ + "/home of 'o";  // blanks and quotes must not matter
    fs::create_directories(home_);
  }
  // Sources the script twice under sh with a plain PATH, standard output a
  // pipe; prints PATH and NOCOLOR.
  std::string sourced_twice(const std::string& script) {
    std::string file = dir_ + "/login.sh";
    write_path(file, script);
    int status = -1;
    shell_output("sh -n " + install::shell_quoted(file), &status);
    EXPECT_EQ(status, 0) << script;
    std::string q = install::shell_quoted(file);
    return shell_output("env -u NOCOLOR PATH=/usr/bin:/bin sh -c '. \"$0\"; . \"$0\"; "
                        "printf \"%s|%s\" \"$PATH\" \"${NOCOLOR-unset}\"' " + q);
  }
  std::string home_;
};

TEST_F(LoginCarryTest, ScriptPutsTheDirectoryInFrontOnceAndExportsNocolorOnlyWhenAsked) {
  const std::string bin = home_ + "/.local/share/velmor/bin";
  const Lines mono = {"echo off\n", "PATH=C:\\BIN;C:\\DOS\n", "set NOCOLOR=x\n", "DATE\n",
                      "c:\\bin\\velmor -s\n", "cls\n"};
  const Lines colour = {"echo off\n", "PATH=C:\\BIN;\n", "SET  NOCOLOR=x\n", "c:\\bin\\velmor -o\n"};
  std::string script = install::login_script(mono, bin);
  EXPECT_EQ(sourced_twice(script), bin + ":/usr/bin:/bin|x");
  EXPECT_NE(script.find("velmor -s || :\n"), std::string::npos) << script;
  EXPECT_EQ(script.find("DATE"), std::string::npos) << script;
  script = install::login_script(colour, bin);
  EXPECT_EQ(sourced_twice(script), bin + ":/usr/bin:/bin|unset");
  EXPECT_NE(script.find("velmor -o || :\n"), std::string::npos) << script;
  // A start-up file under set -e goes on after it on a login without a
  // terminal (scp, su -c, bash -lc in a pipe).
  std::string file = dir_ + "/login.sh";
  write_path(file, script);
  EXPECT_EQ(shell_output("PATH=/usr/bin:/bin sh -c 'set -eu; . \"$0\"; echo went on' " + install::shell_quoted(file)),
            "went on\n");
}

TEST_F(LoginCarryTest, StartupFileOfEachShell) {
  EXPECT_EQ(install::login_startup_file("bash", home_), home_ + "/.profile");
  write_path(home_ + "/.bash_login", "");
  EXPECT_EQ(install::login_startup_file("bash", home_), home_ + "/.bash_login");
  write_path(home_ + "/.bash_profile", "");
  EXPECT_EQ(install::login_startup_file("bash", home_), home_ + "/.bash_profile");
  EXPECT_EQ(install::login_startup_file("zsh", home_), home_ + "/.zprofile");
  // zsh reads its files from ZDOTDIR; a relative one is no directory it
  // could be sure of.
  EXPECT_EQ(install::login_startup_file("zsh", home_, "/etc/zdot"), "/etc/zdot/.zprofile");
  EXPECT_EQ(install::login_startup_file("zsh", home_, "zdot"), home_ + "/.zprofile");
  EXPECT_EQ(install::login_startup_file("bash", home_, "/etc/zdot"), home_ + "/.bash_profile");
  EXPECT_EQ(install::login_startup_file("dash", home_), home_ + "/.profile");
  // Terminal windows start interactive shells that are no login shells.
  EXPECT_EQ(install::interactive_startup_file("bash", home_, "/etc/zdot"), home_ + "/.bashrc");
  EXPECT_EQ(install::interactive_startup_file("zsh", home_), home_ + "/.zshrc");
  EXPECT_EQ(install::interactive_startup_file("zsh", home_, "/etc/zdot"), "/etc/zdot/.zshrc");
  EXPECT_EQ(install::interactive_startup_file("dash", home_), "");
}

TEST_F(LoginCarryTest, SourcingLineAddedOnceAfterABackup) {
  const std::string profile = home_ + "/.profile";
  const std::string script = dir_ + "/velmor/BIN/velmor-login.sh";
  const std::string line = install::sourcing_line(script);
  const std::string bare = line.substr(0, line.size() - 1);
  struct Case {
    const char* name;
    bool exists;
    std::string before, after;
    bool backed_up;
  };
  const std::vector<Case> cases = {
      {"missing", false, "", line, false},
      {"existing", true, "export A=1\n# mine\n", "export A=1\n# mine\n" + line, true},
      {"without a last line end", true, "alias x=y", "alias x=y\n" + line, true},
      // Only the line itself runs the script: a comment or another command
      // ending in the mark does not.
      {"a comment ending in the mark", true, "# old " + std::string(install::kLoginMark) + "\n",
       "# old " + std::string(install::kLoginMark) + "\n" + line, true},
      {"the line commented out", true, "#" + line, "#" + line + line, true},
      // A line the shell would not run is no line installed.
      {"the line in a here-document", true, "cat >notes <<EOF\n" + line + "EOF\n",
       "cat >notes <<EOF\n" + line + "EOF\n" + line, true},
      {"the line among others", true, "a=1\n" + line + "b=2\n", "a=1\n" + line + "b=2\n", false},
      {"the line without a last line end", true, "a=1\n" + bare, "a=1\n" + bare, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(home_);
    fs::create_directories(home_);
    if (c.exists) write_path(profile, c.before);
    ASSERT_EQ(install::add_sourcing_line(profile, script), nullptr);
    EXPECT_EQ(read_path(profile), c.after);
    EXPECT_EQ(fs::exists(profile + ".velmor.001"), c.backed_up);
    if (c.backed_up) {
      EXPECT_EQ(read_path(profile + ".velmor.001"), c.before);
    }
    // A second install finds its line and touches nothing.
    ASSERT_EQ(install::add_sourcing_line(profile, script), nullptr);
    EXPECT_EQ(read_path(profile), c.after);
    EXPECT_FALSE(fs::exists(profile + ".velmor.002"));
  }
}

// The backup is no more readable than the file: a private start-up file
// often holds tokens.
TEST_F(LoginCarryTest, BackupKeepsTheStartupFilesPermissions) {
  const std::string profile = home_ + "/.profile";
  const std::string script = dir_ + "/velmor/BIN/velmor-login.sh";
  mode_t old_mask = umask(022);
  for (unsigned mode : {0600u, 0640u, 0644u, 0444u}) {
    SCOPED_TRACE(mode);
    fs::remove_all(home_);
    fs::create_directories(home_);
    write_path(profile, "export TOKEN=secret\n");
    ASSERT_EQ(chmod(profile.c_str(), mode), 0);
    ASSERT_EQ(install::add_sourcing_line(profile, script), nullptr);
    struct stat info{};
    ASSERT_EQ(stat((profile + ".velmor.001").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, mode);
    EXPECT_EQ(read_path(profile + ".velmor.001"), "export TOKEN=secret\n");
  }
  umask(old_mask);
}

// Whatever call fails or is cut off by a kill, the start-up file is the old
// one byte for byte or the old one with the whole line, and a backup
// stands under its name only complete.
TEST_F(LoginCarryTest, StartupFileIsWrittenWholeOrNotAtAll) {
  const std::string profile = home_ + "/.profile";
  const std::string backup = profile + ".velmor.001";
  const std::string script = dir_ + "/velmor/BIN/velmor-login.sh";
  const std::string old_text = "export A=1\n# mine\n";
  const std::string new_text = old_text + install::sourcing_line(script);
  for (bool crash : {false, true}) {
    bool reached_the_end = false;
    for (long n = 1; n < 60 && !reached_the_end; ++n) {
      SCOPED_TRACE((crash ? "killed at call " : "failed call ") + std::to_string(n));
      fs::remove_all(home_);
      fs::create_directories(home_);
      write_path(profile, old_text);
      bool done = false;
      if (crash) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
          platform::arm_failure(n, true);
          _exit(install::add_sourcing_line(profile, script) ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        reached_the_end = WEXITSTATUS(status) != 86;
        done = WEXITSTATUS(status) == 0;
      } else {
        platform::arm_failure(n);
        const char* message = install::add_sourcing_line(profile, script);
        reached_the_end = !platform::failure_fired();
        platform::arm_failure(0);
        done = message == nullptr;
        // The message is true: a failure says so and changed nothing.
        EXPECT_EQ(read_path(profile), done ? new_text : old_text);
        if (!done) {
          EXPECT_FALSE(fs::exists(backup));
        }
      }
      const std::string now = read_path(profile);
      EXPECT_TRUE(now == old_text || now == new_text) << now;
      if (done) {
        EXPECT_EQ(now, new_text);
      }
      if (fs::exists(backup)) {
        EXPECT_EQ(read_path(backup), old_text);
      }
      if (now == new_text) {
        EXPECT_TRUE(fs::exists(backup));
      }
      // The next run finishes the work and removes what the cut-off one
      // left: one backup, of the file it changed, and nothing else.
      ASSERT_EQ(install::add_sourcing_line(profile, script), nullptr);
      EXPECT_EQ(read_path(profile), new_text);
      EXPECT_EQ(read_path(backup), old_text);
      for (const auto& entry : fs::directory_iterator(home_))
        EXPECT_TRUE(entry.path() == profile || entry.path() == backup) << "left behind: " << entry.path();
    }
    EXPECT_TRUE(reached_the_end);
  }
}

// New files of a run that is gone are removed; those of a run still going,
// and files of the user's that merely look alike, stay.
TEST_F(LoginCarryTest, OnlyTheLeftoversOfRunsThatAreGoneAreRemoved) {
  const std::string profile = home_ + "/.profile";
  write_path(profile, "# mine\n");
  pid_t gone = fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) _exit(0);
  ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
  const std::string dead = std::to_string(gone), alive = std::to_string(getppid());
  const std::vector<std::string> removed = {".profile.velmor-new-" + dead + "-1",
                                            ".profile.velmor.001.velmor-new-" + dead + "-2"};
  const std::vector<std::string> kept = {".profile.velmor-new-" + alive + "-1", ".profile.velmor-new-notes",
                                         ".bashrc-velmor-new-" + dead + "-1"};
  for (const std::string& name : removed) write_path(home_ + "/" + name, "# part\n");
  for (const std::string& name : kept) write_path(home_ + "/" + name, "# part\n");
  ASSERT_EQ(install::add_sourcing_line(profile, dir_ + "/velmor-login.sh"), nullptr);
  for (const std::string& name : removed) EXPECT_FALSE(fs::exists(home_ + "/" + name)) << name;
  for (const std::string& name : kept) EXPECT_TRUE(fs::exists(home_ + "/" + name)) << name;
  EXPECT_EQ(read_path(profile + ".velmor.001"), "# mine\n");
}

// What a power cut leaves depends on the order: the new file synced before
// it gets its name; the backup, a second name of the old file, made only
// once the new file stands complete, and before it replaces the old one;
// the directory synced after each.
TEST_F(LoginCarryTest, NewFilesAreSyncedBeforeTheyTakeTheirNames) {
  const std::string profile = home_ + "/.profile";
  write_path(profile, "# mine\n");
  std::vector<std::string> log;
  platform::record_calls(&log);
  ASSERT_EQ(install::add_sourcing_line(profile, dir_ + "/velmor-login.sh"), nullptr);
  platform::record_calls(nullptr);
  std::vector<std::string> kinds;
  for (const std::string& line : log) {
    std::string kind = line.substr(0, line.find(' '));
    if (kind == "link" || kind == "rename") kind += line.substr(line.rfind('/'));
    kinds.push_back(kind);
  }
  const std::vector<std::string> expected = {
      "close",  // the read of the old file
      "create", "write", "sync", "close", "link/.profile.velmor.001", "sync_directory",
      "rename/.profile", "sync_directory"};
  EXPECT_EQ(kinds, expected) << ::testing::PrintToString(log);
}

// A disk with room for the backup and not for the new file: the old code
// appended a part of the line, an open quote that broke every later login.
TEST_F(LoginCarryTest, FullDiskLeavesTheStartupFileAsItWas) {
  const std::string profile = home_ + "/.profile";
  const std::string script = dir_ + "/velmor/BIN/velmor-login.sh";
  const std::string old_text(200, '#');
  write_path(profile, old_text + "\n");
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{230, 230};  // the backup fits, the file with its line not
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
    _exit(install::add_sourcing_line(profile, script) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "no message";
  EXPECT_EQ(read_path(profile), old_text + "\n");
  EXPECT_FALSE(fs::exists(profile + ".velmor.001"));
  for (const auto& entry : fs::directory_iterator(home_))
    EXPECT_TRUE(entry.path() == profile) << "left behind: " << entry.path();
}

// The new file keeps the old one's owner, group and mode.
TEST_F(LoginCarryTest, ReplacedFileKeepsOwnerAndMode) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  const std::string profile = home_ + "/.profile";
  write_path(profile, "# theirs\n");
  ASSERT_EQ(chown(profile.c_str(), 65534, 65534), 0);
  ASSERT_EQ(chmod(profile.c_str(), 0640), 0);
  ASSERT_EQ(install::add_sourcing_line(profile, dir_ + "/velmor-login.sh"), nullptr);
  struct stat info{};
  ASSERT_EQ(stat(profile.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 65534u);
  EXPECT_EQ(info.st_gid, 65534u);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_NE(read_path(profile).find("velmor-login.sh"), std::string::npos);
}

// A link is followed only to a regular file of the user's own, for root
// only inside the home directory (root owns the system's files too).
// Otherwise the refusal comes before any backup, and nothing changes.
TEST_F(LoginCarryTest, LinksAreFollowedOnlyToTheUsersOwnFile) {
  char base[] = "/tmp/velmor-links-XXXXXX";
  ASSERT_NE(mkdtemp(base), nullptr);
  ASSERT_EQ(chmod(base, 0755), 0);
  const std::string home = std::string(base) + "/home";
  const std::string outside = std::string(base) + "/elsewhere";
  const std::string profile = home + "/.profile";
  const bool root = geteuid() == 0;
  struct Case {
    const char* name;
    std::string target;   // where the link points
    bool make = true;     // the target is a file made here
    bool theirs = false;  // ... owned by someone else (root's, as nobody runs)
    bool as_nobody = false;
    bool followed;
  };
  const std::vector<Case> cases = {
      {"a dotfile repository in the home", home + "/dotfiles/profile", true, false, false, true},
      {"a link to a link in the home", home + "/dotfiles/link", true, false, false, true},
      {"a file of another user", outside + "/profile", true, true, true, false},
      {"the user's own file outside the home", outside + "/mine", true, false, true, true},
      {"a system file, as root", outside + "/passwd", true, false, false, !root},
      {"a directory", home + "/dotfiles", false, false, false, false},
      {"nothing", home + "/dotfiles/missing", false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.as_nobody && !root) continue;
    fs::remove_all(home);
    fs::remove_all(outside);
    fs::create_directories(home + "/dotfiles");
    fs::create_directories(outside);
    std::string real = c.target;
    if (c.target == home + "/dotfiles/link") {
      real = home + "/dotfiles/profile";
      fs::create_symlink("profile", c.target);
    }
    if (c.make) write_path(real, "# mine\n");
    fs::create_symlink(c.target, profile);
    if (c.as_nobody) {
      for (const std::string& path : {home, home + "/dotfiles", real, outside})
        ASSERT_EQ(lchown(path.c_str(), c.theirs && path == real ? 0 : 65534, 65534), 0);
      ASSERT_EQ(chmod(outside.c_str(), 0777), 0);
      ASSERT_EQ(chmod(real.c_str(), 0666), 0);  // writable: only the owner may stop it
    }
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (c.as_nobody && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
      setenv("HOME", home.c_str(), 1);
      const char* message = install::add_sourcing_line(profile, home + "/velmor-login.sh");
      _exit(message ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.followed ? 0 : 1);
    EXPECT_TRUE(fs::is_symlink(profile));
    EXPECT_EQ(fs::read_symlink(profile), c.target);
    if (c.make) {
      EXPECT_EQ(read_path(real) != "# mine\n", c.followed) << read_path(real);
    }
    EXPECT_EQ(fs::exists(profile + ".velmor.001"), c.followed && c.make);
  }
  fs::remove_all(base);
}

// A start-up file the user may not write: the message, the file as it
// was, and no backup left behind. Root may write any file, so the check
// runs as an ordinary user then.
TEST_F(LoginCarryTest, ReadOnlyStartupFileIsRefusedBeforeTheBackup) {
  char base[] = "/tmp/velmor-readonly-XXXXXX";
  ASSERT_NE(mkdtemp(base), nullptr);
  ASSERT_EQ(chmod(base, 0711), 0);
  const std::string home = std::string(base) + "/home";
  const std::string profile = home + "/.profile";
  fs::create_directories(home);
  write_path(profile, "# mine\n");
  ASSERT_EQ(chmod(profile.c_str(), 0444), 0);
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(home.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chown(profile.c_str(), 65534, 65534), 0);
  }
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (root && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    _exit(install::add_sourcing_line(profile, home + "/velmor-login.sh") ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "no message";
  EXPECT_EQ(read_path(profile), "# mine\n");
  EXPECT_FALSE(fs::exists(profile + ".velmor.001"));
  fs::remove_all(base);
}

// Both start-up files are checked before either changes: a refused
// terminal file leaves the login file as it was, and no backup of either.
// The cases of another user's files run as nobody, root's files theirs.
TEST_F(LoginCarryTest, ARefusedTerminalFileLeavesTheLoginFileAsItWas) {
  char base[] = "/tmp/velmor-both-XXXXXX";
  ASSERT_NE(mkdtemp(base), nullptr);
  ASSERT_EQ(chmod(base, 0755), 0);
  const std::string home = std::string(base) + "/home";
  const std::string outside = std::string(base) + "/elsewhere";
  const std::string profile = home + "/.profile", bashrc = home + "/.bashrc";
  const bool root = geteuid() == 0;
  enum Kind { kForeignLink, kLinkToNothing, kDirectory, kReadOnly };
  struct Case {
    const char* name;
    Kind kind;
    bool as_nobody;
    const char* says;
  };
  const std::vector<Case> cases = {
      {"a link to another user's file", kForeignLink, true, "not to a file of your own"},
      {"a link to a system file, as root", kForeignLink, false, "not to a file of your own"},
      {"a link to nothing", kLinkToNothing, false, "not to a file of your own"},
      {"a directory", kDirectory, false, "is not a regular file"},
      {"a file the user may not write", kReadOnly, true, "Can't add the login line to"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only root can hand files to another user or stand for the system.
    if ((c.as_nobody || c.kind == kForeignLink) && !root) continue;
    fs::remove_all(home);
    fs::remove_all(outside);
    fs::create_directories(home);
    fs::create_directories(outside);
    write_path(profile, "# mine\n");
    switch (c.kind) {
      case kForeignLink:
        write_path(outside + "/bashrc", "# theirs\n");
        fs::create_symlink(outside + "/bashrc", bashrc);
        break;
      case kLinkToNothing: fs::create_symlink(home + "/dotfiles/bashrc", bashrc); break;
      case kDirectory: fs::create_directories(bashrc); break;
      case kReadOnly:
        write_path(bashrc, "# theirs\n");
        ASSERT_EQ(chmod(bashrc.c_str(), 0444), 0);
        break;
    }
    if (c.as_nobody) {
      for (const std::string& path : {home, profile})
        ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
      if (c.kind == kReadOnly) {
        ASSERT_EQ(chown(bashrc.c_str(), 65534, 65534), 0);
      } else {
        ASSERT_EQ(chmod((outside + "/bashrc").c_str(), 0666), 0);  // only the owner may stop it
      }
    }
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (c.as_nobody && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
      setenv("HOME", home.c_str(), 1);
      const char* message = install::add_sourcing_lines({profile, bashrc}, home + "/velmor-login.sh");
      if (message) (void)!::write(pipe_ends[1], message, std::strlen(message));
      _exit(message ? 1 : 0);
    }
    close(pipe_ends[1]);
    std::string message;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;) message.append(buffer, n);
    close(pipe_ends[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(message.find(bashrc), std::string::npos) << message;
    EXPECT_NE(message.find(c.says), std::string::npos) << message;
    EXPECT_EQ(read_path(profile), "# mine\n");
    if (c.kind == kForeignLink || c.kind == kReadOnly) {
      EXPECT_EQ(read_path(bashrc), "# theirs\n");
    }
    EXPECT_FALSE(fs::exists(profile + ".velmor.001"));
    EXPECT_FALSE(fs::exists(bashrc + ".velmor.001"));
  }
  fs::remove_all(base);
}

TEST_F(LoginCarryTest, CarryOverReadsTheNewStartupFile) {
  write("AUTOEXEC.BAT", "echo off\r\nPATH=C:\\BIN;\r\nset NOCOLOR=x\r\nc:\\bin\\velmor -o\r\n");
  std::string old_home = std::getenv("HOME") ? std::getenv("HOME") : "";
  setenv("HOME", home_.c_str(), 1);
  setenv("SHELL", "/bin/sh", 1);
  ASSERT_EQ(install::carry_over_to_login(), nullptr);
  ASSERT_EQ(install::carry_over_to_login(), nullptr);
  std::string script = read("BIN/velmor-login.sh");
  EXPECT_NE(script.find("export NOCOLOR=x"), std::string::npos) << script;
  const std::string line = install::sourcing_line(host("BIN/velmor-login.sh"));
  EXPECT_EQ(read_path(home_ + "/.profile"), line);
  EXPECT_FALSE(fs::exists(home_ + "/.bashrc"));  // sh has no file of its own for terminals
  // bash and zsh get the line also where their interactive shells read it,
  // zsh with its files kept elsewhere where it reads them.
  setenv("SHELL", "/bin/bash", 1);
  ASSERT_EQ(install::carry_over_to_login(), nullptr);
  ASSERT_EQ(install::carry_over_to_login(), nullptr);
  EXPECT_EQ(read_path(home_ + "/.profile"), line);
  EXPECT_EQ(read_path(home_ + "/.bashrc"), line);
  const std::string zdot = home_ + "/.config/zsh";
  fs::create_directories(zdot);
  setenv("SHELL", "/usr/bin/zsh", 1);
  setenv("ZDOTDIR", zdot.c_str(), 1);
  ASSERT_EQ(install::carry_over_to_login(), nullptr);
  unsetenv("ZDOTDIR");
  EXPECT_EQ(read_path(zdot + "/.zprofile"), line);
  EXPECT_EQ(read_path(zdot + "/.zshrc"), line);
  EXPECT_FALSE(fs::exists(home_ + "/.zprofile"));
  EXPECT_FALSE(fs::exists(home_ + "/.zshrc"));
  setenv("HOME", old_home.c_str(), 1);
}

}  // namespace
