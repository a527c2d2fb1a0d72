// View and browse in a real terminal: a search with a wildcard, a date
// changed by mouse and filed when the user goes on, a deletion, a holiday
// event whose date cannot be changed, and the list stored as left.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/data_file.h"
#include "tests/e2e/tmux_harness.h"

using namespace store;

namespace {

using namespace std::chrono;
using e2e::DataFile;
using e2e::TmuxSession;
using e2e::day_of;

const std::string kVelmor = VELMOR_BUILD_DIR "/velmor";

bool on_row(TmuxSession& t, int row, const std::string& text) {
  return t.wait_for_screen([&](const std::vector<std::string>& rows) {
    return rows.size() >= static_cast<std::size_t>(row) &&
           rows[row - 1].find(text) != std::string::npos;
  });
}

// The item of the left column at row is highlighted (black on cyan).
bool highlighted(TmuxSession& t, int row, int timeout_ms = 5000) {
  return t.wait_for_screen(
      [&](const std::vector<std::string>&) { return t.dos_attr_at(8, row) == 0x30; }, timeout_ms);
}

// The counter and the description of the event shown.
void expect_shown(TmuxSession& t, const std::string& counter, const std::string& description) {
  ASSERT_TRUE(on_row(t, 4, counter)) << t.dump();
  ASSERT_TRUE(on_row(t, 14, description)) << t.dump();
}

TEST(ViewRoad, SearchChangeDeleteAndAHolidayThenStore) {
  TmuxSession::Options options;
  options.faketime = "2027-03-01 08:00:00";  // a Monday
  TmuxSession t(options);
  DataFile file(t);
  file.write({
      {"Call Ann", day_of(2027y / March / 2), 0, -1},
      {"Call Bob", day_of(2027y / March / 3), 0, -1},
      {"Dentist", day_of(2027y / March / 4), 0, -1},
      {"\x11\x11\x11 St. Patrick's Day \x10\x10\x10", day_of(2027y / March / 17), 20, -1},
  });
  t.start({kVelmor});
  ASSERT_TRUE(t.wait_for_text("3.  View 4 Events.")) << t.dump();

  t.send_text("3");
  ASSERT_TRUE(t.wait_for_text("Enter all or part of an Event Description for Search,"))
      << t.dump();
  t.send_text("c?ll");
  t.send_keys({"Enter"});
  expect_shown(t, "VELMOR / View Event    1 of 2", "Call Ann");
  EXPECT_NE(t.row(8).find("Tuesday, March 2nd, 2027"), std::string::npos) << t.dump();
  EXPECT_NE(t.row(8).find("1 Day Away."), std::string::npos) << t.dump();

  t.click(50, 18);  // item 4
  ASSERT_TRUE(t.wait_for_text("Enter Date:")) << t.dump();
  t.send_keys({"F1"});
  t.send_text("3/20");
  t.send_keys({"Enter"});
  ASSERT_TRUE(on_row(t, 8, "Saturday, March 20th, 2027")) << t.dump();
  expect_shown(t, "1 of 2", "Call Ann");
  t.click(10, 18);  // item 1: filed at its new place
  expect_shown(t, "2 of 2", "Call Bob");
  t.send_keys({"Space"});  // Ann is met again and passed over: back to the menu
  ASSERT_TRUE(t.wait_for_text("2.  Add New Event.")) << t.dump();

  t.send_text("V");  // all events, without a search text
  expect_shown(t, "1 of 4", "Call Bob");
  t.send_text("d");
  ASSERT_TRUE(t.wait_for_text("Record Deleted")) << t.dump();
  expect_shown(t, "2 of 4", "Dentist");
  t.send_keys({"Space"});
  expect_shown(t, "3 of 4", "St. Patrick's Day");
  EXPECT_EQ(t.dos_attr_at(6, 14), 0x1C);  // due: the markers light red
  EXPECT_EQ(t.dos_attr_at(10, 14), 0x1F);
  EXPECT_EQ(t.dos_attr_at(45, 18), 0x10);  // item 4 disabled
  t.send_keys({"End"});  // item 3 for a holiday event
  ASSERT_TRUE(highlighted(t, 22)) << t.dump();
  t.send_text("4");  // refused: only a beep, which the terminal does not show
  // Keys typed ahead of a read are discarded: Home until it took effect.
  bool home = false;
  for (int i = 0; i < 20 && !home; ++i) {
    t.send_keys({"Home"});
    home = highlighted(t, 18, 250);
  }
  ASSERT_TRUE(home) << t.dump();
  EXPECT_EQ(t.row(18).find("Enter Date:"), std::string::npos) << t.dump();
  t.click(35, 24);  // the Esc label
  ASSERT_TRUE(t.wait_for_text("2.  Add New Event.")) << t.dump();

  t.send_text("q");
  ASSERT_TRUE(t.wait_for_text("Store the Changes?")) << t.dump();
  t.send_text("o");
  EXPECT_EQ(t.wait_for_exit(), 0) << t.dump();

  std::vector<EventRecord> stored = file.read();
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_STREQ(stored[0].description, "Dentist");
  EXPECT_STREQ(stored[1].description, "\x11\x11\x11 St. Patrick's Day \x10\x10\x10");
  EXPECT_STREQ(stored[2].description, "Call Ann");
  EXPECT_EQ(stored[2].remind_date, day_of(2027y / March / 20));
  EXPECT_EQ(stored[1].remind_date, day_of(2027y / March / 17));
}

}  // namespace
