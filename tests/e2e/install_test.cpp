// velmor-install in a real terminal on a temporary HOME (drive C: is
// HOME/.local/share/velmor): a full install from the build folder, the
// refusals, missing sources, a re-copy refused, the monochrome answer, and
// the reminder at the next login.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/files/dos_files.h"
#include "platform/files/file_test_controls.h"
#include "store/data_file.h"
#include "store/event_list.h"
#include "tests/e2e/tmux_harness.h"
#include "tests/support/day_oracle.h"
#include "tests/support/event_builder.h"
#include "tests/support/eventually.h"

using namespace calendar;
using namespace store;

namespace {

namespace fs = std::filesystem;
using e2e::TmuxSession;

const std::string kBuild = VELMOR_BUILD_DIR;
const std::string kOldAutoexec = "@ECHO OFF\r\nPROMPT $P$G\r\nPATH C:\\DOS;C:\\UTIL\r\nWIN\r\n";

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

unsigned mode_of(const fs::path& path) {
  struct stat info{};
  return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
}

// Every file under a directory with its content, and every directory.
std::map<std::string, std::string> files_under(const fs::path& root) {
  std::map<std::string, std::string> out;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) out[fs::relative(entry.path(), root)] = read_file(entry.path());
    else if (entry.is_directory()) out[fs::relative(entry.path(), root)] = "<directory>";
  }
  return out;
}

class InstallE2E : public ::testing::Test {
 protected:
  static TmuxSession::Options options() {
    TmuxSession::Options o;
    o.env = {{"SHELL", "/bin/bash"}};
    return o;
  }
  fs::path drive(const TmuxSession& t) const { return fs::path(t.home()) / ".local/share/velmor"; }

  void start(TmuxSession& t, const std::string& program = kBuild + "/velmor-install") {
    t.start({program});
  }

  // The first question waits with the backup name shown.
  void at_first_question(TmuxSession& t) {
    ASSERT_TRUE(t.wait_for_text("file will be saved as C:\\AUTOEXEC.001")) << t.dump();
  }

  // Every text on the framed screen stands inside the frame: both of its
  // side lines are whole on rows 2 to 24.
  static void expect_frame_whole(TmuxSession& t) {
    auto starts = [](const std::string& row, std::initializer_list<const char*> glyphs) {
      for (const char* g : glyphs)
        if (row.rfind(g, 0) == 0) return true;
      return false;
    };
    auto ends = [](const std::string& row, std::initializer_list<const char*> glyphs) {
      for (const char* g : glyphs)
        if (row.size() >= std::strlen(g) && row.compare(row.size() - std::strlen(g), std::string::npos, g) == 0)
          return true;
      return false;
    };
    EXPECT_TRUE(t.wait_for_screen(
        [&](const std::vector<std::string>& rows) {
          for (std::size_t r = 1; r + 1 < rows.size(); ++r)
            if (!starts(rows[r], {"║", "╠", "╟"}) || !ends(rows[r], {"║", "╣", "╢"})) return false;
          return true;
        },
        0))
        << t.dump();
  }

  // Y or N to the three questions, then the copies and the start-up file.
  void answer(TmuxSession& t, const std::string& keys) {
    at_first_question(t);
    expect_frame_whole(t);
    t.send_text(keys.substr(0, 1));
    ASSERT_TRUE(t.wait_for_text("Do you have a color monitor?")) << t.dump();
    expect_frame_whole(t);
    t.send_text(keys.substr(1, 1));
    ASSERT_TRUE(t.wait_for_text("Do you want to be notified only once per day?")) << t.dump();
    expect_frame_whole(t);
    t.send_text(keys.substr(2, 1));
  }

  // After "Press any to continue...": the help of the reminder, the fill,
  // and the final text.
  void through_the_reminder(TmuxSession& t) {
    ASSERT_TRUE(t.wait_for_text("Press any to continue...")) << t.dump();
    expect_frame_whole(t);
    t.send_text(" ");
    ASSERT_TRUE(t.wait_for_text("Syntax:")) << t.dump();
    t.send_text(" ");
    past_the_fill(t);
  }

  // The fill opens the reminder's main menu: quit it, and the final text
  // follows.
  void past_the_fill(TmuxSession& t) {
    auto shows = [](const std::vector<std::string>& rows, const char* text) {
      for (const std::string& row : rows)
        if (row.find(text) != std::string::npos) return true;
      return false;
    };
    ASSERT_TRUE(t.wait_for_screen([&](const std::vector<std::string>& rows) {
      return shows(rows, "VELMOR is installed") || shows(rows, "2.  Add New Event.");
    })) << t.dump();
    if (!t.wait_for_text("VELMOR is installed", 0)) t.send_text("q");
    ASSERT_TRUE(t.wait_for_text("VELMOR is installed")) << t.dump();
    // The terminal taken back from the reminder has bracketed paste again.
    EXPECT_TRUE(t.wait_for_paste_mode(true));
  }

