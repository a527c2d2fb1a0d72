// The road of a boot-time reminder in a real terminal: a data file with due
// and not-due events, velmor -o and -s, an event moved a year on, the store
// dialog, the backup, the once-a-day stamp, a first run and a refused store.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/data_file.h"
#include "tests/e2e/tmux_harness.h"

using namespace calendar;
using namespace store;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using e2e::DataFile;
using e2e::Event;
using e2e::TmuxSession;
using e2e::day_of;
using e2e::find;
using e2e::local_today;

const std::string kVelmor = VELMOR_BUILD_DIR "/velmor";

// Real clock: the once-a-day test compares the file's stamp with the real
// day, which faketime does not move consistently.
TEST(ReminderRoad, BootSearchMovesAnEventAYearOnStoresItAndRunsOnceADay) {
  const year_month_day today = local_today();
  const DayNumber t = day_of(today);
  TmuxSession first;
  DataFile file(first);
  file.write({{"Mom's Birthday", t, 0, 1950},
              {"Dentist", t + 2, 5, -1},
              {"Far away", t + 30, 5, -1}});
  const std::string old_bytes = DataFile::bytes(file.path());

  first.start({kVelmor, "-o"});
  ASSERT_TRUE(first.wait_for_text(" 1 of 2")) << first.dump();
  EXPECT_TRUE(first.wait_for_text("Mom's Birthday")) << first.dump();
  EXPECT_TRUE(first.wait_for_text("Today!")) << first.dump();
  first.send_text("y");
  // The new date for 2.5 seconds, then the next due event.
  // 29 February waits for the next leap year.
  year_month_day next = today + years{1};
  while (!next.ok()) next += years{1};
  const DayNumber moved = day_of(next);
  ASSERT_TRUE(first.wait_for_text(", " + std::to_string(static_cast<int>(next.year()))))
      << first.dump();
  ASSERT_TRUE(first.wait_for_text(" 2 of 2", 6000)) << first.dump();
  EXPECT_TRUE(first.wait_for_text("Dentist")) << first.dump();
  EXPECT_TRUE(first.wait_for_text("2 Days Advance Notice.")) << first.dump();
  first.send_keys({"Escape"});
  ASSERT_TRUE(first.wait_for_text("Store the Changes?")) << first.dump();
  first.send_text("o");
  EXPECT_EQ(first.wait_for_exit(), 1) << first.dump();
  EXPECT_EQ(first.terminal_flags(), "0 1 0");

  std::vector<EventRecord> stored = file.read();
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(find(stored, "Mom's")->remind_date, moved);
  EXPECT_EQ(DataFile::bytes(file.backup()), old_bytes);

  // The same day again: -o shows nothing, -s still searches. Each session
  // has a HOME of its own, so the stored file moves on with today's stamp,
  // as the save left it.
  TmuxSession second;
  fs::create_directories(DataFile(second).path().parent_path());
  fs::copy_file(file.path(), DataFile(second).path());
  fs::last_write_time(DataFile(second).path(), fs::file_time_type::clock::now());
  second.start({kVelmor, "-o"});
  EXPECT_EQ(second.wait_for_exit(), 0) << second.dump();
  EXPECT_EQ(second.dump().find("of 1"), std::string::npos);

  TmuxSession third;
  fs::create_directories(DataFile(third).path().parent_path());
  fs::copy_file(file.path(), DataFile(third).path());
  third.start({kVelmor, "-s"});
  ASSERT_TRUE(third.wait_for_text(" 1 of 1")) << third.dump();
  EXPECT_TRUE(third.wait_for_text("Dentist")) << third.dump();
  third.send_keys({"Escape"});
  EXPECT_EQ(third.wait_for_exit(), 1) << third.dump();
}

