// The menu and the boot-time reminder while another copy of the program
// holds the store's lock past the 10 s after which a store once went on
// without it: they say that they wait, write nothing meanwhile, go back
// with the changes kept on Esc, and store once the lock is free, taking in
// what the other copy stored.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/data_file.h"
#include "tests/e2e/tmux_harness.h"
#include "tests/support/eventually.h"
#include "tests/support/lock_holder.h"

using namespace calendar;
using namespace store;

namespace {

using e2e::DataFile;
using e2e::TmuxSession;
using e2e::on_date;
using e2e::day_of;
using e2e::find;
using namespace std::chrono;

const std::string kVelmor = VELMOR_BUILD_DIR "/velmor";
const char* const kWaiting = "Waiting for another copy of VELMOR to store...";
constexpr auto kPastTheOldWait = milliseconds(10500);

// The store waits, showing so, for longer than the old wait, and the file
// stays as it was all the while.
void expect_waiting_without_writing(TmuxSession& t, const DataFile& file) {
  const std::string before = DataFile::bytes(file.path());
  ASSERT_TRUE(t.wait_for_text(kWaiting)) << t.dump();
  const auto gave_in = [&] {
    return DataFile::bytes(file.path()) != before || !t.wait_for_text(kWaiting, 0);
  };
  ASSERT_TRUE(test_support::never_within(kPastTheOldWait, gave_in))
      << "stored without the lock, or stopped waiting\n" << t.dump();
}

bool without(TmuxSession& t, const std::string& text) {
  return t.wait_for_screen([&text](const std::vector<std::string>& rows) {
    for (const std::string& row : rows)
      if (row.find(text) != std::string::npos) return false;
    return true;
  });
}

TEST(StoreTurn, TheMenuWaitsGoesBackOnEscAndStoresWhenTheLockIsFree) {
  TmuxSession t(on_date());
  DataFile file(t);
  file.write({{"Old event", day_of(2027y / June / 1), 0, -1}});
  test_support::LockHolder other(file.lock_file().string());
  ASSERT_TRUE(other.held());
  t.start({kVelmor});
  ASSERT_TRUE(t.wait_for_text("3.  View 1 Event.")) << t.dump();
  e2e::add_through_form(t, {"4/1", "", "", "Alpha"});
  t.send_keys({"Escape"});
  ASSERT_TRUE(t.wait_for_text("6.  Quit\u2219")) << t.dump();

  t.send_text("W");
  ASSERT_TRUE(t.wait_for_text("Undo")) << t.dump();
  t.send_text("o");
  expect_waiting_without_writing(t, file);
  // Esc: the menu again, the change still to store.
  t.send_keys({"Escape"});
  ASSERT_TRUE(without(t, kWaiting)) << t.dump();
  ASSERT_TRUE(without(t, "Just a moment")) << t.dump();
  EXPECT_TRUE(t.wait_for_text("6.  Quit\u2219")) << t.dump();
  EXPECT_TRUE(t.wait_for_text("3.  View 2 Events.")) << t.dump();

  // Quitting stores: it waits again, the other copy stores and lets go.
  t.send_text("q");
  ASSERT_TRUE(t.wait_for_text("Store the Changes?")) << t.dump();
  t.send_text("o");
  ASSERT_TRUE(t.wait_for_text(kWaiting)) << t.dump();
  file.write_as_another_copy({{"Old event", day_of(2027y / June / 1), 0, -1},
                              {"Bravo", day_of(2027y / May / 1), 0, -1}});
  other.release();
  EXPECT_EQ(t.wait_for_exit(), 0) << t.dump();
  std::vector<EventRecord> stored = file.read();
  EXPECT_EQ(stored.size(), 3u);
  EXPECT_TRUE(find(stored, "Old event"));
  EXPECT_TRUE(find(stored, "Alpha"));
  EXPECT_TRUE(find(stored, "Bravo"));
}

// The login reminder: Esc in the wait searches the list as it is in memory
// again (the moved event is no longer due) and asks to store once more.
TEST(StoreTurn, TheReminderWaitsGoesBackOnEscAndStoresWhenTheLockIsFree) {
  TmuxSession t(on_date());
  DataFile file(t);
  const DayNumber today = day_of(2027y / March / 1);
  file.write({{"Dentist", today + 1, 3, -1}});
  test_support::LockHolder other(file.lock_file().string());
  ASSERT_TRUE(other.held());
  t.start({kVelmor, "-s"});
  ASSERT_TRUE(t.wait_for_text("Dentist")) << t.dump();
  t.send_text("w");
  ASSERT_TRUE(t.wait_for_text("Tuesday, March 9th, 2027")) << t.dump();
  ASSERT_TRUE(t.wait_for_text("Store the Changes?", 6000)) << t.dump();
  t.send_text("o");
  expect_waiting_without_writing(t, file);
  t.send_keys({"Escape"});
  ASSERT_TRUE(without(t, kWaiting)) << t.dump();
  ASSERT_TRUE(t.wait_for_text("Store the Changes?", 6000)) << t.dump();
  t.send_text("o");
  ASSERT_TRUE(t.wait_for_text(kWaiting)) << t.dump();
  file.write_as_another_copy({{"Dentist", today + 1, 3, -1}, {"Other copy's", today + 20, 0, -1}});
  other.release();
  EXPECT_EQ(t.wait_for_exit(), 1) << t.dump();
  std::vector<EventRecord> stored = file.read();
  ASSERT_EQ(stored.size(), 2u);
  ASSERT_TRUE(find(stored, "Dentist"));
  EXPECT_EQ(find(stored, "Dentist")->remind_date, today + 8);
  EXPECT_TRUE(find(stored, "Other copy's"));
}

}  // namespace