  void restart_refused(TmuxSession& t) {
    ASSERT_TRUE(t.wait_for_text("You must re-boot for the new PATH and/or COLOR changes to take effect."))
        << t.dump();
    t.send_keys({"Escape"});
    EXPECT_EQ(t.wait_for_exit(), 0) << t.dump();
    EXPECT_EQ(t.terminal_flags(), "0 1 0");
    EXPECT_TRUE(t.wait_for_paste_mode(false));
  }

  // The events of the data file on a session's drive.
  int events_in(const TmuxSession& t) {
    setenv("XDG_DATA_HOME", (t.home() + "/.local/share").c_str(), 1);
    platform::reset_drives();
    build_paths("C:\\velmor");
    event_list.create_head();
    EXPECT_EQ(load_events().reason(), "");
    int count = event_list.event_count;
    return count;
  }
};

TEST_F(InstallE2E, FullInstallFromTheBuildFolder) {
  TmuxSession t(options());
  write_file(fs::path(t.home()) / ".local/share/velmor/AUTOEXEC.BAT", kOldAutoexec);
  start(t);
  at_first_question(t);
  EXPECT_NE(t.row(3).find("VELMOR INSTALLATION UTILITY"), std::string::npos) << t.dump();
  EXPECT_EQ(t.glyph_at(26, 3), "V");
  EXPECT_EQ(t.dos_attr_at(26, 3), 0x0E);  // the title in yellow
  EXPECT_EQ(t.dos_attr_at(7, 9), 0x03);   // the question in cyan
  EXPECT_EQ(t.dos_attr_at(1, 1), 0x02);   // the frame in green
  EXPECT_NE(t.row(12).find("Your computer clock shows the date to be"), std::string::npos);
  answer(t, "yyy");
  ASSERT_TRUE(t.wait_for_text("Press any to continue...")) << t.dump();
  EXPECT_NE(t.row(9).find("Copying       velmor.....             File Copied"), std::string::npos)
      << t.dump();
  EXPECT_NE(t.row(11).find("Copying   VELMOR.DOC....."), std::string::npos);
  EXPECT_NE(t.row(13).find("Copying    QUICK.DOC....."), std::string::npos);
  EXPECT_NE(t.row(17).find("Modifying AUTOEXEC.BAT...."), std::string::npos);
  EXPECT_NE(t.row(19).find("PATH=C:\\BIN;C:\\DOS;C:\\UTIL"), std::string::npos);
  EXPECT_NE(t.row(20).find("c:\\bin\\velmor -o"), std::string::npos);
  through_the_reminder(t);
  EXPECT_TRUE(t.wait_for_text("A backup copy of your AUTOEXEC.BAT file has been saved as C:\\AUTOEXEC.001."));
  EXPECT_TRUE(t.wait_for_text("You can now execute VELMOR by entering 'velmor' at any DOS prompt."));
  restart_refused(t);

  const fs::path c = drive(t);
  EXPECT_EQ(read_file(c / "bin/velmor"), read_file(kBuild + "/velmor"));
  EXPECT_EQ(read_file(c / "bin/VELMOR.DOC"), read_file(kBuild + "/VELMOR.DOC"));
  EXPECT_EQ(read_file(c / "bin/QUICK.DOC"), read_file(kBuild + "/QUICK.DOC"));
  EXPECT_EQ(mode_of(c / "bin/velmor"), 0755u);
  EXPECT_EQ(mode_of(c / "bin/QUICK.DOC"), 0644u);
  EXPECT_EQ(read_file(c / "AUTOEXEC.BAT"),
            "echo off\r\nPATH=C:\\BIN;C:\\DOS;C:\\UTIL\r\nPROMPT $P$G\r\nc:\\bin\\velmor -o\r\nWIN\r\n");
  EXPECT_EQ(read_file(c / "AUTOEXEC.001"), kOldAutoexec);
  EXPECT_FALSE(fs::exists(c / "TEMPFILE.001"));
  EXPECT_EQ(events_in(t), 22);  // the holidays
  EXPECT_NE(read_file(fs::path(t.home()) / ".profile").find("velmor-login.sh"), std::string::npos);
  // No desktop session: no question about notifications, and no entry.
  EXPECT_FALSE(fs::exists(fs::path(t.home()) / ".config")) << t.dump();
}