TEST(ReminderRoad, FirstRunCreatesTheHolidaysAndSearchesThem) {
  TmuxSession::Options options;
  options.faketime = "2027-12-20 08:00:00";
  TmuxSession t(options);
  t.start({kVelmor, "-s"});
  ASSERT_TRUE(t.wait_for_text(" 1 of 1")) << t.dump();
  EXPECT_TRUE(t.wait_for_text("Christmas Day")) << t.dump();
  EXPECT_TRUE(t.wait_for_text("5 Days Advance Notice.")) << t.dump();
  EXPECT_TRUE(t.wait_for_text("Saturday, December 25th, 2027")) << t.dump();
  t.send_keys({"Escape"});
  EXPECT_EQ(t.wait_for_exit(), 1) << t.dump();

  DataFile file(t);
  std::vector<EventRecord> stored = file.read();
  EXPECT_EQ(stored.size(), 22u);
  for (const EventRecord& e : stored) {
    EXPECT_EQ(e.description[0], 17) << e.description;
    EXPECT_GE(e.remind_date, day_of(2027y / December / 20));
  }
  EXPECT_EQ(find(stored, "Easter Sunday")->remind_date, day_of(2028y / April / 16));
}

TEST(ReminderRoad, FirstRunWithOnceADayFillsAndShowsNothing) {
  TmuxSession t;
  t.start({kVelmor, "-o"});
  EXPECT_EQ(t.wait_for_exit(), 0) << t.dump();
  EXPECT_EQ(DataFile(t).read().size(), 22u);
}

// The fill is stored at once, so the menu that follows has nothing to ask
// at the end.
TEST(ReminderRoad, FillOptionInCapitalsAddsTheHolidaysAndOpensTheMenu) {
  TmuxSession::Options options;
  options.faketime = "2027-03-01 08:00:00";
  TmuxSession t(options);
  DataFile file(t);
  file.write({{"Dentist", day_of(2027y / March / 9), 3, -1}});
  t.start({kVelmor, "-FILL_WITH_REOCCURING_EVENTS"});
  ASSERT_TRUE(t.wait_for_text("View 23 Events.")) << t.dump();
  t.send_text("q");
  EXPECT_EQ(t.wait_for_exit(), 0) << t.dump();
  EXPECT_EQ(file.read().size(), 23u);
}

// Real clock, as the once-a-day test needs. A fill with nothing to do must
// not rewrite the file: that would replace the backup and stamp the day as
// searched, so that -o on the same command line showed nothing.
TEST(ReminderRoad, AFillWithNothingToDoKeepsTheFileAndOnceADayStillSearches) {
  TmuxSession t;
  DataFile file(t);
  t.start({kVelmor, "-fill_with_reoccuring_events"});
  ASSERT_TRUE(t.wait_for_text("View 22 Events.")) << t.dump();
  t.send_text("q");
  ASSERT_EQ(t.wait_for_exit(), 0) << t.dump();
  std::vector<EventRecord> holidays = file.read();
  ASSERT_EQ(holidays.size(), 22u);
  std::vector<Event> events;
  for (const EventRecord& h : holidays)
    events.push_back({h.description, h.remind_date, h.advance_days, h.reference_year});
  events.push_back({"Dentist", day_of(local_today()), 0, -1});
  file.write(events);
  {
    std::ofstream(file.backup(), std::ios::binary | std::ios::trunc) << "the backup";
  }
  const std::string dat_bytes = DataFile::bytes(file.path());
  const auto stamp = fs::last_write_time(file.path());

  TmuxSession again;
  file.copy_to(again);
  fs::copy_file(file.backup(), DataFile(again).backup());
  fs::last_write_time(DataFile(again).path(), stamp);
  again.start({kVelmor, "-o", "-fill_with_reoccuring_events"});
  ASSERT_TRUE(again.wait_for_text(" 1 of ")) << again.dump();
  again.send_keys({"Escape"});
  EXPECT_EQ(again.wait_for_exit(), 1) << again.dump();
  DataFile stored(again);
  EXPECT_EQ(DataFile::bytes(stored.backup()), "the backup");
  EXPECT_EQ(DataFile::bytes(stored.path()), dat_bytes);
}

