// The rescue file of a failed store: where it goes, its name and mode, its
// content (the data file's form), and that it is whole or absent whatever
// call of its own write fails.
#include <algorithm>
#include <fstream>

#include "platform/clock.h"
#include "platform/files/host_files.h"
#include "store/rescue_file.h"
#include "store_fixture.h"

using namespace store;

namespace {

namespace fs = std::filesystem;

class RescueFileTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    setenv("XDG_STATE_HOME", (home_ + "/state").c_str(), 1);
    platform::set_fixed_local_date(2027, 12, 25, 18);
    fill_list();
    listed_ = listing();
  }

  // More events than one piece of the list's bytes holds.
  static void fill_list() {
    event_list.clear();
    for (int i = 0; i < 900; ++i) event_list.insert(event("rescued", 1000 + i, static_cast<std::int16_t>(i % 46)));
  }
  void TearDown() override {
    platform::set_fixed_clock(std::nullopt);
    unsetenv("XDG_STATE_HOME");
    StoreTest::TearDown();
  }

  std::vector<fs::path> rescues() const {
    std::vector<fs::path> out;
    if (!fs::is_directory(home_ + "/state/velmor")) return out;
    for (const auto& entry : fs::directory_iterator(home_ + "/state/velmor")) out.push_back(entry.path());
    std::sort(out.begin(), out.end());
    return out;
  }

  // The rescue put back as the manual says: copied over velmor.dat.
  std::vector<std::string> put_back(const fs::path& rescue) {
    fs::create_directories(host("bin"));
    fs::copy_file(rescue, host("bin/velmor.dat"), fs::copy_options::overwrite_existing);
    EXPECT_EQ(load_events().reason(), "");
    return listing();
  }

  std::vector<std::string> listed_;
};

// The reason names what stands in the way, not what an earlier call left
// behind: a file where the state folder should be is no folder.
TEST_F(RescueFileTest, AFileWhereTheFolderGoesIsTheReason) {
  fs::create_directories(home_ + "/state");
  std::ofstream(home_ + "/state/velmor") << "x";
  const platform::ResultOf<std::string> kept = rescue_events();
  EXPECT_FALSE(kept);
  EXPECT_EQ(kept.reason(), home_ + "/state/velmor: Not a directory");
  EXPECT_EQ(rescue_unsaved_events(), "The unsaved events could not be kept: " + home_ + "/state/velmor: Not a directory");
}

TEST_F(RescueFileTest, KeepsTheListPrivatelyUnderTheTime) {
  const platform::ResultOf<std::string> kept_first = rescue_events();
  const platform::ResultOf<std::string> kept_second = rescue_events();  // the same second
  ASSERT_TRUE(kept_first) << kept_first.reason();
  ASSERT_TRUE(kept_second) << kept_second.reason();
  const std::string first = kept_first.value(), second = kept_second.value();
  const std::string dir = home_ + "/state/velmor";
  EXPECT_EQ(first, dir + "/velmor-20271225-180000.dat");
  EXPECT_EQ(second, dir + "/velmor-20271225-180000-2.dat");
  std::vector<fs::path> both{first, second};
  std::sort(both.begin(), both.end());
  EXPECT_EQ(rescues(), both);  // and nothing else: no temporary file stays
  EXPECT_EQ(fs::status(dir).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(fs::status(first).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  // The data file's form: what a store writes of the same list.
  event_list.data_changed = 1;
  ASSERT_EQ(save_events().reason(), "");
  std::ifstream in(first, std::ios::binary);
  const std::vector<unsigned char> rescued{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(read_host("bin/velmor.dat"), rescued);
  EXPECT_EQ(put_back(first), listed_);
}

TEST_F(RescueFileTest, StateFolderFollowsTheEnvironment) {
  struct Case {
    const char* state;  // null: unset
    std::string expected;
  } cases[] = {
      {nullptr, home_ + "/.local/state/velmor"},
      {"", home_ + "/.local/state/velmor"},
      {"relative/state", home_ + "/.local/state/velmor"},
      {"/nonexistent-velmor-state", "/nonexistent-velmor-state/velmor"},
  };
  const std::string home = getenv("HOME") ? getenv("HOME") : "";
  setenv("HOME", home_.c_str(), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state ? c.state : "unset");
    if (c.state) setenv("XDG_STATE_HOME", c.state, 1);
    else unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(platform::state_directory(), c.expected);
  }
  setenv("HOME", home.c_str(), 1);
}

// A disk that fills up at any call of a store: the store fails, and the
// rescue keeps the whole unsaved list.
TEST_F(RescueFileTest, AStoreThatFailsAtAnyCallLeavesTheListInTheRescue) {
  event_list.data_changed = 1;
  const long before = platform::file_system_calls();
  ASSERT_EQ(save_events().reason(), "");
  const long calls = platform::file_system_calls() - before;
  int failed = 0;
  for (long n = 1; n <= calls; ++n) {
    SCOPED_TRACE("failing call " + std::to_string(n));
    fs::remove_all(home_ + "/state");
    fill_list();
    event_list.data_changed = 1;
    platform::arm_failure(n);
    const platform::Result message = save_events();
    platform::arm_failure(0);
    if (message) continue;  // a failed call the store does without (the backup's)
    ++failed;
    const std::string said = rescue_unsaved_events();
    std::vector<fs::path> kept = rescues();
    ASSERT_EQ(kept.size(), 1u) << said;
    EXPECT_EQ(said, "The unsaved events are kept in " + kept[0].string());
    EXPECT_EQ(put_back(kept[0]), listed_);
  }
  EXPECT_GT(failed, 5);
}

// Each call of the rescue's own write fails in turn: the rescue file is
// there whole, or no rescue file is there at all.
TEST_F(RescueFileTest, ARescueIsWholeOrAbsent) {
  const long before = platform::file_system_calls();
  ASSERT_TRUE(rescue_events());
  const long calls = platform::file_system_calls() - before;
  for (long n = 1; n <= calls; ++n) {
    SCOPED_TRACE("failing call " + std::to_string(n));
    fs::remove_all(home_ + "/state");
    platform::arm_failure(n);
    const platform::ResultOf<std::string> kept = rescue_events();
    platform::arm_failure(0);
    std::vector<fs::path> left = rescues();
    if (kept) {
      ASSERT_EQ(left.size(), 1u);
      EXPECT_EQ(put_back(left[0]), listed_);
      fill_list();
    } else {
      EXPECT_EQ(left, std::vector<fs::path>{}) << kept.reason();
      EXPECT_FALSE(kept.reason().empty());
    }
  }
}

}  // namespace
