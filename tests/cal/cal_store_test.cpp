// velmor-cal's store beside other copies of VELMOR: it waits its turn while
// another copy stores, past the 10 s after which a store once went on
// without it, says so, and gives up only after its bound, the list kept in
// a rescue file; and a list file holding what no VELMOR writes is refused.
#include <optional>
#include <random>
#include <thread>

#include "cal_fixture.h"
#include "tests/support/eventually.h"
#include "tests/support/lock_holder.h"

using namespace store;

namespace {

using namespace std::chrono;

class CalStore : public CalProgram {
 protected:
  fs::path cards() const {
    return write_file("c.vcf", "BEGIN:VCARD\nVERSION:3.0\nFN:Ann\nBDAY:1990-12-20\nEND:VCARD\n");
  }
  static bool has(const std::vector<EventRecord>& list, const std::string& text) {
    for (const EventRecord& e : list)
      if (std::string(e.description).find(text) != std::string::npos) return true;
    return false;
  }
  const std::string waiting_line = "velmor-cal: waiting for another copy of VELMOR to store the list...\n";
};

TEST_F(CalStore, AnImportWaitsWhileAnotherCopyStoresAndTakesInWhatItStored) {
  write_list({make_event("Old", on(2027, 1, 1), 1)});
  const std::string before = bytes(data_path());
  test_support::LockHolder other(lock_path().string());
  ASSERT_TRUE(other.held());
  const Started started = start({"import", cards().string()}, {});
  ASSERT_GT(started.pid, 0);
  // The line comes 2 s into the wait; past the old 10 s it still waits,
  // and nothing is written.
  const auto gave_in = [&] {
    int status = 0;
    return ::waitpid(started.pid, &status, WNOHANG) != 0 || bytes(data_path()) != before;
  };
  ASSERT_TRUE(test_support::eventually([&] { return gave_in() || !err_so_far(started).empty(); }))
      << err_so_far(started);
  ASSERT_FALSE(gave_in()) << "ended or stored while the other copy held the lock";
  ASSERT_TRUE(test_support::never_within(milliseconds(8500), gave_in))
      << "ended or stored while the other copy held the lock";
  EXPECT_EQ(err_so_far(started), waiting_line);
  test_support::store_as_another_copy(
      data_path(), {make_event("Old", on(2027, 1, 1), 1), make_event("Other copy's", on(2027, 2, 1), 0)});
  other.release();
  const Run done = finish(started);
  EXPECT_EQ(done.status, 0) << done.err;
  EXPECT_EQ(done.err, waiting_line);
  const std::vector<EventRecord> list = read_list();
  EXPECT_EQ(list.size(), 3u);
  EXPECT_TRUE(has(list, "Old"));
  EXPECT_TRUE(has(list, "Other copy's"));
  EXPECT_TRUE(has(list, "Ann"));
}

TEST_F(CalStore, AStoreThatNeverGetsItsTurnGivesUpAndKeepsTheListInARescueFile) {
  write_list({make_event("Old", on(2027, 1, 1), 1)});
  const std::string before = bytes(data_path());
  test_support::LockHolder other(lock_path().string());
  ASSERT_TRUE(other.held());
  const Run gave_up = finish(start({"import", cards().string()}, {"VELMOR_LOCK_WAIT_SECONDS=3"}));
  EXPECT_EQ(gave_up.status, 1);
  EXPECT_EQ(bytes(data_path()), before);
  ASSERT_TRUE(fs::is_directory(rescue_dir())) << gave_up.err;
  std::vector<fs::path> rescues;
  for (const auto& entry : fs::directory_iterator(rescue_dir())) rescues.push_back(entry.path());
  ASSERT_EQ(rescues.size(), 1u);
  EXPECT_EQ(gave_up.err, waiting_line + "velmor-cal: " + data_path().string() +
                             ": another copy of VELMOR kept storing the list; nothing was stored\n"
                             "The unsaved events are kept in " + rescues[0].string() + "\n");
  // Copied over the list, the rescue is the list the import made.
  other.release();
  fs::copy_file(rescues[0], data_path(), fs::copy_options::overwrite_existing);
  const std::vector<EventRecord> list = read_list();
  EXPECT_EQ(list.size(), 2u);
  EXPECT_TRUE(has(list, "Old"));
  EXPECT_TRUE(has(list, "Ann"));
}

// Random bytes of a list's length (as a damaged disk leaves them), and a
// list whose one record has a notice of 50 days.
TEST_F(CalStore, AListFileHoldingWhatNoVelmorWritesIsRefusedAndLeftAsItIs) {
  write_list({make_event("Old", on(2027, 1, 1), 1)});
  std::string noise(19 * record_size + 1, '\0');
  std::mt19937 random(20270103);
  for (char& c : noise) c = static_cast<char>(random());
  EventRecord too_long = make_event("Too long a notice", on(2027, 1, 1), 50);
  unsigned char record[record_size];
  encode_record(too_long, record);
  const std::string fifty(reinterpret_cast<const char*>(record), record_size);
  for (const std::string& content : {noise, fifty + "X"}) {
    std::ofstream(data_path(), std::ios::binary | std::ios::trunc) << content;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"agenda"}, {"export"}, {"import", cards().string()}}) {
      SCOPED_TRACE(args[0]);
      const Run refused = run(args);
      EXPECT_EQ(refused.status, 2);
      EXPECT_EQ(refused.out, "");
      EXPECT_EQ(refused.err, "velmor-cal: " + data_path().string() +
                                 ": Invalid VELMOR.DAT file, invalid file ?? new version ??\n");
      EXPECT_EQ(bytes(data_path()), content);
      EXPECT_FALSE(fs::exists(data_path().parent_path() / "velmor.bak"));
    }
  }
}

}  // namespace
