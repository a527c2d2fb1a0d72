// The export file on a disk that fails at any call, written one event at a
// time: the file the user had stays whole, with its owner, its mode and its
// link, until the new one is complete.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "../support/every_call_fails.h"
#include "interop/ical_file.h"
#include "interop_fixture.h"

using namespace store;

namespace {

namespace fs = std::filesystem;

std::string bytes_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class IcalExportFile : public InteropTest {
 protected:
  void SetUp() override {
    InteropTest::SetUp();
    std::string pattern = ::testing::TempDir() + "velmor-export-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    fs::remove_all(dir_);
    InteropTest::TearDown();
  }
  fs::path dir_;
};

TEST_F(IcalExportFile, AWriteThatFailsAtAnyCallKeepsTheUsersFile) {
  // Enough events for the file to go out in several writes.
  std::vector<EventRecord> events;
  for (int i = 0; i < 1500; ++i)
    events.push_back(make_event(("Event " + std::to_string(i)).c_str(), on(2027, 1 + i % 12, 1 + i % 28), 3));
  std::vector<std::string> uids;
  for (std::size_t i = 0; i < events.size(); ++i) uids.push_back("uid-" + std::to_string(i) + "@test");
  std::string expected;
  interop::write_icalendar(events, uids, [&](std::string_view text) {
    expected.append(text);
    return true;
  });
  ASSERT_GT(expected.size(), 3u << 16);
  // The user's file is reached through a link, kept by another owner, and
  // readable by owner and group alone.
  const fs::path real = dir_ / "calendars" / "mine.ics", link = dir_ / "mine.ics";
  fs::create_directories(real.parent_path());
  fs::create_symlink(real, link);
  const std::string old_text = "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n";
  const bool root = ::geteuid() == 0;
  int failed = 0;
  const int hit = fail_every_call(
      [&] {
        std::ofstream(real, std::ios::binary | std::ios::trunc) << old_text;
        ::chmod(real.c_str(), 0640);
        if (root) ASSERT_EQ(::chown(real.c_str(), 4321, 4322), 0);
      },
      [&] {
        return interop::write_icalendar_file(link.string(), events, uids);
      },
      [&](const platform::Result& result) {
        const bool written = result.ok();
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(written, result.reason().empty()) << result.reason();
        if (written) {
          const std::string text = bytes_of(real);
          EXPECT_EQ(text.size(), expected.size());
          EXPECT_NE(text.find("UID:uid-1499@test\r\n"), std::string::npos);
          EXPECT_TRUE(text.ends_with("END:VCALENDAR\r\n"));
        } else {
          ++failed;
          EXPECT_EQ(bytes_of(real), old_text);
        }
        struct stat info{};
        ASSERT_EQ(::stat(real.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0640u);
        if (root) EXPECT_EQ(info.st_uid, 4321u);
        if (root) EXPECT_EQ(info.st_gid, 4322u);
        // Nothing of the new file is left beside the old one.
        EXPECT_EQ(std::distance(fs::directory_iterator(real.parent_path()), fs::directory_iterator()), 1);
      });
  EXPECT_GT(hit, 6);
  EXPECT_GT(failed, 6);
}

}  // namespace
