#include "sync/sync_config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>


namespace {

TEST(SyncConfig, ReadsEverySetting) {
  caldav::SyncConfig c;
  ASSERT_EQ(caldav::parse_config("# mine\n\nurl = https://dav.example.com/cal/\nuser = ann\n"
                                 "password_command = pass show 'dav box'\nca_file = /etc/ca.pem\n"
                                 "timeout = 5\nmax_answer = 8\nholidays = yes\n",
                                 c).reason(),
            "");
  EXPECT_EQ(c.url, "https://dav.example.com/cal/");
  EXPECT_EQ(c.user, "ann");
  EXPECT_EQ(c.password_command, (std::vector<std::string>{"pass", "show", "dav box"}));
  EXPECT_EQ(c.ca_file, "/etc/ca.pem");
  EXPECT_EQ(c.timeout_seconds, 5);
  EXPECT_EQ(caldav::http_settings(c).max_answer_bytes, 8u << 20);
  EXPECT_TRUE(c.holidays);
  caldav::SyncConfig again;
  ASSERT_EQ(caldav::parse_config(caldav::config_text(c), again).reason(), "");
  EXPECT_EQ(again.password_command, c.password_command);
  EXPECT_EQ(again.max_answer_mib, 8);
  EXPECT_EQ(caldav::http_settings(caldav::SyncConfig{}).max_answer_bytes, 64u << 20);
}

TEST(SyncConfig, EveryBadSettingNamesItsLineAndNeverThePassword) {
  // Each file holds the password, and most hold it on the faulty line.
  const std::string pw = "password = s3cret\n";
  struct Row {
    std::string text;
    const char* reason;
  } rows[] = {
      {pw + "user = ann\n", "no url is set"},
      {"url = https://h/\npassword s3cret\n", "line 2: not of the form key = value"},
      {"url = https://h/\npassword: s3cret\n", "line 2: not of the form key = value"},
      {"url = https://h/\n" + pw + "colour = red\n", "line 3: unknown setting 'colour'"},
      {"url = https://h/\npassword s3cret = x\n", "line 2: unknown setting"},
      {"url = https://h/\ns3cret = password\n", "line 2: unknown setting"},
      {pw + "url = https://h/\ntimeout = 0\n", "line 3: timeout must be"},
      {pw + "url = https://h/\ntimeout = s3cret\n", "line 3: timeout must be"},
      {pw + "url = https://h/\nmax_answer = 0\n", "line 3: max_answer must be"},
      {pw + "url = https://h/\nmax_answer = 1025\n", "line 3: max_answer must be"},
      {pw + "url = https://h/\nholidays = s3cret\n", "line 3: holidays must be yes or no"},
      {"url = https://h/\npassword_command = pass 's3cret\n", "line 2: password_command: a quote is not closed"},
      {"url = https://h/\npassword_command = \n", "line 2: password_command is empty"},
      {"url = https://h/\n" + pw + "password_command = pass\n", "both password and password_command"},
      {pw + "url = s3cret\n", "url: not a URL"},
      {pw + "url = https://ann:s3cret@h/\n", "url: the URL holds a user name or password"},
      {pw + "url = https://s3cret@h/\n", "url: the URL holds a user name or password"},
      {pw + "url = ftp://h/s3cret\n", "url: the URL is neither https nor http"},
      {pw + "url = http://dav.example.com/s3cret\n", "url: plain http is only for this machine"},
      {pw + "url = http://ann:s3cret@127.0.0.1/\n", "url: the URL holds a user name or password"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    caldav::SyncConfig c;
    std::string why = caldav::parse_config(row.text, c).reason();
    EXPECT_EQ(why.rfind(row.reason, 0), 0u) << why;
    EXPECT_EQ(why.find("s3cret"), std::string::npos) << why;
  }
  // A URL the client is asked to use, whatever says so.
  for (const char* url : {"https://ann:s3cret@h/", "s3cret://h/", "https://h:99999/s3cret", "http://10.0.0.1/s3cret"}) {
    std::string why = caldav::check_url(url).reason();
    EXPECT_NE(why, "") << url;
    EXPECT_EQ(why.find("s3cret"), std::string::npos) << why;
  }
}

TEST(SyncConfig, SplitsWordsAsAShellWouldWithoutBeingOne) {
  std::vector<std::string> w;
  ASSERT_EQ(caldav::split_words(R"(a "b c" 'd $e' f\ g "h\"i" ;rm)", w).reason(), "");
  EXPECT_EQ(w, (std::vector<std::string>{"a", "b c", "d $e", "f g", "h\"i", ";rm"}));
}

class ConfigFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/velmor-conf-XXXXXX";
    dir_ = mkdtemp(tmpl);
    path_ = dir_ + "/velmor/sync.conf";
  }
  void TearDown() override { std::system(("rm -rf " + dir_).c_str()); }
  std::string dir_, path_;
};

TEST_F(ConfigFile, APasswordOthersCanReadIsRefused) {
  caldav::SyncConfig c;
  c.url = "https://h/cal/";
  c.user = "ann";
  c.password = "s3cret";
  c.has_password = true;
  ASSERT_EQ(caldav::write_config(path_, c).reason(), "");
  struct stat st{};
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  caldav::SyncConfig read;
  ASSERT_EQ(caldav::load_config(path_, read).reason(), "");
  EXPECT_EQ(read.password, "s3cret");

  chmod(path_.c_str(), 0644);
  std::string why = caldav::load_config(path_, read).reason();
  EXPECT_NE(why.find("holds a password but others can read it"), std::string::npos);
  EXPECT_EQ(why.find("s3cret"), std::string::npos);
  // Without a password in it, a readable file is fine.
  c.has_password = false;
  c.password_command = {"/bin/echo", "from the command"};
  ASSERT_EQ(caldav::write_config(path_, c).reason(), "");
  chmod(path_.c_str(), 0644);
  ASSERT_EQ(caldav::load_config(path_, read).reason(), "");
  ASSERT_EQ(caldav::resolve_password(read).reason(), "");
  EXPECT_EQ(read.password, "from the command");
}

TEST_F(ConfigFile, APasswordCommandThatFailsSaysSo) {
  caldav::SyncConfig c;
  c.password_command = {"/bin/false"};
  EXPECT_EQ(caldav::resolve_password(c).reason(), "password_command failed (exit 1)");
  c.password_command = {"velmor-no-such-program"};
  EXPECT_EQ(caldav::resolve_password(c).reason(), "password_command: can't start velmor-no-such-program");
  c.password_command = {"/bin/true"};
  EXPECT_EQ(caldav::resolve_password(c).reason(), "password_command gave no password");
  // Words are never read by a shell.
  c.password_command = {"/bin/echo", "$HOME;", "`id`"};
  ASSERT_EQ(caldav::resolve_password(c).reason(), "");
  EXPECT_EQ(c.password, "$HOME; `id`");
}

TEST_F(ConfigFile, ConfigPathFollowsXdgConfigHome) {
  setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
  EXPECT_EQ(caldav::config_path(), dir_ + "/velmor/sync.conf");
  setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored, as the XDG rules say
  setenv("HOME", (dir_ + "/ann").c_str(), 1);
  EXPECT_EQ(caldav::config_path(), dir_ + "/ann/.config/velmor/sync.conf");
  unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
