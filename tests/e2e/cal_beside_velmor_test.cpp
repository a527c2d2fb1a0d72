// velmor-cal in a real terminal: it writes its lines and hands nothing back
// because it takes nothing over; and an import while velmor's menu is open
// survives the menu's own store.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/data_file.h"
#include "tests/e2e/tmux_harness.h"
#include "tests/support/faketime.h"

namespace {

using namespace std::chrono;
using e2e::DataFile;
using e2e::TmuxSession;
using e2e::day_of;

// Both tests seed a session's data file through the store itself, then run the real programs
// against that HOME with the clock faked to 1 March 2027. The second has two processes share one
// file, and its order matters: the menu loads, takes an unsaved event, the import writes the file,
// and only then does the menu store.
const std::string kVelmor = VELMOR_BUILD_DIR "/velmor";
const std::string kVelmorCal = VELMOR_BUILD_DIR "/velmor-cal";

TmuxSession::Options on_date() {
  TmuxSession::Options options;
  options.faketime = "2027-03-01 08:00:00";
  return options;
}

TEST(VelmorCal, AnAgendaInATerminalLeavesItAsItWas) {
  TmuxSession t(on_date());
  // The temporary DataFile unsets XDG_DATA_HOME when this statement ends, so the program started
  // next finds the file from its own HOME. 3 March is 2 days ahead, inside the 7 asked for, and
  // 2027 - 1990 gives the 37 years.
  DataFile(t).write({{"Birthday: J\x94rg", day_of(2027y / March / 3), 5, 1990}});
  t.start({kVelmorCal, "agenda", "--days", "7"});
  EXPECT_EQ(t.wait_for_exit(), 0) << t.dump();
  EXPECT_TRUE(t.wait_for_text("2027-03-03 Wed  in 2 days        Birthday: Jörg  (37 Years Old)"))
      << t.dump();
  EXPECT_EQ(t.stty_after(), t.stty_before());
  EXPECT_EQ(t.terminal_flags(), "0 1 0");
  EXPECT_EQ(t.stderr_text(), "");
}

TEST(VelmorCal, AnImportWhileTheMenuIsOpenSurvivesTheMenusStore) {
  TmuxSession t(on_date());
  DataFile(t).write({{"Dentist", day_of(2027y / March / 20), 2, -1}});
  t.start({kVelmor});
  // The count shows that the menu has loaded the seeded file, so the import below changes it
  // behind a list already in memory.
  ASSERT_TRUE(t.wait_for_text("3.  View 1 Event.")) << t.dump();
  // A change in the menu, not yet stored.
  t.send_text("a");
  ASSERT_TRUE(t.wait_for_text("Enter date as")) << t.dump();
  t.send_text("4/1");
  t.send_keys({"Enter"});
  ASSERT_TRUE(t.wait_for_text("Enter number of days")) << t.dump();
  t.send_keys({"Enter"});
  ASSERT_TRUE(t.wait_for_text("Enter a reference year")) << t.dump();
  t.send_keys({"Enter"});
  ASSERT_TRUE(t.wait_for_text("Enter a Description")) << t.dump();
  t.send_text("From the menu");
  t.send_keys({"Enter"});
  ASSERT_TRUE(t.wait_for_text("Save This Record  [Y,n]")) << t.dump();
  t.send_text("y");
  ASSERT_TRUE(t.wait_for_text("Enter date as")) << t.dump();
  t.send_keys({"Escape"});
  ASSERT_TRUE(t.wait_for_text("2.  Add New Event.")) << t.dump();

  // Meanwhile, from a script.
  const std::string cards = t.dir() + "/contacts.vcf";
  // The unnamed stream closes at the end of the statement, so the card is fully on disk before the
  // import reads it.
  std::ofstream(cards) << "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann\r\nBDAY:1990-05-15\r\nEND:VCARD\r\n";
  int status = -1;
  const std::string out = e2e::run_command(
      {"env", "-u", "XDG_DATA_HOME", "HOME=" + t.home(), "NO_FAKE_STAT=1", "FAKETIME_DONT_FAKE_MONOTONIC=1",
       "LD_PRELOAD=" + test_support::faketime_library(), "FAKETIME=@2027-03-01 08:00:00", kVelmorCal, "import",
       cards},
      &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(out, "1 event added, 0 already there, 0 skipped\n");

  t.send_text("q");
  ASSERT_TRUE(t.wait_for_text("Store the Changes?")) << t.dump();
  t.send_text("o");
  EXPECT_EQ(t.wait_for_exit(), 0) << t.dump();
  const std::vector<EventRecord> stored = DataFile(t).read();
  EXPECT_TRUE(e2e::find(stored, "Dentist"));
  EXPECT_TRUE(e2e::find(stored, "From the menu"));
  // Ann was never in the menu's loaded list; a store that simply overwrote the file with that list
  // would lose her.
  EXPECT_TRUE(e2e::find(stored, "Birthday: Ann"));
}

}  // namespace