// After the refusal the program searches the stored file again: the dialog
// goes, the deleted event is back on a screen in its own colours, and it
// answers keys; leaving that second search ends the program with its code.
TEST(ReminderRoad, ARefusedStoreSearchesTheFileAgain) {
  TmuxSession::Options options;
  options.faketime = "2027-03-01 08:00:00";
  TmuxSession t(options);
  DataFile file(t);
  const DayNumber today = day_of(2027y / March / 1);
  file.write({{"Dentist", today + 1, 3, -1}});
  t.start({kVelmor, "-s"});
  ASSERT_TRUE(t.wait_for_text("Dentist")) << t.dump();
  t.send_text("d");
  ASSERT_TRUE(t.wait_for_text("Store the Changes?", 6000)) << t.dump();
  t.send_text("n");
  ASSERT_TRUE(t.wait_for_screen([](const std::vector<std::string>& rows) {
    return rows[9].find("Dentist") != std::string::npos &&
           rows[3].find(" 1 of 1") != std::string::npos &&
           rows[9].find("Store the Changes?") == std::string::npos &&
           rows[11].find("OKAY") == std::string::npos;
  })) << t.dump();
  EXPECT_EQ(t.terminal_flags().substr(0, 1), "1") << "the program left the screen";
  // Only a live second search moves the event and shows its new date.
  t.send_text("w");
  ASSERT_TRUE(t.wait_for_text("Tuesday, March 9th, 2027")) << t.dump();
  EXPECT_EQ(t.dos_attr_at(6, 10), 0x1F) << "the screen stayed dimmed";
  ASSERT_TRUE(t.wait_for_text("Store the Changes?", 6000)) << t.dump();
  t.send_text("o");
  EXPECT_EQ(t.wait_for_exit(), 1) << t.dump();
  EXPECT_EQ(t.terminal_flags(), "0 1 0");
  std::vector<EventRecord> stored = file.read();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].remind_date, today + 8);
}

// The common terminal size: rows 1-24 of the screen, every key and click
// there working, clicks on the items' numbers and ends included.
TEST(ReminderRoad, TwentyFourRowsShowTheSearchAndTakeItsClicks) {
  TmuxSession::Options options;
  options.faketime = "2027-03-01 08:00:00";
  options.rows = 24;
  TmuxSession t(options);
  DataFile file(t);
  const DayNumber today = day_of(2027y / March / 1);
  file.write({{"Dentist", today + 1, 3, -1}, {"Plumber", today + 2, 3, -1}});
  t.start({kVelmor, "-s"});
  ASSERT_TRUE(t.wait_for_text(" 1 of 2")) << t.dump();
  EXPECT_TRUE(t.wait_for_row(24, "Press ESC to quit")) << t.dump();
  EXPECT_NE(t.row(22).find("8.  Remind Again Next Month."), std::string::npos) << t.dump();
  t.click(7, 16);  // the "1." of Continue / Next
  ASSERT_TRUE(t.wait_for_text(" 2 of 2")) << t.dump();
  EXPECT_TRUE(t.wait_for_text("Plumber")) << t.dump();
  t.click(72, 22);  // the end of "Remind Again Next Month."
  ASSERT_TRUE(t.wait_for_text("Store the Changes?", 6000)) << t.dump();
  t.send_text("o");
  EXPECT_EQ(t.wait_for_exit(), 1) << t.dump();
  EXPECT_EQ(t.terminal_flags(), "0 1 0");
  std::vector<EventRecord> stored = file.read();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(find(stored, "Dentist")->remind_date, today + 1);
  EXPECT_EQ(find(stored, "Plumber")->remind_date, day_of(2027y / April / 3));
}

// A terminal too small for the screen: Esc leaves as leaving the search
// would, the store dialog asking first when something changed.
TEST(ReminderRoad, EscAtTheEnlargeNoticeLeavesTheSearch) {
  TmuxSession::Options options;
  options.faketime = "2027-03-01 08:00:00";
  const DayNumber today = day_of(2027y / March / 1);
  {
    TmuxSession t(options);
    DataFile file(t);
    file.write({{"Dentist", today + 1, 3, -1}});
    t.start({kVelmor, "-s"});
    ASSERT_TRUE(t.wait_for_text("Dentist")) << t.dump();
    t.tmux({"resize-window", "-x", "80", "-y", "20"});
    ASSERT_TRUE(t.wait_for_row(2, "Esc: leave")) << t.dump();
    t.send_text("d");  // dropped: nobody sees what it would delete
    t.send_keys({"Escape"});
    EXPECT_EQ(t.wait_for_exit(), 1) << t.dump();  // at once: nothing changed
    EXPECT_EQ(t.stty_after(), t.stty_before());
    EXPECT_EQ(t.terminal_flags(), "0 1 0");
    EXPECT_EQ(file.read().size(), 1u);
  }
  TmuxSession t(options);
  DataFile file(t);
  file.write({{"Dentist", today + 1, 3, -1}, {"Plumber", today + 2, 3, -1}});
  t.start({kVelmor, "-s"});
  ASSERT_TRUE(t.wait_for_text("Dentist")) << t.dump();
  t.send_text("d");
  ASSERT_TRUE(t.wait_for_text("Plumber", 6000)) << t.dump();
  t.tmux({"resize-window", "-x", "60", "-y", "25"});
  ASSERT_TRUE(t.wait_for_row(2, "Esc: leave")) << t.dump();
  t.send_keys({"Escape"});
  t.send_keys({"Escape"});  // the dialog asks already: this one waits too
  t.tmux({"resize-window", "-x", "80", "-y", "25"});
  ASSERT_TRUE(t.wait_for_text("Store the Changes?")) << t.dump();
  t.send_text("o");
  EXPECT_EQ(t.wait_for_exit(), 1) << t.dump();
  EXPECT_EQ(t.terminal_flags(), "0 1 0");
  std::vector<EventRecord> stored = file.read();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_NE(find(stored, "Plumber"), nullptr);
}