// In a desktop session a fourth question asks for the notifications at
// login: yes writes the desktop's autostart entry (under XDG_CONFIG_HOME
// when that is set), no writes nothing.
TEST_F(InstallE2E, ADesktopSessionIsAskedForNotificationsAtLogin) {
  struct Case {
    const char* name;
    const char* key;  // a tmux key name
    bool config_home;
    bool written;
  };
  const std::vector<Case> cases = {
      {"Enter", "Enter", false, true},
      {"Y with XDG_CONFIG_HOME", "y", true, true},
      {"N", "n", false, false},
  };
  const std::string entry =
      "[Desktop Entry]\nType=Application\nName=VELMOR reminders\n"
      "Comment=Shows the events due today as desktop notifications\nExec=velmor-cal notify\n"
      "X-GNOME-Autostart-enabled=true\nNoDisplay=true\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TmuxSession::Options o = options();
    o.env.push_back({"XDG_CURRENT_DESKTOP", "KDE"});
    char folder[] = "/tmp/velmor-config-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const fs::path config = fs::path(folder) / "config";
    if (c.config_home) o.env.push_back({"XDG_CONFIG_HOME", config.string()});
    TmuxSession t(o);
    write_file(drive(t) / "AUTOEXEC.BAT", kOldAutoexec);
    start(t);
    answer(t, "yyy");
    ASSERT_TRUE(t.wait_for_text("Do you want desktop notifications? [Y,n,q]")) << t.dump();
    EXPECT_NE(t.row(9).find("VELMOR can also show the events due today as desktop notifications"),
              std::string::npos)
        << t.dump();
    EXPECT_EQ(t.dos_attr_at(7, 9), 0x0E);   // yellow
    EXPECT_EQ(t.dos_attr_at(7, 12), 0x03);  // the question in cyan
    expect_frame_whole(t);
    t.send_keys({c.key});
    through_the_reminder(t);
    EXPECT_EQ(t.wait_for_text("The events due today show as desktop notifications from your next login.",
                              c.written ? e2e::kWaitMs : 0),
              c.written)
        << t.dump();
    restart_refused(t);
    const fs::path file = (c.config_home ? config : fs::path(t.home()) / ".config") / "autostart/velmor-notify.desktop";
    EXPECT_EQ(fs::exists(file), c.written) << file;
    if (c.written) {
      EXPECT_EQ(read_file(file), entry);
      EXPECT_EQ(mode_of(file), 0644u);
    }
    if (c.config_home) {
      EXPECT_FALSE(fs::exists(fs::path(t.home()) / ".config"));
    }
    fs::remove_all(folder);
  }
}

// Declining any question ends with 1 and nothing changed on the disk.
TEST_F(InstallE2E, DecliningAQuestionChangesNothing) {
  struct Case {
    const char* name;
    bool with_file;
    const char* answers;  // Y to the questions before
    const char* key;      // the refusal, a tmux key name
    std::vector<std::string> no_answer = {};  // keys before it that must not answer
    bool desktop = false;  // a desktop session: one question more
  };
  const std::vector<Case> cases = {
      {"N at the first question", true, "", "n"},
      {"N at the first question, no start-up file", false, "", "N"},
      {"Esc at the colour question", true, "y", "Escape"},
      {"Q at the once-per-day question", true, "yy", "q"},
      // Stop and suspend keys arrive as keys: taken as yes they would let
      // the run change the disk.
      {"Ctrl-C, Ctrl-\\ and Ctrl-Z before N at the first question", true, "", "n", {"C-c", "C-\\", "C-z"}},
      {"Ctrl-C before Q at the once-per-day question", true, "yy", "q", {"C-c"}},
      {"Esc at the desktop question", true, "yyy", "Escape", {}, true},
  };
  const char* questions[] = {"Do you have a color monitor?", "Do you want to be notified only once per day?",
                             "Do you want desktop notifications? [Y,n,q]"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TmuxSession::Options o = options();
    if (c.desktop) o.env.push_back({"XDG_CURRENT_DESKTOP", "GNOME"});
    TmuxSession t(o);
    if (c.with_file) write_file(drive(t) / "AUTOEXEC.BAT", kOldAutoexec);
    write_file(fs::path(t.home()) / ".profile", "# mine\n");
    auto before = files_under(t.home());
    start(t);
    at_first_question(t);
    EXPECT_NE(t.row(9).find(c.with_file ? "Your AUTOEXEC.BAT will be modified, do you want to continue?  [Y,n]"
                                        : "Can't find C:\\AUTOEXEC.BAT, create it?  [Y,n]"),
              std::string::npos)
        << t.dump();
    for (int i = 0; c.answers[i]; ++i) {
      t.send_text(std::string(1, c.answers[i]));
      ASSERT_TRUE(t.wait_for_text(questions[i])) << t.dump();
    }
    for (const std::string& key : c.no_answer) t.send_keys({key});
    t.send_keys({c.key});
    EXPECT_EQ(t.wait_for_exit(), 1) << t.dump();
    EXPECT_EQ(t.terminal_flags(), "0 1 0");
    EXPECT_EQ(files_under(t.home()), before);
  }
}

TEST_F(InstallE2E, SigtermAtAQuestionGivesTheTerminalBack) {
  TmuxSession t(options());
  write_file(drive(t) / "AUTOEXEC.BAT", kOldAutoexec);
  auto before = files_under(t.home());
  start(t);
  at_first_question(t);
  t.signal(SIGTERM);
  EXPECT_EQ(t.wait_for_exit(), 128 + SIGTERM) << t.dump();
  EXPECT_EQ(t.terminal_flags(), "0 1 0");
  EXPECT_EQ(t.stty_after(), t.stty_before());
  EXPECT_EQ(files_under(t.home()), before);
}

