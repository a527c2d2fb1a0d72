// The interactive road in a real terminal: velmor opens the main menu,
// events are added through the prompts, the store and undo key, the fill
// and explode keys, quitting with and without the store dialog, and a new
// start that finds the list as it was left.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/data_file.h"
#include "tests/e2e/tmux_harness.h"

using namespace store;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using e2e::DataFile;
using e2e::TmuxSession;
using e2e::on_date;
using e2e::day_of;
using e2e::find;
using e2e::type_event;

const std::string kVelmor = VELMOR_BUILD_DIR "/velmor";
constexpr const char* kDate = "2027-03-01 08:00:00";

void expect_handed_back(TmuxSession& t) {
  EXPECT_EQ(t.stty_after(), t.stty_before());
  EXPECT_EQ(t.terminal_flags(), "0 1 0");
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

// The printout's target: a file in a directory of the test's own.
std::string printer_file() {
  char pattern[] = "/tmp/velmor-menu-printer-XXXXXX";
  if (!mkdtemp(pattern)) return "/nonexistent/printout";
  return std::string(pattern) + "/printout";
}

std::string file_bytes(const std::string& path) { return DataFile::bytes(path); }

TEST(MenuRoad, AddViewChangeSearchDeletePrintStoreAndFindTheListAsLeft) {
  TmuxSession::Options options = on_date(kDate);
  const std::string printout = printer_file();
  options.env = {{"VELMOR_PRINTER", printout}};
  TmuxSession t(options);
  t.start({kVelmor});  // the first run fills the list with the holidays
  wait_for_menu(t, "3.  View 22 Events.");
  EXPECT_NE(t.row(5).find("VELMOR   Version 2.09y"), std::string::npos) << t.dump();
  EXPECT_NE(t.row(5).find("03/01/27"), std::string::npos) << t.dump();
  EXPECT_NE(t.row(8).find("1.  No Important Events."), std::string::npos) << t.dump();
  EXPECT_EQ(t.dos_attr_at(19, 10), 0x30);  // the bar on item 2
  EXPECT_EQ(t.glyph_at(56, 18), "\u2219");  // the printer is ready
  const std::string holidays = DataFile::bytes(DataFile(t).path());

  // Add two events.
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

  // View all: both in date order; Anna's date moves to 20 April.
  t.send_text("V");
  ASSERT_TRUE(t.wait_for_text("VELMOR / View Event")) << t.dump();
  ASSERT_TRUE(t.wait_for_row(4, " 1 of 24 ")) << t.dump();
  EXPECT_TRUE(t.wait_for_row(14, "Dentist")) << t.dump();
  t.send_text(" ");
  ASSERT_TRUE(t.wait_for_row(4, " 2 of 24 ")) << t.dump();
  EXPECT_TRUE(t.wait_for_row(14, "Anna's Birthday")) << t.dump();
  EXPECT_TRUE(t.wait_for_text("Reference Year is 1980")) << t.dump();
  t.send_text("r");
  ASSERT_TRUE(t.wait_for_text("Enter Date:")) << t.dump();
  t.send_keys({"F1"});
  t.send_text("4/20");
  t.send_keys({"Enter"});
  ASSERT_TRUE(t.wait_for_text("Tuesday, April 20th, 2027")) << t.dump();
  wait_gone(t, "Enter Date:");
  t.send_keys({"Escape"});
  wait_for_menu(t, "3.  View 24 Events.");

  // A search with a wildcard finds the dentist, who is deleted.
  t.send_text("v");
  ASSERT_TRUE(t.wait_for_text("Enter all or part of an Event Description")) << t.dump();
  t.send_text("de?tis*");
  t.send_keys({"Enter"});
  ASSERT_TRUE(t.wait_for_row(4, " 1 of 1 ")) << t.dump();
  EXPECT_TRUE(t.wait_for_row(14, "Dentist")) << t.dump();
  t.send_text("d");
  ASSERT_TRUE(t.wait_for_text("Record Deleted")) << t.dump();
  wait_for_menu(t, "3.  View 23 Events.");
  EXPECT_TRUE(t.wait_for_text("1.  No Important Events.")) << t.dump();

  t.send_text("v");
  ASSERT_TRUE(t.wait_for_text("Enter all or part of an Event Description")) << t.dump();
  t.send_keys({"F1"});
  t.send_text("*BIRTH?AY");
  t.send_keys({"Enter"});
  ASSERT_TRUE(t.wait_for_row(4, " 1 of 1 ")) << t.dump();
  EXPECT_TRUE(t.wait_for_row(14, "Anna's Birthday")) << t.dump();
  EXPECT_TRUE(t.wait_for_row(8, "Tuesday, April 20th, 2027")) << t.dump();
  t.send_keys({"Escape"});
  wait_for_menu(t, "3.  View 23 Events.");

  // The printout: two pages of the 23 events, a form feed between them and
  // one at the end.
  t.send_text("p");
  ASSERT_TRUE(t.wait_for_screen([&](const std::vector<std::string>&) {
    const std::string bytes = file_bytes(printout);
    return !bytes.empty() && bytes.back() == '\f';
  })) << t.dump();
  wait_gone(t, "Printing...");
  const std::string printed = file_bytes(printout);
  const std::string header =
      "\n\n\n\r    VELMOR Important Event List          03/01/27           Page ";
  // Marks for due and overdue, the date in 40 columns, the reference year.
  auto date_line = [](const std::string& date, const std::string& year) {
    return "       " + date + std::string(40 - date.size(), ' ') + year + "\n\r";
  };
  EXPECT_EQ(printed.rfind(header + "1\n\n\n\r" + date_line("Sunday, March 21st, 2027", "") +
                              "       Notify 1 Day in Advance on Saturday, March 20th, 2027\n\r"
                              "       *** First Day of Spring ***\n\n\r",
                          0),
            0u)
      << printed.substr(0, 300);
  EXPECT_NE(printed.find(date_line("Tuesday, April 20th, 2027", "Reference Year: 1980") +
                         "       Notify 2 Days in Advance on Sunday, April 18th, 2027\n\r"
                         "       Anna's Birthday\n\n\r"),
            std::string::npos)
      << printed;
  EXPECT_EQ(printed.find("Dentist"), std::string::npos);
  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\f'), 2);
  EXPECT_NE(printed.find("\f" + header + "2\n\n\n\r"), std::string::npos);
  EXPECT_EQ(printed.find(header + "3"), std::string::npos);

  // Quit storing.
  t.send_text("q");
  ASSERT_TRUE(t.wait_for_text("Store the Changes?")) << t.dump();
  t.send_text("o");
  EXPECT_EQ(t.wait_for_exit(), 0) << t.dump();
  expect_handed_back(t);

  DataFile file(t);
  std::vector<EventRecord> stored = file.read();
  ASSERT_EQ(stored.size(), 23u);
  const EventRecord* anna = find(stored, "Anna's Birthday");
  ASSERT_TRUE(anna);
  EXPECT_EQ(anna->remind_date, day_of(2027y / April / 20));
  EXPECT_EQ(anna->notify_date, day_of(2027y / April / 18));
  EXPECT_EQ(anna->advance_days, 2);
  EXPECT_EQ(anna->reference_year, 1980);
  EXPECT_FALSE(find(stored, "Dentist"));
  EXPECT_EQ(DataFile::bytes(file.backup()), holidays);

  // A new start finds the list as left; quitting asks nothing.
  TmuxSession again(on_date(kDate));
  file.copy_to(again);
  again.start({kVelmor});
  wait_for_menu(again, "3.  View 23 Events.");
  EXPECT_TRUE(again.wait_for_text("1.  No Important Events.")) << again.dump();
  EXPECT_EQ(again.row(18).find("Quit\u2219"), std::string::npos) << again.dump();
  again.send_text("V");
  ASSERT_TRUE(again.wait_for_row(4, " 1 of 23 ")) << again.dump();
  again.send_keys({"Escape"});
  wait_for_menu(again, "3.  View 23 Events.");
  again.send_text("q");
  EXPECT_EQ(again.wait_for_exit(), 0) << again.dump();
  expect_handed_back(again);
  EXPECT_EQ(DataFile::bytes(DataFile(again).path()), DataFile::bytes(file.path()));
  fs::remove_all(fs::path(printout).parent_path());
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
    TmuxSession t(on_date(kDate));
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

// A terminal's answer to another program's colour query, a status string
// and a stray string end are no keys: the menu does not quit, a half-typed
// date stays; a lone Esc still leaves.
TEST(MenuRoad, WhatTheTerminalSendsUnaskedIsNoKey) {
  const std::string answers = "\x1b]11;rgb:0000/0000/0000\x1b\\";
  TmuxSession t(on_date(kDate));
  t.start({kVelmor});
  wait_for_menu(t, "3.  View 22 Events.");
  t.send_bytes(answers);
  t.send_bytes("\x1b\\");
  t.send_bytes("\x1bP1$r0m\x1b\\\x1b]10;rgb:ffff/ffff/ffff\x07");
  t.send_text("2");
  ASSERT_TRUE(t.wait_for_text("Enter date as")) << t.dump();
  t.send_text("12/2");
  ASSERT_TRUE(t.wait_for_text("Enter Date:  12/2")) << t.dump();
  t.send_bytes(answers);
  t.send_text("5");
  ASSERT_TRUE(t.wait_for_text("Enter Date:  12/25 ")) << t.dump();
  t.send_keys({"Escape"});
  wait_for_menu(t, "3.  View 22 Events.");
  t.send_text("6");
  EXPECT_EQ(t.wait_for_exit(), 0) << t.dump();
  expect_handed_back(t);
}

TEST(MenuRoad, StoreUndoFillAndExplodeKeys) {
  TmuxSession t(on_date(kDate));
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

// Item 4 and the dot follow the printer while the menu waits: a FIFO is
// not ready without a reader and ready as soon as one opens it.
TEST(MenuRoad, PrinterItemAndDotFollowAFifoReader) {
  const std::string fifo = printer_file();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  TmuxSession::Options options = on_date(kDate);
  options.env = {{"VELMOR_PRINTER", fifo}};
  TmuxSession t(options);
  t.start({kVelmor});
  wait_for_menu(t, "3.  View 22 Events.");
  EXPECT_EQ(t.glyph_at(56, 18), " ");
  EXPECT_EQ(t.dos_attr_at(24, 14), 0x10);  // item 4 black, no hot letter
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_TRUE(t.wait_for_screen([&t](const std::vector<std::string>&) {
    return t.glyph_at(56, 18) == "\u2219" && t.dos_attr_at(24, 14) == 0x1E;
  })) << t.dump();
  t.send_text("q");
  EXPECT_EQ(t.wait_for_exit(), 0) << t.dump();
  ::close(reader);
  fs::remove_all(fs::path(fifo).parent_path());
}

// Cancel at the end stores nothing, and the program still ends with 0.
TEST(MenuRoad, QuitWithChangesAndCancelStoresNothing) {
  TmuxSession t(on_date(kDate));
  t.start({kVelmor});
  wait_for_menu(t, "3.  View 22 Events.");
  const std::string holidays = DataFile::bytes(DataFile(t).path());
  t.send_keys({"F2"});
  type_event(t, {"12/24", "1", "", "Forgotten"});
  t.send_text("y");
  ASSERT_TRUE(t.wait_for_text("Total Events: 23")) << t.dump();
  t.send_keys({"Escape"});
  wait_for_menu(t, "3.  View 23 Events.");
  t.send_keys({"Escape"});
  ASSERT_TRUE(t.wait_for_text("Cancel")) << t.dump();
  t.send_text("c");
  EXPECT_EQ(t.wait_for_exit(), 0) << t.dump();
  expect_handed_back(t);
  EXPECT_EQ(DataFile::bytes(DataFile(t).path()), holidays);
}

// A closed terminal (SIGHUP) or a shutdown (SIGTERM) with an added event
// unsaved: the event is stored, the previous list kept as the backup, and
// the next start finds it. Once from the menu, once from the add screen's
// next form.
TEST(MenuRoad, HangUpOrShutdownStoresTheAddedEvent) {
  struct Case {
    int sig;
    bool back_in_menu;
  } cases[] = {{SIGHUP, true}, {SIGTERM, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(strsignal(c.sig));
    TmuxSession t(on_date(kDate));
    t.start({kVelmor});
    wait_for_menu(t, "3.  View 22 Events.");
    DataFile file(t);
    const std::string holidays = DataFile::bytes(file.path());
    t.send_text("a");
    type_event(t, {"Dec 24", "2", "1990", "Kept at hang-up"});
    t.send_text("y");
    ASSERT_TRUE(t.wait_for_text("Total Events: 23")) << t.dump();
    ASSERT_TRUE(t.wait_for_text("Enter date as")) << t.dump();
    if (c.back_in_menu) {
      t.send_keys({"Escape"});
      ASSERT_TRUE(t.wait_for_text("6.  Quit\u2219")) << t.dump();
    }
    EXPECT_EQ(DataFile::bytes(file.path()), holidays);  // nothing stored yet
    t.signal(c.sig);
    EXPECT_EQ(t.wait_for_exit(), 128 + c.sig) << t.dump();
    expect_handed_back(t);
    std::vector<EventRecord> stored = file.read();
    ASSERT_EQ(stored.size(), 23u);
    const EventRecord* kept = find(stored, "Kept at hang-up");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->remind_date, day_of(2027y / December / 24));
    EXPECT_EQ(kept->advance_days, 2);
    EXPECT_EQ(kept->reference_year, 1990);
    EXPECT_EQ(DataFile::bytes(file.backup()), holidays);

    TmuxSession again(on_date(kDate));
    file.copy_to(again);
    again.start({kVelmor});
    wait_for_menu(again, "3.  View 23 Events.");
    EXPECT_EQ(again.row(18).find("Quit\u2219"), std::string::npos) << again.dump();
    again.send_text("v");
    ASSERT_TRUE(again.wait_for_text("Enter all or part of an Event Description")) << again.dump();
    again.send_text("*hang-up");
    again.send_keys({"Enter"});
    ASSERT_TRUE(again.wait_for_row(4, " 1 of 1 ")) << again.dump();
    EXPECT_TRUE(again.wait_for_row(14, "Kept at hang-up")) << again.dump();
    again.send_keys({"Escape"});
    wait_for_menu(again, "3.  View 23 Events.");
    again.send_text("q");
    EXPECT_EQ(again.wait_for_exit(), 0) << again.dump();
  }
}

}  // namespace
