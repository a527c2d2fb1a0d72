#pragma once
// velmor-cal run as a script would: in a temporary HOME, on a faked date,
// without a terminal, its standard output and error kept apart.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "calendar/day_number.h"
#include "calendar/settings.h"
#include "platform/files/file_test_controls.h"
#include "platform/start_state.h"
#include "tests/support/faketime.h"
#include "tests/support/stored_list.h"
#include "store/data_file.h"
#include "store/event_list.h"
#include "tests/support/event_builder.h"

// Passed to posix_spawnp, so the child inherits the test's environment before env changes it.
extern char** environ;

namespace fs = std::filesystem;

class CalProgram : public ::testing::Test {
 protected:
  struct Run {
    // Stays -1 when the program could not be started or ended by a signal, so it matches no
    // expected exit code.
    int status = -1;
    std::string out, err;
  };

  void SetUp() override {
    platform::reset_globals();
    std::string dir = (fs::temp_directory_path() / "velmor-cal-XXXXXX").string();
    ASSERT_NE(::mkdtemp(dir.data()), nullptr);
    dir_ = dir;
    home_ = dir_ / "home";
    fs::create_directories(home_);
    set_today(2026, 12, 16);
    const char* installed = std::getenv("VELMOR_TEST_CAL");
    program_ = installed && *installed ? installed : VELMOR_CAL;
  }
  void TearDown() override {
    platform::reset_globals();
    ::unsetenv("XDG_DATA_HOME");
    fs::remove_all(dir_);
  }

  // The test's own today, for the dates it computes; the program gets the
  // same day at noon through faketime.
  void set_today(int year, int month, int day) {
    calendar::set_today({static_cast<std::int16_t>(year), static_cast<std::uint8_t>(day),
                 static_cast<std::uint8_t>(month)});
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d 12:00:00", year, month, day);
    date_ = text;
  }
  static calendar::DayNumber on(int year, int month, int day) {
    return calendar::date_to_day(static_cast<std::int16_t>(day), static_cast<std::int16_t>(month),
                       static_cast<std::int16_t>(year));
  }

  // File times as the disk holds them: faketime would shift what stat
  // reports, and the list's date stamp is what is tested.
  Run run(const std::vector<std::string>& args, const std::string& input = "/dev/null") {
    return finish(start(args, {}, input));
  }

  // The program started and not waited for; env: more NAME=value words
  // ("-u NAME" unsets one). Each start has outputs of its own.
  struct Started {
    pid_t pid = -1;
    fs::path out, err;
  };
  Started start(const std::vector<std::string>& args, const std::vector<std::string>& env,
                const std::string& input = "/dev/null") {
    const std::string n = std::to_string(++starts_);
    Started started{-1, dir_ / ("stdout" + n), dir_ / ("stderr" + n)};
    std::vector<std::string> words = {"-u", "XDG_STATE_HOME", "TZ=UTC"};
    words.insert(words.end(), env.begin(), env.end());
    std::vector<std::string> argv = test_support::faked_command(home_.string(), date_, program_, args, words);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, started.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, started.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, dir_.c_str());
    std::vector<char*> raw;
    for (std::string& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    const int rc = posix_spawnp(&started.pid, raw[0], &actions, nullptr, raw.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(rc, 0);
    if (rc != 0) started.pid = -1;
    return started;
  }
  Run finish(const Started& started) {
    Run result;
    int status = 0;
    if (started.pid > 0 && ::waitpid(started.pid, &status, 0) == started.pid && WIFEXITED(status))
      result.status = WEXITSTATUS(status);
    result.out = bytes(started.out);
    result.err = bytes(started.err);
    return result;
  }
  // Ended by itself (true), with the result in result.
  bool has_ended(const Started& started, Run& result) {
    int status = 0;
    if (::waitpid(started.pid, &status, WNOHANG) != started.pid) return false;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = bytes(started.out);
    result.err = bytes(started.err);
    return true;
  }
  std::string err_so_far(const Started& started) const { return bytes(started.err); }

  fs::path file(const std::string& name) const { return dir_ / name; }
  // The velmor-cal run: the build's, or an installed one that
  // VELMOR_TEST_CAL names.
  std::string program_;
  fs::path write_file(const std::string& name, const std::string& content) const {
    std::ofstream(dir_ / name, std::ios::binary) << content;
    return dir_ / name;
  }
  static std::string bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path data_path() const { return home_ / ".local/share/velmor/bin/velmor.dat"; }
  fs::path lock_path() const { return home_ / ".local/share/velmor/bin/velmor.lck"; }
  fs::path rescue_dir() const { return home_ / ".local/state/velmor"; }

  // The list written through the store, its date stamp two days back.
  void write_list(const std::vector<store::EventRecord>& events) {
    select();
    ASSERT_EQ(test_support::store_records(events).reason(), "");
    fs::last_write_time(data_path(), fs::last_write_time(data_path()) - std::chrono::hours(48));
  }
  std::vector<store::EventRecord> read_list() {
    select();
    store::event_list.create_head();
    EXPECT_EQ(store::load_events().reason(), "");
    return store::event_list.snapshot();
  }
  // Another HOME: an empty list.
  void switch_home(const std::string& name) {
    home_ = dir_ / name;
    fs::create_directories(home_);
  }

 private:
  void select() {
    ::setenv("XDG_DATA_HOME", (home_ / ".local/share").c_str(), 1);
    platform::reset_drives();
    store::build_paths("C:\\velmor");
  }
  fs::path dir_, home_;
  std::string date_;
  int starts_ = 0;
};