// Esc at the enlarge notice of a terminal made too small ends the run as
// the installer's own ends do: declined while nothing has changed, an
// unfinished install once the copies have begun (whatever was done stays
// whole), success once the install is complete.
TEST_F(InstallE2E, EscAtTheEnlargeNoticeEndsTheRunByItsStage) {
  enum Stage { kFirstQuestion, kColourQuestion, kRecopyQuestion, kPressAnyKey, kRestartQuestion };
  struct Case {
    const char* name;
    Stage stage;
    int code;
  };
  const std::vector<Case> cases = {
      {"at the first question", kFirstQuestion, 1},
      {"at the colour question", kColourQuestion, 1},
      {"at a re-copy question after a copy", kRecopyQuestion, 5},
      {"at \"Press any to continue...\"", kPressAnyKey, 5},
      {"at the restart question", kRestartQuestion, 0},
  };
  const std::string unfinished = "ERROR:  Installation not finished, run it again in an 80x24 terminal.";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TmuxSession t(options());
    const fs::path drive_c = drive(t);
    write_file(drive_c / "AUTOEXEC.BAT", kOldAutoexec);
    write_file(fs::path(t.home()) / ".profile", "# mine\n");
    if (c.stage == kRecopyQuestion) {
      write_file(drive_c / "bin/velmor", "old");
      write_file(drive_c / "bin/VELMOR.DOC", "old doc");
      write_file(drive_c / "bin/QUICK.DOC", "old quick");
    }
    auto before = files_under(t.home());
    start(t);
    at_first_question(t);
    if (c.stage == kColourQuestion) {
      t.send_text("y");
      ASSERT_TRUE(t.wait_for_text("Do you have a color monitor?")) << t.dump();
    }
    if (c.stage >= kRecopyQuestion) answer(t, "yyy");
    if (c.stage == kRecopyQuestion) {
      ASSERT_TRUE(t.wait_for_text("velmor already exists on your hard-disk, re-copy?")) << t.dump();
      t.send_text("n");
      ASSERT_TRUE(t.wait_for_text("VELMOR.DOC already exists on your hard-disk, re-copy?")) << t.dump();
      t.send_text("y");
      ASSERT_TRUE(t.wait_for_text("QUICK.DOC already exists on your hard-disk, re-copy?")) << t.dump();
    }
    if (c.stage == kPressAnyKey) {
      ASSERT_TRUE(t.wait_for_text("Press any to continue...")) << t.dump();
    }
    if (c.stage == kRestartQuestion) {
      through_the_reminder(t);
      ASSERT_TRUE(t.wait_for_text("You must re-boot")) << t.dump();
    }
    t.tmux({"resize-window", "-x", "80", "-y", "23"});
    ASSERT_TRUE(t.wait_for_row(2, "Esc: leave")) << t.dump();
    t.send_keys({"Escape"});
    EXPECT_EQ(t.wait_for_exit(), c.code) << t.dump();
    EXPECT_EQ(t.terminal_flags(), "0 1 0");
    EXPECT_EQ(t.stty_after(), t.stty_before());
    EXPECT_FALSE(fs::exists(drive_c / "TEMPFILE.001"));
    if (c.code == 1) {
      EXPECT_EQ(files_under(t.home()), before);
    }
    if (c.code == 5) {
      EXPECT_TRUE(t.wait_for_text(unfinished)) << t.dump();
    }
    if (c.stage == kRecopyQuestion) {
      // The document copied before stays whole; nothing after it was done.
      EXPECT_EQ(read_file(drive_c / "bin/velmor"), "old");
      EXPECT_EQ(read_file(drive_c / "bin/VELMOR.DOC"), read_file(kBuild + "/VELMOR.DOC"));
      EXPECT_EQ(read_file(drive_c / "bin/QUICK.DOC"), "old quick");
      EXPECT_EQ(read_file(drive_c / "AUTOEXEC.BAT"), kOldAutoexec);
      EXPECT_EQ(read_file(fs::path(t.home()) / ".profile"), "# mine\n");
    }
    if (c.stage == kPressAnyKey) {
      // Everything up to the prompt is in place; the holidays were never filled.
      EXPECT_NE(read_file(drive_c / "AUTOEXEC.BAT").find("c:\\bin\\velmor -o\r\n"), std::string::npos);
      EXPECT_NE(read_file(fs::path(t.home()) / ".profile").find("velmor-login.sh"), std::string::npos);
      EXPECT_FALSE(fs::exists(drive_c / "bin/velmor.dat"));
    }
    if (c.stage == kRestartQuestion) {
      EXPECT_EQ(events_in(t), 22);
    }
  }
}

TEST_F(InstallE2E, TwoMissingSourceFiles) {
  TmuxSession t(options());
  fs::path folder = fs::path(t.dir()) / "source";
  fs::create_directories(folder);
  fs::copy_file(kBuild + "/velmor-install", folder / "velmor-install");
  fs::copy_file(kBuild + "/velmor", folder / "velmor");
  fs::permissions(folder / "velmor-install", fs::perms::owner_all);
  start(t, (folder / "velmor-install").string());
  ASSERT_TRUE(t.wait_for_text("The VELMOR INSTALL program has failed for the reason(s) shown above."))
      << t.dump();
  EXPECT_EQ(t.wait_for_exit(), 5) << t.dump();
  std::string screen = t.dump();
  EXPECT_NE(screen.find(" 1.  Missing VELMOR.DOC file"), std::string::npos) << screen;
  EXPECT_NE(screen.find(" 2.  Missing QUICK.DOC file"), std::string::npos) << screen;
  EXPECT_EQ(screen.find(" 3."), std::string::npos) << screen;
  EXPECT_FALSE(fs::exists(fs::path(t.home()) / ".local"));  // not even drive C: was made
}

