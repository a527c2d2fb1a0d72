// The interactive road in a real terminal: velmor opens the main menu,
// events are added through the prompts, the store and undo key, the fill
// and explode keys, quitting with and without the store dialog, and a new
// start that finds the list as it was left.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/data_file.h"
#include "tests/e2e/tmux_harness.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using e2e::DataFile;
using e2e::TmuxSession;
using e2e::day_of;
using e2e::find;

const std::string kVelmor = VELMOR_BUILD_DIR "/velmor";
constexpr const char* kDate = "2027-03-01 08:00:00";

TmuxSession::Options on_date() {
  TmuxSession::Options options;
  options.faketime = kDate;
  return options;
}

void expect_handed_back(TmuxSession& t) {
  EXPECT_EQ(t.stty_after(), t.stty_before());
  EXPECT_EQ(t.terminal_flags(), "0 1 0");
}

// One event through the four prompts; the save question is left open.
void type_event(TmuxSession& t, const std::vector<std::string>& fields) {
  static const char* const kHelp[4] = {"Enter date as", "Enter number of days",
                                       "Enter a reference year", "Enter a Description"};
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(t.wait_for_text(kHelp[i])) << t.dump();
    if (!fields[i].empty()) t.send_text(fields[i]);
    t.send_keys({"Enter"});
  }
  ASSERT_TRUE(t.wait_for_text("Save This Record  [Y,n]")) << t.dump();
}

// A timed message takes the key that ends it: wait until it has gone.
void wait_gone(TmuxSession& t, const std::string& text) {
  ASSERT_TRUE(t.wait_for_screen([&text](const std::vector<std::string>& rows) {
    for (const std::string& row : rows)
      if (row.find(text) != std::string::npos) return false;
    return true;
  })) << t.dump();
}

void wait_for_menu(TmuxSession& t, const std::string& view_item) {
  ASSERT_TRUE(t.wait_for_text("2.  Add New Event.")) << t.dump();
  ASSERT_TRUE(t.wait_for_text(view_item)) << t.dump();
}

TEST(MenuRoad, AddTwoEventsQuitStoringAndFindTheListAsLeft) {
  TmuxSession t(on_date());
  t.start({kVelmor});  // the first run fills the list with the holidays
  wait_for_menu(t, "3.  View 22 Events.");
  EXPECT_NE(t.row(5).find("VELMOR   Version 2.09y"), std::string::npos) << t.dump();
  EXPECT_NE(t.row(5).find("03/01/27"), std::string::npos) << t.dump();
  EXPECT_NE(t.row(8).find("1.  No Important Events."), std::string::npos) << t.dump();
  EXPECT_EQ(t.dos_attr_at(19, 10), 0x30);  // the bar on item 2
  const std::string holidays = DataFile::bytes(DataFile(t).path());

  t.send_text("a");
  ASSERT_TRUE(t.wait_for_text("VELMOR / Add Event")) << t.dump();
  EXPECT_TRUE(t.wait_for_text("Total Events: 22")) << t.dump();
  type_event(t, {"3/15", "2", "1980", "Anna's Birthday"});
  EXPECT_TRUE(t.wait_for_text("Notify on :  Saturday, March 13th, 2027   (2 Days Advance Notice)"))
      << t.dump();
  t.send_text("y");
  ASSERT_TRUE(t.wait_for_text("Total Events: 23")) << t.dump();
  type_event(t, {"T", "0", "", "Dentist"});
  t.send_keys({"Enter"});
  ASSERT_TRUE(t.wait_for_text("Total Events: 24")) << t.dump();
  ASSERT_TRUE(t.wait_for_text("Enter date as")) << t.dump();
  t.send_keys({"Escape"});

  wait_for_menu(t, "3.  View 24 Events.");
  EXPECT_TRUE(t.wait_for_text("1.  Search for 1 Important Event.")) << t.dump();
  EXPECT_TRUE(t.wait_for_text("6.  Quit\u2219")) << t.dump();  // unsaved changes
  EXPECT_EQ(t.dos_attr_at(19, 10), 0x30);

  t.send_text("q");
  ASSERT_TRUE(t.wait_for_text("Store the Changes?")) << t.dump();
  t.send_text("o");
  EXPECT_EQ(t.wait_for_exit(), 0) << t.dump();
  expect_handed_back(t);

  DataFile file(t);
  std::vector<EventRecord> stored = file.read();
  ASSERT_EQ(stored.size(), 24u);
  const EventRecord* anna = find(stored, "Anna's Birthday");
  ASSERT_TRUE(anna);
  EXPECT_EQ(anna->remind_date, day_of(2027y / March / 15));
  EXPECT_EQ(anna->advance_days, 2);
  EXPECT_EQ(anna->reference_year, 1980);
  const EventRecord* dentist = find(stored, "Dentist");
  ASSERT_TRUE(dentist);
  EXPECT_EQ(dentist->remind_date, day_of(2027y / March / 1));
  EXPECT_EQ(dentist->reference_year, -1);
  EXPECT_EQ(DataFile::bytes(file.backup()), holidays);

  // A new start finds the list as left; quitting asks nothing.
  TmuxSession again(on_date());
  fs::create_directories(DataFile(again).path().parent_path());
  fs::copy_file(file.path(), DataFile(again).path());
  again.start({kVelmor});
  wait_for_menu(again, "3.  View 24 Events.");
  EXPECT_TRUE(again.wait_for_text("1.  Search for 1 Important Event.")) << again.dump();
  EXPECT_EQ(again.row(18).find("Quit\u2219"), std::string::npos) << again.dump();
  again.send_text("q");
  EXPECT_EQ(again.wait_for_exit(), 0) << again.dump();
  expect_handed_back(again);
  EXPECT_EQ(DataFile::bytes(DataFile(again).path()), DataFile::bytes(file.path()));
}

