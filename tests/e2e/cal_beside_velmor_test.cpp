// velmor-cal in a real terminal: it writes its lines and hands nothing back
// because it takes nothing over; and an import, or a notification's move,
// while velmor's menu is open survives the menu's own store.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/data_file.h"
#include "tests/e2e/tmux_harness.h"
#include "tests/support/faketime.h"
#include "tests/support/session_bus.h"

using namespace store;

namespace {

using namespace std::chrono;
using e2e::DataFile;
using e2e::TmuxSession;
using e2e::on_date;
using e2e::day_of;

const std::string kVelmor = VELMOR_BUILD_DIR "/velmor";
const std::string kVelmorCal = VELMOR_BUILD_DIR "/velmor-cal";

// The event lies two days after the session's 1 March 2027, inside the seven days asked for, and
// its age is 2027 - 1990 = 37. The byte \x94 is ö in code page 437, so the expected line also
// checks the conversion to UTF-8.
TEST(VelmorCal, AnAgendaInATerminalLeavesItAsItWas) {
  TmuxSession t(on_date());
  DataFile(t).write({{"Birthday: J\x94rg", day_of(2027y / March / 3), 5, 1990}});
  t.start({kVelmorCal, "agenda", "--days", "7"});
  EXPECT_EQ(t.wait_for_exit(), 0) << t.dump();
  EXPECT_TRUE(t.wait_for_text("2027-03-03 Wed  in 2 days        Birthday: Jörg  (37 Years Old)"))
      << t.dump();
  EXPECT_EQ(t.stty_after(), t.stty_before());
  // The same three flags a full-screen program must hand back: main screen, cursor shown, no mouse
  // reports.
  EXPECT_EQ(t.terminal_flags(), "0 1 0");
  EXPECT_EQ(t.stderr_text(), "");
}

// velmor's menu with an event added and not yet stored.
void open_menu_with_a_change(TmuxSession& t) {
  // The menu shows how many events it loaded, so the data file must hold exactly one event before
  // this call.
  t.start({kVelmor});
  ASSERT_TRUE(t.wait_for_text("3.  View 1 Event.")) << t.dump();
  e2e::add_through_form(t, {"4/1", "", "", "From the menu"});
  // After saving, the add screen waits for a next event; Escape goes back to the menu with the new
  // event held only in the running program.
  t.send_keys({"Escape"});
  ASSERT_TRUE(t.wait_for_text("2.  Add New Event.")) << t.dump();
}

void quit_menu_storing(TmuxSession& t) {
  t.send_text("q");
  ASSERT_TRUE(t.wait_for_text("Store the Changes?")) << t.dump();
  t.send_text("o");
  // Waiting for the exit makes sure the store is finished before a caller reads the file.
  EXPECT_EQ(t.wait_for_exit(), 0) << t.dump();
}

// velmor-cal as a script or a timer runs it, on the session's faked day.
std::vector<std::string> cal_command(const TmuxSession& t, const std::vector<std::string>& env,
                                     const std::vector<std::string>& args) {
  // Passing the session's HOME makes velmor-cal work on the same data file as the open menu.
  return test_support::faked_command(t.home(), "2027-03-01 08:00:00", kVelmorCal, args, env);
}

TEST(VelmorCal, AMonthInATerminalShowsTheEventDaysBoldAndTodayReversed) {
  TmuxSession t(on_date());
  DataFile(t).write({{"Birthday: J\x94rg", day_of(2027y / March / 3), 5, 1990},
                     {"Dentist", day_of(2027y / March / 1), 0, -1}});
  t.start({kVelmorCal, "month"});
  EXPECT_EQ(t.wait_for_exit(), 0) << t.dump();
  ASSERT_TRUE(t.wait_for_text("2027-03-03 Wed  in 2 days        Birthday: Jörg  (37 Years Old)")) << t.dump();
  // March 2027 starts on a Monday: row 3 holds " 1  2  3".
  ASSERT_EQ(t.row(3).substr(0, 12), "    1  2  3 ") << t.dump();
  // Columns count from 1: four blanks put the 1 in column 5, and each later day is three columns
  // on, at 8 and 11.
  const e2e::CellLook first = t.look_at(5, 3), second = t.look_at(8, 3), third = t.look_at(11, 3);
  EXPECT_TRUE(first.bold && first.reverse) << "today, with an event";
  // 2 March is neither today nor an event day, so it shows that the looks are not given to the
  // whole row.
  EXPECT_FALSE(second.bold || second.reverse);
  EXPECT_TRUE(third.bold && !third.reverse);
  EXPECT_EQ(t.glyph_at(12, 3), " ") << "no '*' on a terminal";
}

TEST(VelmorCal, AnImportWhileTheMenuIsOpenSurvivesTheMenusStore) {
  TmuxSession t(on_date());
  DataFile(t).write({{"Dentist", day_of(2027y / March / 20), 2, -1}});
  open_menu_with_a_change(t);

  // Meanwhile, from a script.
  const std::string cards = t.dir() + "/contacts.vcf";
  std::ofstream(cards) << "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann\r\nBDAY:1990-05-15\r\nEND:VCARD\r\n";
  int status = -1;
  const std::string out = e2e::run_command(cal_command(t, {}, {"import", cards}), &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(out, "1 event added, 0 already there, 0 skipped\n");

  // The menu loaded its list before Ann was imported, so writing that list out as it stands would
  // lose her. The store has to keep the file's newer event next to its own.
  quit_menu_storing(t);
  const std::vector<EventRecord> stored = DataFile(t).read();
  EXPECT_TRUE(e2e::find(stored, "Dentist"));
  EXPECT_TRUE(e2e::find(stored, "From the menu"));
  EXPECT_TRUE(e2e::find(stored, "Birthday: Ann"));
}

TEST(VelmorCal, ANotificationsMoveWhileTheMenuIsOpenSurvivesTheMenusStore) {
  TmuxSession t(on_date());
  // With two days of advance, the event of 2 March is already due for a reminder on 1 March.
  DataFile(t).write({{"Dentist", day_of(2027y / March / 2), 2, -1}});
  open_menu_with_a_change(t);

  test_support::SessionBus bus;
  std::vector<std::string> argv =
      cal_command(t, {"DBUS_SESSION_BUS_ADDRESS=" + bus.address()}, {"notify"});
  std::vector<char*> args;
  // The pointers lead into the strings of argv, which must stay unchanged until the spawn; the
  // closing null ends the list.
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t notify = -1;
  // Started without waiting, because velmor-cal has to keep running until the test answers its
  // notification.
  ASSERT_EQ(posix_spawnp(&notify, "env", nullptr, nullptr, args.data(), environ), 0);
  ASSERT_EQ(bus.wait_for_notifications(1).size(), 1u);
  bus.invoke_action(1, "week");
  int status = -1;
  // WNOHANG makes waitpid return 0 while the child runs, so the wait can be polled. Once it has
  // ended, its move is finished and the menu can store after it.
  ASSERT_TRUE(test_support::eventually([&] { return ::waitpid(notify, &status, WNOHANG) == notify; }));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  quit_menu_storing(t);
  const std::vector<EventRecord> stored = DataFile(t).read();
  const EventRecord* dentist = e2e::find(stored, "Dentist");
  ASSERT_TRUE(dentist);
  // The week action adds seven days, 2 March to 9 March, although the menu still held the old date
  // when it stored.
  EXPECT_EQ(dentist->remind_date, day_of(2027y / March / 9));
  EXPECT_TRUE(e2e::find(stored, "From the menu"));
}

}  // namespace