// A setting from the environment, in force from the start-up on: the same
// due event under velmor -s, then what the setting changes.
struct EnvironmentSetting {
  const char* variable;
  void (*check)(TmuxSession& t, DataFile& file);
};

void PrintTo(const EnvironmentSetting& s, std::ostream* out) { *out << s.variable; }

// EUROPEAN puts the day first in today's date and in every date typed or
// shown in numbers.
void day_first(TmuxSession& t, DataFile& file) {
  EXPECT_NE(t.row(4).find("01/03/27"), std::string::npos) << t.dump();
  EXPECT_EQ(t.glyph_at(68, 4) + t.glyph_at(69, 4) + t.glyph_at(70, 4), "01/");
  t.send_text("r");
  ASSERT_TRUE(t.wait_for_text("Enter Date:")) << t.dump();
  EXPECT_NE(t.row(17).find("02/03/27"), std::string::npos) << t.dump();
  EXPECT_TRUE(t.wait_for_text("Enter date as d/m/yy or d/m")) << t.dump();
  t.send_keys({"F1"});
  t.send_text("9/3\r");
  ASSERT_TRUE(t.wait_for_text("Tuesday, March 9th, 2027")) << t.dump();
  ASSERT_TRUE(t.wait_for_text("Store the Changes?", 6000)) << t.dump();
  t.send_text("o");
  EXPECT_EQ(t.wait_for_exit(), 1) << t.dump();
  EXPECT_EQ(file.read().at(0).remind_date, day_of(2027y / March / 9));
}

// NOCOLOR gives the monochrome screen: the highlight black on light grey,
// no coloured border of a boot-time run, and no blue.
void monochrome(TmuxSession& t, DataFile&) {
  ASSERT_TRUE(t.wait_for_text("Continue / Next")) << t.dump();
  EXPECT_EQ(t.dos_attr_at(5, 16), 0x70) << "the highlighted item";
  EXPECT_EQ(t.glyph_at(1, 1), " ") << "a border";
  // The frame, the title, the details and an item.
  for (auto [column, row] : {std::pair{2, 2}, {6, 4}, {6, 10}, {5, 18}})
    EXPECT_NE(t.dos_attr_at(column, row) >> 4 & 7, 1) << "blue at " << column << "," << row;
  t.send_keys({"Escape"});
  EXPECT_EQ(t.wait_for_exit(), 1) << t.dump();
}

class FromTheEnvironment : public ::testing::TestWithParam<EnvironmentSetting> {};

TEST_P(FromTheEnvironment, TheSettingHoldsFromTheStartUpOn) {
  TmuxSession::Options options;
  options.faketime = "2027-03-01 08:00:00";
  options.env = {{GetParam().variable, "1"}};
  TmuxSession t(options);
  DataFile file(t);
  file.write({{"Dentist", day_of(2027y / March / 2), 3, -1}});
  t.start({kVelmor, "-s"});
  ASSERT_TRUE(t.wait_for_text("Dentist")) << t.dump();
  GetParam().check(t, file);
}

INSTANTIATE_TEST_SUITE_P(ReminderRoad, FromTheEnvironment,
                         ::testing::Values(EnvironmentSetting{"EUROPEAN", day_first},
                                           EnvironmentSetting{"NOCOLOR", monochrome}),
                         [](const auto& info) { return std::string(info.param.variable); });

}  // namespace