TEST_F(InstallE2E, AnyArgumentShowsTheBannerOnly) {
  TmuxSession t(options());
  t.start({kBuild + "/velmor-install", "-x"});
  EXPECT_EQ(t.wait_for_exit(), 0) << t.dump();
  EXPECT_TRUE(t.wait_for_text("VELMOR Install Utility    v2.02f    11/08/92")) << t.dump();
  EXPECT_FALSE(fs::exists(drive(t)));
}

TEST_F(InstallE2E, FailedChecksAreListedAndChangeNothing) {
  struct Case {
    const char* name;
    std::string autoexec;  // empty: a directory stands there
    const char* line;
  };
  const std::vector<Case> cases = {
      {"two PATH settings", "PATH C:\\DOS\r\nSET PATH=C:\\X\r\n",
       " 1.  PATH is set more than once in your AUTOEXEC.BAT"},
      {"a start-up file that cannot be read", "", " 1.  Can't open autoexec.bat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TmuxSession t(options());
    if (c.autoexec.empty()) fs::create_directories(drive(t) / "AUTOEXEC.BAT");
    else write_file(drive(t) / "AUTOEXEC.BAT", c.autoexec);
    auto before = files_under(t.home());
    start(t);
    EXPECT_EQ(t.wait_for_exit(), 5) << t.dump();
    EXPECT_TRUE(t.wait_for_text(c.line)) << t.dump();
    EXPECT_TRUE(t.wait_for_text("See the VELMOR.DOC file for more information.")) << t.dump();
    EXPECT_EQ(t.dump().find(" 2."), std::string::npos) << t.dump();
    EXPECT_EQ(files_under(t.home()), before);
  }
}

TEST_F(InstallE2E, FailuresAfterTheQuestionsEndWithFive) {
  struct Case {
    const char* name;
    const char* blocker;  // a directory where the installer needs a file name
    const char* text;
  };
  const std::vector<Case> cases = {
      // The final screen stays readable after the end, the row included.
      {"a copy that fails", "bin/VELMOR.DOC.new",
       "Copying   VELMOR.DOC.....             Copy failed: File exists"},
      {"no C:\\BIN", nullptr, "ERROR:  Can't create the c:\\bin directory."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TmuxSession t(options());
    write_file(drive(t) / "AUTOEXEC.BAT", kOldAutoexec);
    if (c.blocker) fs::create_directories(drive(t) / c.blocker);
    else write_file(drive(t) / "bin", "a file where the directory goes");
    start(t);
    answer(t, "yyy");
    EXPECT_EQ(t.wait_for_exit(), 5) << t.dump();
    EXPECT_TRUE(t.wait_for_text(c.text)) << t.dump();
    EXPECT_EQ(t.terminal_flags(), "0 1 0");
    EXPECT_EQ(read_file(drive(t) / "AUTOEXEC.BAT"), kOldAutoexec);  // not reached
  }
}

// A terminal start-up file the installer must refuse: the login file,
// which it would accept, stays as it was with no backup, and the message
// naming both long paths goes on in the rows below, inside the screen.
TEST_F(InstallE2E, ARefusedTerminalFileLeavesBothStartupFilesAlone) {
  TmuxSession t(options());
  write_file(drive(t) / "AUTOEXEC.BAT", kOldAutoexec);
  const fs::path profile = fs::path(t.home()) / ".profile", bashrc = fs::path(t.home()) / ".bashrc";
  write_file(profile, "# mine\n");
  // Root owns the system's files too: one of root's outside the home is
  // not the user's own. Anyone else refuses a link to nothing the same way.
  const fs::path target = fs::path(t.dir()) / "elsewhere/a system start-up file";
  if (geteuid() == 0) write_file(target, "# theirs\n");
  fs::create_symlink(target, bashrc);
  start(t);
  answer(t, "yyy");
  EXPECT_EQ(t.wait_for_exit(), 5) << t.dump();
  const std::string message =
      "ERROR:  " + bashrc.string() + " links to " + target.string() + ", not to a file of your own.";
  EXPECT_TRUE(t.wait_for_screen([&](const std::vector<std::string>& rows) {
    for (std::size_t r = 0; r < rows.size(); ++r) {
      if (rows[r].rfind("ERROR:  ", 0) != 0) continue;
      std::string shown = rows[r];
      for (std::size_t more = r + 1; more < rows.size() && rows[more].rfind("        ", 0) == 0; ++more)
        shown += " " + rows[more].substr(8);
      return shown == message;
    }
    return false;
  })) << t.dump();
  EXPECT_EQ(read_file(profile), "# mine\n");
  EXPECT_TRUE(fs::is_symlink(bashrc));
  if (geteuid() == 0) {
    EXPECT_EQ(read_file(target), "# theirs\n");
  }
  EXPECT_FALSE(fs::exists(profile.string() + ".velmor.001"));
  EXPECT_FALSE(fs::exists(bashrc.string() + ".velmor.001"));
}

// A reason longer than the room before the frame goes on in the free row
// below the copy's, and the frame stays whole.
TEST_F(InstallE2E, ALongCopyFailureStaysInsideTheFrame) {
  TmuxSession t(options());
  write_file(drive(t) / "AUTOEXEC.BAT", kOldAutoexec);
  fs::path folder = fs::path(t.dir()) / "source";
  fs::create_directories(folder);
  for (const char* name : {"velmor-install", "velmor", "VELMOR.DOC", "QUICK.DOC"})
    fs::copy_file(kBuild + "/" + name, folder / name);
  start(t, (folder / "velmor-install").string());
  at_first_question(t);
  fs::remove(folder / "QUICK.DOC");  // gone after the checks
  t.send_text("y");
  ASSERT_TRUE(t.wait_for_text("Do you have a color monitor?")) << t.dump();
  t.send_text("y");
  ASSERT_TRUE(t.wait_for_text("Do you want to be notified only once per day?")) << t.dump();
  t.send_text("y");
  EXPECT_EQ(t.wait_for_exit(), 5) << t.dump();
  // The screen stays after the end, moved up by the closing line feeds.
  EXPECT_TRUE(t.wait_for_screen([](const std::vector<std::string>& rows) {
    for (std::size_t r = 0; r + 1 < rows.size(); ++r)
      if (rows[r] == "║     Copying    QUICK.DOC.....             Copy failed: No such file or       ║" &&
          rows[r + 1] == "║                                           directory                          ║")
        return true;
    return false;
  })) << t.dump();
  EXPECT_EQ(read_file(drive(t) / "AUTOEXEC.BAT"), kOldAutoexec);
}

TEST_F(InstallE2E, ExistingProgramNotRecopied) {
  TmuxSession t(options());
  const fs::path c = drive(t);
  write_file(c / "AUTOEXEC.BAT", kOldAutoexec);
  write_file(c / "bin/velmor", "#!/bin/sh\necho old\n");
  fs::permissions(c / "bin/velmor", fs::perms::owner_all);
  write_file(c / "bin/VELMOR.DOC", "old doc");
  write_file(c / "bin/QUICK.DOC", "old quick");
  start(t);
  answer(t, "yyy");
  ASSERT_TRUE(t.wait_for_text("velmor already exists on your hard-disk, re-copy?  [Y,n,q]")) << t.dump();
  t.send_text("n");
  ASSERT_TRUE(t.wait_for_text("VELMOR.DOC already exists on your hard-disk, re-copy?")) << t.dump();
  EXPECT_NE(t.row(9).find("velmor       was not re-installed."), std::string::npos) << t.dump();
  t.send_text("y");
  ASSERT_TRUE(t.wait_for_text("QUICK.DOC already exists on your hard-disk, re-copy?")) << t.dump();
  t.send_text("n");
  ASSERT_TRUE(t.wait_for_text("Press any to continue...")) << t.dump();
  EXPECT_NE(t.row(11).find("File Copied"), std::string::npos) << t.dump();
  EXPECT_NE(t.row(13).find("QUICK.DOC    was not re-installed."), std::string::npos) << t.dump();
  EXPECT_EQ(read_file(c / "bin/velmor"), "#!/bin/sh\necho old\n");
  EXPECT_EQ(read_file(c / "bin/VELMOR.DOC"), read_file(kBuild + "/VELMOR.DOC"));
  EXPECT_EQ(read_file(c / "bin/QUICK.DOC"), "old quick");
  t.send_text(" ");
  // The old program stood in for the reminder: it ran and ended at once.
  ASSERT_TRUE(t.wait_for_text("VELMOR is installed")) << t.dump();
  restart_refused(t);
}

// Once the program is copied again, its documents follow without asking.
TEST_F(InstallE2E, ExistingProgramRecopiedWithEnterTakesTheDocumentsAlong) {
  TmuxSession t(options());
  const fs::path c = drive(t);
  write_file(c / "AUTOEXEC.BAT", kOldAutoexec);
  write_file(c / "bin/velmor", "old");
  write_file(c / "bin/VELMOR.DOC", "old doc");
  write_file(c / "bin/QUICK.DOC", "old quick");
  start(t);
  answer(t, "yyy");
  ASSERT_TRUE(t.wait_for_text("velmor already exists on your hard-disk, re-copy?  [Y,n,q]")) << t.dump();
  t.send_keys({"Enter"});
  ASSERT_TRUE(t.wait_for_text("Press any to continue...")) << t.dump();
  for (int row : {9, 11, 13}) EXPECT_NE(t.row(row).find("File Copied"), std::string::npos) << t.dump();
  EXPECT_EQ(read_file(c / "bin/velmor"), read_file(kBuild + "/velmor"));
  EXPECT_EQ(mode_of(c / "bin/velmor"), 0755u);
  EXPECT_EQ(read_file(c / "bin/QUICK.DOC"), read_file(kBuild + "/QUICK.DOC"));
}

// No start-up file, a monochrome monitor, every boot.
TEST_F(InstallE2E, MonochromeAnswerRunsTheReminderWithC) {
  TmuxSession t(options());
  start(t);
  at_first_question(t);
  EXPECT_NE(t.row(9).find("Can't find C:\\AUTOEXEC.BAT, create it?  [Y,n]"), std::string::npos) << t.dump();
  t.send_text("y");
  ASSERT_TRUE(t.wait_for_text("Do you have a color monitor?")) << t.dump();
  t.send_text("n");
  ASSERT_TRUE(t.wait_for_text("Do you want to be notified only once per day?")) << t.dump();
  // The whole screen in the start-up attribute at once.
  EXPECT_EQ(t.dos_attr_at(1, 1), 0x07);
  EXPECT_EQ(t.dos_attr_at(7, 12), 0x07);
  t.send_text("n");
  ASSERT_TRUE(t.wait_for_text("Press any to continue...")) << t.dump();
  EXPECT_NE(t.row(17).find("Creating AUTOEXEC.BAT...."), std::string::npos) << t.dump();
  EXPECT_NE(t.row(19).find("PATH=C:\\BIN;"), std::string::npos) << t.dump();
  EXPECT_NE(t.row(20).find("set NOCOLOR=x"), std::string::npos) << t.dump();
  EXPECT_NE(t.row(21).find("c:\\bin\\velmor -s"), std::string::npos) << t.dump();
  t.send_text(" ");
  ASSERT_TRUE(t.wait_for_text("Syntax:")) << t.dump();
  // -c turned the reminder's colour display off: its title is not yellow.
  std::string title = t.row(3);
  int column = static_cast<int>(title.find("VELMOR  Version")) + 1;
  ASSERT_GT(column, 0) << t.dump();
  EXPECT_NE(t.dos_attr_at(column, 3) & 0x0F, 0x0E) << t.dump();
  t.send_text(" ");
  past_the_fill(t);
  // A file made for the user is no backup of one: the final text names none.
  EXPECT_TRUE(t.wait_for_text("You can now execute VELMOR by entering 'velmor' at any DOS prompt.")) << t.dump();
  EXPECT_EQ(t.dump().find("A backup copy"), std::string::npos) << t.dump();
  restart_refused(t);
  const fs::path c = drive(t);
  EXPECT_EQ(read_file(c / "AUTOEXEC.BAT"),
            "echo off\r\nPATH=C:\\BIN;\r\nset NOCOLOR=x\r\nDATE\r\nTIME\r\nc:\\bin\\velmor -s\r\ncls\r\n");
  EXPECT_EQ(read_file(c / "AUTOEXEC.001"), "DATE\r\nTIME\r\ncls\r\n");
  EXPECT_NE(read_file(c / "bin/velmor-login.sh").find("export NOCOLOR=x"), std::string::npos);
}

TEST_F(InstallE2E, AnyKeyAtTheRestartStartsALoginShellInItsPlace) {
  TmuxSession t(options());
  write_file(drive(t) / "AUTOEXEC.BAT", kOldAutoexec);
  start(t);
  answer(t, "yyy");
  through_the_reminder(t);
  ASSERT_TRUE(t.wait_for_text("You must re-boot")) << t.dump();
  t.send_text("x");
  fs::path exe = "/proc/" + std::to_string(t.pid()) + "/exe";
  const bool shell = test_support::eventually(
      [&] {
        std::error_code error;
        return fs::read_symlink(exe, error).filename() == "bash";
      },
      std::chrono::seconds(5));
  EXPECT_TRUE(shell) << t.dump();
  EXPECT_FALSE(fs::exists(drive(t) / "TEMPFILE.001"));
}

TEST_F(InstallE2E, NextLoginShowsADueEvent) {
  TmuxSession t(options());
  write_file(drive(t) / "AUTOEXEC.BAT", kOldAutoexec);
  // A strict start-up file: the reminder's exit code must not end the login.
  write_file(fs::path(t.home()) / ".profile", "set -e\n");
  start(t);
  answer(t, "yyn");
  through_the_reminder(t);
  restart_refused(t);
  EXPECT_NE(read_file(drive(t) / "AUTOEXEC.BAT").find("c:\\bin\\velmor -s\r\n"), std::string::npos);
  // An event due today goes into the list.
  events_in(t);
  const DayNumber remind = test_support::day_of(test_support::local_today());
  event_list.insert(make_event("Dentist at nine", remind, 0));
  event_list.data_changed = 1;
  ASSERT_EQ(save_events().reason(), "");
  event_list.clear();

  // The next login: a login shell in a fresh terminal with that HOME.
  TmuxSession::Options o = options();
  o.env.push_back({"HOME", t.home()});
  o.env.push_back({"PATH", "/usr/bin:/bin"});
  o.stderr_to_file = false;  // a shell is interactive only with its errors on the terminal
  TmuxSession login(o);
  login.start({"/bin/bash", "-l"});
  ASSERT_TRUE(login.wait_for_text("Important Event Reminder", 8000)) << login.dump();
  // Holidays due today may come first: go on to the next event.
  bool shown = false;
  for (int event = 0; event < 25 && !shown; ++event) {
    shown = login.wait_for_text("Dentist at nine", 1000);
    if (!shown) login.send_text(" ");
  }
  EXPECT_TRUE(shown) << login.dump();
  EXPECT_TRUE(login.wait_for_text("Today!")) << login.dump();
  // Esc ends the reminder; the login shell is there after it. A key typed
  // right behind the Esc would make one sequence with it: wait for the Esc
  // to end the reminder first. Keys typed while the reminder ends are
  // dropped: type the command until it runs.
  login.send_keys({"Escape"});
  EXPECT_TRUE(login.wait_for_screen([](const std::vector<std::string>& rows) {
    for (const std::string& row : rows)
      if (row.find("Important Event Reminder") != std::string::npos) return false;
    return true;
  })) << login.dump();
  bool went_on = false;
  for (int attempt = 0; attempt < 10 && !went_on; ++attempt) {
    login.send_text("echo login-$((40 + 2))\r");
    went_on = login.wait_for_text("login-42", 1000);
  }
  EXPECT_TRUE(went_on) << login.dump();
}

// A first installer that holds the turn at its re-copy question, and a
// second one on the same drive that waits for it.
class TakingTurns : public InstallE2E {
 protected:
  void hold_the_turn(TmuxSession& first) {
    write_file(drive(first) / "AUTOEXEC.BAT", kOldAutoexec);
    write_file(drive(first) / "bin/velmor", "old");
    start(first);
    answer(first, "yyy");
    ASSERT_TRUE(first.wait_for_text("velmor already exists on your hard-disk, re-copy?")) << first.dump();
  }
  TmuxSession::Options same_home(const TmuxSession& first) {
    TmuxSession::Options o = options();
    o.env.push_back({"HOME", first.home()});
    return o;
  }
  void wait_for_the_turn(TmuxSession& second) {
    start(second);
    answer(second, "yyy");
    ASSERT_TRUE(second.wait_for_text("Waiting for another velmor-install to finish...  (Esc: quit)"))
        << second.dump();
    expect_frame_whole(second);
  }
};

// Two installers on one drive C: take turns. The second waits while the
// first makes its changes (here held at a re-copy question), then looks at
// the drive afresh: it asks about the files the first copied, backs up the
// start-up file the first wrote under the next free name, and adds no
// second login line.
TEST_F(TakingTurns, TwoInstallersTakeTurns) {
  TmuxSession first(options());
  const fs::path c = drive(first);
  ASSERT_NO_FATAL_FAILURE(hold_the_turn(first));
  TmuxSession second(same_home(first));
  ASSERT_NO_FATAL_FAILURE(wait_for_the_turn(second));
  EXPECT_EQ(read_file(c / "AUTOEXEC.BAT"), kOldAutoexec);

  first.send_text("y");
  through_the_reminder(first);
  restart_refused(first);

  // The second goes on by itself once the first is done with the drive.
  ASSERT_TRUE(second.wait_for_text("velmor already exists on your hard-disk, re-copy?")) << second.dump();
  EXPECT_EQ(second.dump().find("Waiting for another"), std::string::npos) << second.dump();
  second.send_text("y");
  through_the_reminder(second);
  EXPECT_TRUE(second.wait_for_text("has been saved as C:\\AUTOEXEC.002.")) << second.dump();
  EXPECT_EQ(second.wait_for_exit(), 0) << second.dump();  // PATH was set already: no restart

  EXPECT_EQ(read_file(c / "AUTOEXEC.001"), kOldAutoexec);
  EXPECT_EQ(read_file(c / "AUTOEXEC.002"), read_file(c / "AUTOEXEC.BAT"));
  std::string autoexec = read_file(c / "AUTOEXEC.BAT");
  EXPECT_EQ(autoexec.find("velmor -o"), autoexec.rfind("velmor -o")) << autoexec;
  EXPECT_EQ(read_file(c / "bin/velmor"), read_file(kBuild + "/velmor"));
  std::string profile = read_file(fs::path(first.home()) / ".profile");
  EXPECT_NE(profile.find("# added by velmor-install"), std::string::npos) << profile;
  EXPECT_EQ(profile.find("# added by velmor-install"), profile.rfind("# added by velmor-install")) << profile;
}

// Q at the wait leaves as at a question: exit 1, the first one's run
// untouched.
TEST_F(TakingTurns, QuitWhileWaitingForAnotherInstaller) {
  TmuxSession first(options());
  const fs::path c = drive(first);
  ASSERT_NO_FATAL_FAILURE(hold_the_turn(first));
  TmuxSession second(same_home(first));
  ASSERT_NO_FATAL_FAILURE(wait_for_the_turn(second));
  second.send_text("q");
  EXPECT_EQ(second.wait_for_exit(), 1) << second.dump();
  EXPECT_EQ(second.terminal_flags(), "0 1 0");
  EXPECT_EQ(read_file(c / "AUTOEXEC.BAT"), kOldAutoexec);
  EXPECT_EQ(read_file(c / "bin/velmor"), "old");
  first.send_text("n");
  ASSERT_TRUE(first.wait_for_text("Press any to continue...")) << first.dump();
}

}  // namespace
