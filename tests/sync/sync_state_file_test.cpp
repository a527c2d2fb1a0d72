// The sync's state file on a disk that fails at any call: the state read
// afterwards is the old one or the new one whole, and a failed save says so.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "../support/every_call_fails.h"
#include "sync/sync_state.h"

namespace {

namespace fs = std::filesystem;

std::string bytes_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

caldav::SyncState state_of(int events, const std::string& token) {
  caldav::SyncState state;
  state.config_url = state.collection_url = "https://dav.example.com/cal/";
  state.token = token;
  for (int i = 1; i <= events; ++i) {
    caldav::SyncedEvent e;
    e.id = static_cast<std::uint16_t>(i);
    e.uid = "uid-" + std::to_string(i);
    e.href = "/cal/" + e.uid + ".ics";
    e.etag = "\"" + std::to_string(i) + "\"";
    state.events.push_back(e);
  }
  return state;
}

class SyncStateFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "velmor-state-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }
  // What stands in a folder: the state file alone, nothing half-made beside.
  static std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> names;
    if (fs::exists(dir))
      for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
    return names;
  }
  fs::path dir_;
};

// A save cut short at any call keeps the old state whole and says why; one
// that went through holds the new state, private to the user.
TEST_F(SyncStateFile, ASaveThatFailsAtAnyCallKeepsTheOldState) {
  const caldav::SyncState old_state = state_of(3, "old-token"), new_state = state_of(2000, "new-token");
  struct Row {
    const char* name;
    bool old_file;  // a state saved before; else the first save, its folder still to make
  } rows[] = {{"over an old state", true}, {"the first save", false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const fs::path folder = dir_ / row.name;
    const std::string path = (folder / "sync-state.json").string();
    int failed = 0;
    const int hit = fail_every_call(
        [&] {
          fs::remove_all(folder);
          if (row.old_file) {
            fs::create_directories(folder);
            ASSERT_EQ(caldav::save_state(path, old_state).reason(), "");
          }
        },
        [&] { return caldav::save_state(path, new_state).reason(); },
        [&](const std::string& why) {
          caldav::SyncState read;
          if (why.empty()) {
            ASSERT_EQ(caldav::load_state(path, read).reason(), "");
            EXPECT_EQ(read.token, "new-token");
            EXPECT_EQ(read.events.size(), 2000u);
            struct stat info{};
            ASSERT_EQ(::stat(path.c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 0777, 0600u);
          } else {
            ++failed;
            EXPECT_EQ(why.rfind("can't write " + path + ": ", 0), 0u) << why;
            EXPECT_GT(why.size(), ("can't write " + path + ": ").size()) << why;
            if (row.old_file) {
              ASSERT_EQ(caldav::load_state(path, read).reason(), "");
              EXPECT_EQ(read.token, "old-token");
              EXPECT_EQ(read.events.size(), 3u);
            } else {
              EXPECT_FALSE(fs::exists(path));
            }
          }
          std::vector<std::string> names = names_in(folder);
          if (fs::exists(path)) EXPECT_EQ(names, std::vector<std::string>{"sync-state.json"});
          else EXPECT_EQ(names, std::vector<std::string>{});
        });
    EXPECT_GT(hit, 4);
    EXPECT_GT(failed, 4);
  }
}

// A read that fails is an error to show, never a state taken for missing,
// after which the sync would pair the list and the calendar afresh.
TEST_F(SyncStateFile, AReadThatFailsAtAnyCallIsAnErrorNotAnEmptyState) {
  const std::string path = (dir_ / "sync-state.json").string();
  ASSERT_EQ(caldav::save_state(path, state_of(5, "token")).reason(), "");
  caldav::SyncState read;
  const int hit = fail_every_call([] {}, [&] { return caldav::load_state(path, read).reason(); },
                                  [&](const std::string& why) {
                                    if (why.empty()) EXPECT_EQ(read.events.size(), 5u);
                                    else EXPECT_EQ(why.rfind("can't read " + path + ": ", 0), 0u) << why;
                                  });
  EXPECT_GE(hit, 3);
}

}  // namespace