// Every option that keeps the menu opens it, and every way of quitting an
// unchanged list ends at once with 0.
TEST(MenuRoad, OptionsOpenTheMenuAndQuittingUnchangedAsksNothing) {
  struct Case {
    std::vector<std::string> options;
    std::vector<std::string> quit;  // keys, or "click" / "right" for the mouse
    std::function<void(TmuxSession&)> check;
  } cases[] = {
      {{}, {"6"},
       [](TmuxSession& t) {
         EXPECT_EQ(t.glyph_at(14, 5), "\u2666");  // the diamond, title one column on
         EXPECT_EQ(t.glyph_at(16, 5), "V");
       }},
      {{"-m"}, {"Q"},
       [](TmuxSession& t) {
         EXPECT_EQ(t.glyph_at(14, 5), " ");
         EXPECT_EQ(t.glyph_at(15, 5), "V");
       }},
      {{"-x"}, {"F6"}, [](TmuxSession&) {}},
      {{"-c"}, {"Escape"},
       [](TmuxSession& t) {
         EXPECT_EQ(t.glyph_at(24, 11), "^") << t.dump();
         EXPECT_EQ(t.dos_attr_at(19, 10), 0x70);
       }},
      {{"-e"}, {"click"},
       [](TmuxSession& t) { EXPECT_NE(t.row(5).find("01/03/27"), std::string::npos); }},
      {{"-fill_with_reoccuring_events"}, {"right"}, [](TmuxSession&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.empty() ? "no option" : c.options[0]);
    TmuxSession t(on_date());
    std::vector<std::string> argv = {kVelmor};
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    t.start(argv);
    wait_for_menu(t, "3.  View 22 Events.");
    c.check(t);
    if (c.quit[0] == "click") t.click(14, 5);
    else if (c.quit[0] == "right") t.click(30, 12, 2);
    else t.send_keys(c.quit);
    EXPECT_EQ(t.wait_for_exit(), 0) << t.dump();
    expect_handed_back(t);
  }
}

TEST(MenuRoad, StoreUndoFillAndExplodeKeys) {
  TmuxSession t(on_date());
  t.start({kVelmor});
  wait_for_menu(t, "3.  View 22 Events.");
  DataFile file(t);
  const std::string holidays = DataFile::bytes(file.path());

  t.send_text("W");
  ASSERT_TRUE(t.wait_for_text("The Event List is Up-to-Date")) << t.dump();
  wait_gone(t, "Up-to-Date");

  t.send_text("X");
  ASSERT_TRUE(t.wait_for_text("Explode OFF")) << t.dump();
  wait_gone(t, "Explode OFF");
  t.send_text("F");
  ASSERT_TRUE(t.wait_for_text("Re-Occurring Important Event Update Utility")) << t.dump();
  ASSERT_TRUE(t.wait_for_text("Press Any Key To Continue", 15000)) << t.dump();
  t.send_text(" ");
  wait_for_menu(t, "3.  View 22 Events.");

  // An added event undone: the file's list comes back.
  t.send_text("2");
  type_event(t, {"Dec 24", "", "", "Undo me"});
  t.send_text("y");
  ASSERT_TRUE(t.wait_for_text("Total Events: 23")) << t.dump();
  t.send_keys({"Escape"});
  wait_for_menu(t, "3.  View 23 Events.");
  t.send_text("W");
  ASSERT_TRUE(t.wait_for_text("Undo")) << t.dump();
  t.send_text("u");
  wait_for_menu(t, "3.  View 22 Events.");
  EXPECT_EQ(t.row(18).find("Quit\u2219"), std::string::npos) << t.dump();

  // An added event stored with W: the dot goes, the file has it.
  t.send_text("a");
  type_event(t, {"25 Dec 2027", "3", "", "Keep me"});
  t.send_text("y");
  ASSERT_TRUE(t.wait_for_text("Total Events: 23")) << t.dump();
  t.send_keys({"Escape"});
  ASSERT_TRUE(t.wait_for_text("6.  Quit\u2219")) << t.dump();
  t.send_text("W");
  ASSERT_TRUE(t.wait_for_text("Undo")) << t.dump();
  t.send_text("o");
  wait_gone(t, "Store the Changes?");
  wait_gone(t, "Just a moment");  // shown while the save runs
  EXPECT_EQ(t.row(18).find("Quit\u2219"), std::string::npos) << t.dump();
  EXPECT_EQ(file.read().size(), 23u);
  EXPECT_TRUE(find(file.read(), "Keep me"));
  EXPECT_EQ(DataFile::bytes(file.backup()), holidays);

  t.send_text("q");
  EXPECT_EQ(t.wait_for_exit(), 0) << t.dump();
  expect_handed_back(t);
}

}  // namespace
