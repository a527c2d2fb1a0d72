// velmor-cal sync --setup as a new user tries it on a fresh Radicale
// account: the calendar is found, chosen or made before the settings are
// written, and the first sync after it succeeds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/e2e/tmux_harness.h"
#include "tests/support/event_builder.h"
#include "tests/sync_e2e/dav_fixture.h"

namespace dav_e2e {
namespace {

namespace fs = std::filesystem;

// Runs velmor-cal against a Radicale server started afresh for each test, and judges it by exit
// code, messages and the sync.conf it leaves behind. SetUp() has to come first, since server_ and
// home_ are empty until then. Most tests pipe the password in and look for the settings below
// home_, while the terminal test answers questions through tmux and keeps its settings in a
// directory of its own. A Phone plays the second client, which makes calendars on the server and
// reads back what a sync sent there.
class SyncSetup : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = std::make_unique<DavTestServer>(ServerKind::kRadicale, dir_.path() + "/server");
    // A fatal failure here makes gtest skip the test body, so no test runs against a server that
    // is not up.
    ASSERT_TRUE(server_->start()) << "the server did not start";
    home_ = dir_.path() + "/home";
    fs::create_directories(home_);
  }

  std::map<std::string, std::string> env() const {
    // XDG_CONFIG_HOME has to agree with conf_path(), which spells out the same .config directory.
    return {{"HOME", home_},
            {"XDG_CONFIG_HOME", home_ + "/.config"},
            {"XDG_DATA_HOME", home_ + "/.local/share"}};
  }

  // As a new user types it, the password on standard input.
  RunResult setup(const std::vector<std::string>& extra = {}) {
    // The URL is the server's root, not a calendar, so setup has to find or make one itself.
    std::vector<std::string> argv = {velmor_cal(), "sync",   "--setup",         "--url",
                                     server_->root_url(), "--user", server_->user(), "--password-stdin"};
    // Extra arguments only add to the fixed ones. A test that needs another URL or password builds
    // its own command line.
    argv.insert(argv.end(), extra.begin(), extra.end());
    return run(argv, env(), server_->password() + "\n");
  }

  std::string conf_path() const { return home_ + "/.config/velmor/sync.conf"; }
  std::string conf() const {
    // A missing file reads as an empty string, so a search in it fails the expectation and does
    // not crash.
    std::ifstream in(conf_path());
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Declared before server_ and so destroyed after it: the server goes while its directory still
  // exists.
  TempDir dir_;
  std::unique_ptr<DavTestServer> server_;
  std::string home_;
};

TEST_F(SyncSetup, AnEmptyAccountGetsACalendarWithCreateAndTheFirstSyncSucceeds) {
  RunResult refused = setup();
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_NE(refused.err.find("no calendar for events at /ann/ (--create makes one named VELMOR); the settings "
                             "were not written"),
            std::string::npos)
      << refused.err;
  EXPECT_FALSE(fs::exists(conf_path()));
  // Settings written by hand (or by an older setup) say what to do.
  const std::string password = dir_.path() + "/password";
  // The unnamed stream closes at the end of the statement, so the password is on disk before
  // /bin/cat reads it.
  std::ofstream(password) << server_->password() << "\n";
  fs::create_directories(home_ + "/.config/velmor");
  // The url is again the root, so a plain sync gets as far as looking for a calendar and finds
  // none.
  std::ofstream(conf_path()) << "url = " << server_->root_url() << "\nuser = " << server_->user()
                             << "\npassword_command = /bin/cat " << password << "\n";
  RunResult lost = run({velmor_cal(), "sync"}, env());
  EXPECT_EQ(lost.exit_code, 1);
  EXPECT_NE(lost.err.find("no calendar for events at /ann/ (velmor-cal sync --setup --create makes one)"),
            std::string::npos)
      << lost.err;

  // The handwritten sync.conf is still there, so this run also shows that setup replaces an
  // existing url.
  RunResult made = setup({"--create"});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  const std::string calendar = server_->root_url() + "ann/velmor/";
  EXPECT_NE(made.out.find("Calendar VELMOR made: " + calendar), std::string::npos) << made.out;
  // The newline in the search pins the end of the url; a longer path would not match.
  EXPECT_NE(conf().find("url = " + calendar + "\n"), std::string::npos) << conf();

  ListFile(home_).write({make_event("Alpha", day_of("20300110"), 3)});
  RunResult sync = run({velmor_cal(), "sync"}, env());
  ASSERT_EQ(sync.exit_code, 0) << sync.err;
  EXPECT_EQ(sync.out, "0 in, 1 out, 0 conflicts kept, 0 server events left as they are\n");
  Phone phone(*server_, calendar);
  // Read back from the server, so the count printed by the sync is not the only evidence.
  EXPECT_EQ(phone.events(), std::vector<std::string>{"20300110 Alpha"});

  // Set up again: the calendar is there now, and none more is made.
  RunResult again = setup({"--create"});
  ASSERT_EQ(again.exit_code, 0) << again.err;
  EXPECT_EQ(again.out.find("made"), std::string::npos) << again.out;
  EXPECT_EQ(phone.events(), std::vector<std::string>{"20300110 Alpha"});
}

TEST_F(SyncSetup, AnAccountWithTwoCalendarsListsThemAndWritesNothingUntilOneIsGiven) {
  Phone phone(*server_);
  phone.make_calendar("Dates", "dates");
  phone.make_calendar("Work", "work");
  // Even with --create no third calendar may appear: the flag is for an account that has none.
  RunResult listed = setup({"--create"});
  EXPECT_EQ(listed.exit_code, 1);
  EXPECT_NE(listed.err.find("several calendars: give one of these with --url; the settings were not written:\n"),
            std::string::npos)
      << listed.err;
  // The leading newline and two spaces check that each calendar has a line of its own.
  EXPECT_NE(listed.err.find("\n  " + server_->root_url() + "ann/dates/  (Dates)"), std::string::npos) << listed.err;
  EXPECT_NE(listed.err.find("\n  " + server_->root_url() + "ann/work/  (Work)"), std::string::npos) << listed.err;
  EXPECT_EQ(listed.err.find("VELMOR"), std::string::npos) << listed.err;
  EXPECT_FALSE(fs::exists(conf_path()));

  RunResult given = run({velmor_cal(), "sync", "--setup", "--url", server_->root_url() + "ann/work/", "--user",
                         server_->user(), "--password-stdin"},
                        env(), server_->password() + "\n");
  ASSERT_EQ(given.exit_code, 0) << given.err;
  EXPECT_NE(conf().find("url = " + server_->root_url() + "ann/work/\n"), std::string::npos) << conf();
}

TEST_F(SyncSetup, AWrongPasswordIsReportedAtSetupAndNothingIsWritten) {
  // Built by hand because setup() always sends the right password.
  RunResult r = run({velmor_cal(), "sync", "--setup", "--url", server_->root_url(), "--user", server_->user(),
                     "--password-stdin", "--create"},
                    env(), "wrong horse\n");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("the server refused the user name or password (HTTP 401); the settings were not written"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(conf_path()));
}

TEST_F(SyncSetup, InATerminalItAsksToMakeACalendarAndWhichOfSeveralToSync) {
  const std::string password = dir_.path() + "/password", config = dir_.path() + "/config";
  // Standard input is the terminal here and carries the answers, so the password comes from a
  // command instead.
  std::ofstream(password) << server_->password() << "\n";
  e2e::TmuxSession::Options options;
  options.stderr_to_file = false;  // the questions are on standard error
  options.env = {{"XDG_CONFIG_HOME", config}};
  const std::vector<std::string> argv = {velmor_cal(), "sync", "--setup", "--url", server_->root_url(),
                                         "--user", server_->user(), "--password-command", "/bin/cat " + password};
  const std::string conf = config + "/velmor/sync.conf";
  // Gives the value of the first url line, or an empty string if there is none. For "url = abc"
  // and a newline, at is 0 and the newline is at 9, so 9 - 0 - 6 = 3 characters are taken from
  // position 6. Without a final newline the length is huge and substr stops at the end of the
  // text.
  auto url = [&] {
    std::ifstream in(conf);
    std::string text(std::istreambuf_iterator<char>(in), {});
    const std::size_t at = text.find("url = ");
    return at == std::string::npos ? std::string() : text.substr(at + 6, text.find('\n', at) - at - 6);
  };
  {
    // The inner block ends this session before the second one starts with the same options.
    e2e::TmuxSession t(options);
    t.start(argv);
    ASSERT_TRUE(t.wait_for_text("No calendar for events at /ann/. Make one named VELMOR? [Y/n]:")) << t.dump();
    // Enter alone takes the default, the capital Y.
    t.send_keys({"Enter"});
    ASSERT_TRUE(t.wait_for_text("Calendar VELMOR made: " + server_->root_url() + "ann/velmor/")) << t.dump();
    EXPECT_EQ(t.wait_for_exit(), 0) << t.dump();
  }
  EXPECT_EQ(url(), server_->root_url() + "ann/velmor/");

  // With VELMOR from the first run this makes two calendars, so the same command now asks which
  // one.
  Phone(*server_).make_calendar("Work", "work");
  e2e::TmuxSession t(options);
  t.start(argv);
  ASSERT_TRUE(t.wait_for_text("Calendar to sync (1-2):")) << t.dump();
  EXPECT_TRUE(t.wait_for_text("  1. " + server_->root_url() + "ann/velmor/  (VELMOR)")) << t.dump();
  EXPECT_TRUE(t.wait_for_text("  2. " + server_->root_url() + "ann/work/  (Work)")) << t.dump();
  t.send_text("3");  // no such calendar: asked again
  t.send_keys({"Enter"});
  t.send_text("2");
  t.send_keys({"Enter"});
  EXPECT_EQ(t.wait_for_exit(), 0) << t.dump();
  // The second choice has replaced the url written by the first run.
  EXPECT_EQ(url(), server_->root_url() + "ann/work/");
}

}  // namespace
}  // namespace dav_e2e
