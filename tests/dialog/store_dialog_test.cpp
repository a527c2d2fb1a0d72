/*
 * Drives the dialog that asks whether to store a changed event list, feeding it scripted keys and
 * clicks on an in-memory console and a temporary drive. An answer is queued first, then
 * store_dialog runs to its end, and the tests look at its result, at event_list.data_changed, at
 * the data file and at the screen. A result of 1 means nothing is left to store, 0 means the user
 * refused, and kStorePutOff means a wait for the lock was broken off. Two tests install a console
 * of their own to look at the file system while the dialog is still running.
 */
#include "dialog/store_dialog.h"

#include <cstdlib>
#include <filesystem>

#include "platform/files/dos_files.h"
#include "platform/files/file_test_controls.h"
#include "tests/support/lock_holder.h"
#include "tests/support/remind_fixture.h"
#include "tests/support/temp_drive.h"
#include "screen/keys.h"

using namespace calendar;
using namespace store;
using namespace screen;
using namespace dialog;

namespace {

// The dialog over a scribbled screen, with a temporary drive C:.
struct StoreDialog : RemindFixtureT<3> {
  // The base fixture is set up first and torn down last, because the drive and the event list are
  // used in between. data_changed is set after the insert so that the dialog has something to ask
  // about.
  void SetUp() override {
    RemindFixtureT<3>::SetUp();
    ASSERT_TRUE(drive_.make("dialog"));
    home_ = drive_.folder();
    build_paths("C:\\velmor");
    event_list.insert(event("Dentist", today_day + 3, 2));
    event_list.data_changed = 1;
    for (int row = 1; row <= 25; ++row)
      for (int column = 1; column <= 80; ++column) {
        // Letters shift by one with each row and column, and colours change with the row, so a
        // restore that is off by a cell shows up. Row 1, column 1 gives 'A' + 2 = 'C' in 0x11, the
        // first cell of the snapshots below.
        std::uint8_t cell[2] = {static_cast<std::uint8_t>('A' + (row + column) % 26),
                                static_cast<std::uint8_t>(0x10 + row % 7)};
        con.write_cells(column, row, column, row, cell);
      }
  }
  void TearDown() override {
    drive_.remove();
    RemindFixtureT<3>::TearDown();
  }
  // True once a data file exists on the temporary drive; it says nothing about what the file
  // holds.
  bool stored() const { return platform::file_exists(event_list.data_path); }
  // Copies the console into a flat frame for comparing before and after. Columns and rows count
  // from 1 but the index from 0: column 24 of row 9 lands at 8 * 80 + 23 = 663.
  Frame screen() const {
    Frame f;
    for (int row = 1; row <= 25; ++row)
      for (int column = 1; column <= 80; ++column)
        f[(row - 1) * 80 + column - 1] = {con.char_at(column, row), con.attr_at(column, row)};
    return f;
  }
  test_support::TempDrive drive_;
  std::string home_;  // the drive's folder
};

TEST_F(StoreDialog, RefusingAnswersStoreNothing) {
  for (int answer : {int{'n'}, int{'q'}, int{'u'}, int{'c'}, int{kEsc}}) {
    // The answer has to be queued before the call, since store_dialog returns only once it has
    // one. A refusal leaves data_changed at 1, so the next pass is asked again.
    key(answer);
    EXPECT_EQ(store_dialog(0), 0) << answer;
    EXPECT_EQ(event_list.data_changed, 1);
    EXPECT_FALSE(stored());
  }
  click(1, 40, 12);  // the right button, anywhere
  EXPECT_EQ(store_dialog(0), 0);
  // Column 46 of row 12 is the C of Cancel, as the snapshot further down shows; column 33, clicked
  // in the next test, is the K of OKAY.
  click(0, 46, 12);  // the Cancel button
  EXPECT_EQ(store_dialog(0), 0);
  EXPECT_FALSE(stored());
}

TEST_F(StoreDialog, AgreeingAnswersStoreAndTheScreenComesBack) {
  const Frame before = screen();
  for (int answer : {int{kEnter}, int{'o'}, int{'y'}}) {
    // A store clears data_changed, and with 0 the dialog returns 1 without asking, so each pass
    // has to set it again for its key to be put to the test.
    event_list.data_changed = 1;
    key(answer);
    EXPECT_EQ(store_dialog(1), 1) << answer;
    EXPECT_EQ(event_list.data_changed, 0);
    EXPECT_TRUE(stored());
    EXPECT_EQ(screen(), before);
  }
  event_list.data_changed = 1;
  click(0, 33, 12);  // OKAY
  EXPECT_EQ(store_dialog(0), 1);
  EXPECT_EQ(event_list.data_changed, 0);
}

TEST_F(StoreDialog, WhatTheDialogShows) {
  explode_delay = 1;  // the dialog explodes all the same
  key(kEsc);
  store_dialog(0);
  // Over the scribbled screen, with a shadow: the question white on
  // green, the hot letters O and C light blue, the rest of OKAY white and
  // of Cancel black.
  EXPECT_SCREEN(backend.snapshot_seen(0), R"(
|CDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCD| 11*80
|DEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDE| 12*80
|EFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEF| 13*80
|FGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFG| 14*80
|GHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGH| 15*80
|HIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHI| 16*80
|IJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJ| 10*80
|JKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJK| 11*80
|KLMNOPQRSTUVWXYZABCDEFGH┌───────────────────────────────┐PQRSTUVWXYZABCDEFGHIJKL| 12*24 20*33 12*23
|LMNOPQRSTUVWXYZABCDEFGHI│       Store the Changes?      │QRSTUVWXYZABCDEFGHIJKLM| 13*24 20*8 2F*18 20*7 08*2 13*21
|MNOPQRSTUVWXYZABCDEFGHIJ│  ┌──────────┐   ┌──────────┐  │RSTUVWXYZABCDEFGHIJKLMN| 14*24 20*33 08*2 14*21
|NOPQRSTUVWXYZABCDEFGHIJK│  │   OKAY   │   │  Cancel  │  │STUVWXYZABCDEFGHIJKLMNO| 15*24 20*7 29*1 2F*3 20*10 29*1 20*11 08*2 15*21
|OPQRSTUVWXYZABCDEFGHIJKL│  └──────────┘   └──────────┘  │TUVWXYZABCDEFGHIJKLMNOP| 16*24 20*33 08*2 16*21
|PQRSTUVWXYZABCDEFGHIJKLM└───────────────────────────────┘UVWXYZABCDEFGHIJKLMNOPQ| 10*24 20*33 00*2 10*21
|QRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQR| 11*26 08*33 11*21
|RSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRS| 12*80
|STUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRST| 13*80
|TUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTU| 14*80
|UVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUV| 15*80
|VWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVW| 16*80
|WXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWX| 10*80
|XYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXY| 11*80
|YZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZ| 12*80
|ZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZA| 13*80
|ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZAB| 14*80
cursor 52,12 shown lines 6-7
)");
  int twenties = 0;
  // Each comparison adds 0 or 1, so this counts the 20 ms pauses. Only their presence is checked,
  // not how many steps the opening takes.
  for (int ms : backend.pauses()) twenties += ms == 20;
  EXPECT_GT(twenties, 0);
  // Counted before the second dialog is opened, so the tone belongs to the first one alone.
  EXPECT_EQ(backend.tones().size(), 1u);  // the 30 ms beep

  key(kEsc);
  event_list.data_changed = 1;
  store_dialog(1);
  // With an argument of 1 the second button reads Undo instead of Cancel. The shorter word starts
  // at column 47, not 46, so its light blue letter moves one to the right and the cursor ends at
  // 51 instead of 52. In row 14, where the background is 0x10, the shadow reads 00 rather than 08.
  EXPECT_SCREEN(backend.snapshot_seen(1), R"(
|CDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCD| 11*80
|DEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDE| 12*80
|EFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEF| 13*80
|FGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFG| 14*80
|GHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGH| 15*80
|HIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHI| 16*80
|IJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJ| 10*80
|JKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJK| 11*80
|KLMNOPQRSTUVWXYZABCDEFGH┌───────────────────────────────┐PQRSTUVWXYZABCDEFGHIJKL| 12*24 20*33 12*23
|LMNOPQRSTUVWXYZABCDEFGHI│       Store the Changes?      │QRSTUVWXYZABCDEFGHIJKLM| 13*24 20*8 2F*18 20*7 08*2 13*21
|MNOPQRSTUVWXYZABCDEFGHIJ│  ┌──────────┐   ┌──────────┐  │RSTUVWXYZABCDEFGHIJKLMN| 14*24 20*33 08*2 14*21
|NOPQRSTUVWXYZABCDEFGHIJK│  │   OKAY   │   │   Undo   │  │STUVWXYZABCDEFGHIJKLMNO| 15*24 20*7 29*1 2F*3 20*11 29*1 20*10 08*2 15*21
|OPQRSTUVWXYZABCDEFGHIJKL│  └──────────┘   └──────────┘  │TUVWXYZABCDEFGHIJKLMNOP| 16*24 20*33 08*2 16*21
|PQRSTUVWXYZABCDEFGHIJKLM└───────────────────────────────┘UVWXYZABCDEFGHIJKLMNOPQ| 10*24 20*33 00*2 10*21
|QRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQR| 11*26 08*33 11*21
|RSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRS| 12*80
|STUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRST| 13*80
|TUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTU| 14*80
|UVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUV| 15*80
|VWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVW| 16*80
|WXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWX| 10*80
|XYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXY| 11*80
|YZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZ| 12*80
|ZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZA| 13*80
|ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZAB| 14*80
cursor 51,12 shown lines 6-7
)");
}

TEST_F(StoreDialog, TheWaitIsShownBeforeTheSaveStarts) {
  // A console that notes, at every frame it shows, whether the data file
  // was written yet.
  struct Watching : platform::MemoryConsole {
    using MemoryConsole::MemoryConsole;
    // Looks at the frame before handing it on, so the file check falls at the very moment the
    // message appears. The 18 characters at column 33 of row 10 are where the question stood, and
    // the message is just as long.
    void present(const platform::ScreenCell* cells, const platform::CursorState& cursor) override {
      Frame f;
      std::copy(cells, cells + f.size(), f.begin());
      if (frame_text(f, 33, 10, 18) == "Just a moment.....") {
        waits.push_back(f);
        cursors.push_back(cursor);
        stored_then.push_back(platform::file_exists(event_list.data_path));
      }
      MemoryConsole::present(cells, cursor);
    }
    std::vector<Frame> waits;
    std::vector<platform::CursorState> cursors;
    std::vector<bool> stored_then;
  } watching{0, 3};
  Console watched(watching);
  install_console(&watched);
  watching.push_key('O');
  EXPECT_EQ(store_dialog(0), 1);
  // The usual console goes back in before anything can leave the test: the ASSERT below returns at
  // once on failure, and watched is a local that ends with the test.
  install_console(&con);
  EXPECT_TRUE(stored());
  ASSERT_FALSE(watching.waits.empty());
  // Only the first waiting frame matters here; by later ones the store may have got as far as the
  // file.
  EXPECT_FALSE(watching.stored_then.front());
  // The buttons and their frames dark grey on green.
  EXPECT_SCREEN(screen_snapshot(watching.waits.front(), watching.cursors.front()), R"(
|                                                                                | 07*80
|                                                                                | 07*80
|                                                                                | 07*80
|                                                                                | 07*80
|                                                                                | 07*80
|                                                                                | 07*80
|                                                                                | 07*80
|                                                                                | 07*80
|                        ┌───────────────────────────────┐                       | 07*24 20*33 07*23
|                        │       Just a moment.....      │                       | 07*24 20*8 2F*18 20*7 08*2 07*21
|                        │  ┌──────────┐   ┌──────────┐  │                       | 07*24 20*3 28*12 20*3 28*12 20*3 08*2 07*21
|                        │  │   OKAY   │   │  Cancel  │  │                       | 07*24 20*3 28*12 20*3 28*12 20*3 08*2 07*21
|                        │  └──────────┘   └──────────┘  │                       | 07*24 20*3 28*12 20*3 28*12 20*3 08*2 07*21
|                        └───────────────────────────────┘                       | 07*24 20*33 08*2 07*21
|                                                                                | 07*26 08*33 07*21
|                                                                                | 07*80
|                                                                                | 07*80
|                                                                                | 07*80
|                                                                                | 07*80
|                                                                                | 07*80
|                                                                                | 07*80
|                                                                                | 07*80
|                                                                                | 07*80
|                                                                                | 07*80
|                                                                                | 07*80
cursor 52,12 shown lines 6-7
)");
}

// A store that fails (a disk full at one of its calls): the fatal report
// gives the reason and where the unsaved list is kept.
TEST_F(StoreDialog, AFailedStoreReportsWhereTheListIsKept) {
  // Sends the rescue copy into the temporary folder rather than the user's own state folder. The
  // setting holds for the whole process, so it is removed again at the end.
  setenv("XDG_STATE_HOME", (home_ + "/state").c_str(), 1);
  long failing = 0;
  // Searches for a failure that really makes the store fail: the first round arms call 1, the next
  // call 2, and so on, until save_events returns false. The folder is removed each time so that
  // every try starts from the same state, and the limit of 100 ends the search if no failure
  // counts.
  for (long n = 1; n < 100 && failing == 0; ++n) {
    std::filesystem::remove_all(home_ + "/velmor");
    platform::arm_failure(n);
    if (!save_events()) failing = n;
    platform::arm_failure(0);
  }
  ASSERT_NE(failing, 0);
  // The failed try may have left files behind, and the number found belongs to a store that starts
  // without them.
  std::filesystem::remove_all(home_ + "/velmor");
  key('o');
  // The fatal report ends the process, so the dialog runs in a child process and the test lives
  // on. The failure is armed inside the child only. The pattern is matched against the child's
  // stderr and leaves the two numbers in the file name open.
  EXPECT_EXIT(
      {
        platform::arm_failure(failing);
        store_dialog(0);
      },
      ::testing::ExitedWithCode(1),
      "The unsaved events are kept in .*/state/velmor/velmor-[0-9]+-[0-9]+\\.dat");
  unsetenv("XDG_STATE_HOME");
}

// Another copy of the program holds the store's lock for 15 s of the
// dialog's clock, longer than a store ever waited before it went on without
// it: the dialog says that it waits, writes nothing until the lock is free,
// and stores then; Esc during the wait goes back with nothing written and
// the list still unstored.
struct LockWatch : platform::MemoryConsole {
  using MemoryConsole::MemoryConsole;
  void present(const platform::ScreenCell* cells, const platform::CursorState& cursor) override {
    Frame f;
    std::copy(cells, cells + f.size(), f.begin());
    if (frame_text(f, 17, 20, 46) == "Waiting for another copy of VELMOR to store...") {
      // Taken at the first waiting frame only, so it tells whether the data file was there when
      // the user was first told of the wait.
      if (waits.empty()) written_when_shown = platform::file_exists(event_list.data_path);
      waits.push_back(f);
    }
    MemoryConsole::present(cells, cursor);
  }
  void pause_ms(int ms) override {
    // The wait passes through this pause, which makes it the place to let the lock go once the
    // console's clock reaches release_at_ms. The file is checked before the release, as afterwards
    // a store could begin. Clearing holder makes this happen once and tells the test that it did.
    if (holder && elapsed_ms() >= release_at_ms) {
      written_while_held = platform::file_exists(event_list.data_path);
      holder->release();
      holder = nullptr;
    }
    MemoryConsole::pause_ms(ms);
  }
  test_support::LockHolder* holder = nullptr;
  std::int64_t release_at_ms = 0;
  std::vector<Frame> waits;
  bool written_when_shown = false, written_while_held = false;
};

// Creates the folder as well, because the lock is taken before any store has run. The dialog's
// C:\velmor is the folder velmor under home.
std::string lock_file(const std::string& home) {
  std::filesystem::create_directories(home + "/velmor/bin");
  return home + "/velmor/bin/velmor.lck";
}

TEST_F(StoreDialog, AStoreWaitsWhileAnotherCopyStoresAndSaysSo) {
  test_support::LockHolder holder(lock_file(home_));
  ASSERT_TRUE(holder.held());
  LockWatch watching{0, 3};
  Console watched(watching);
  install_console(&watched);
  watching.holder = &holder;
  watching.release_at_ms = 15000;
  watching.push_key('O');
  EXPECT_EQ(store_dialog(0), 1);
  install_console(&con);
  // holder is cleared only when the lock is released, so a null here shows that store_dialog was
  // still waiting at 15 s and did not go on without the lock.
  EXPECT_EQ(watching.holder, nullptr) << "stored while the other copy held the lock";
  EXPECT_FALSE(watching.written_while_held);
  ASSERT_FALSE(watching.waits.empty());
  EXPECT_FALSE(watching.written_when_shown);
  EXPECT_EQ(frame_text(watching.waits.front(), 17, 21, 25), "ESC: back, nothing stored");
  EXPECT_TRUE(stored());
  EXPECT_EQ(event_list.data_changed, 0);
}

TEST_F(StoreDialog, EscWhileAnotherCopyStoresGoesBackWithTheListUnstored) {
  test_support::LockHolder holder(lock_file(home_));
  ASSERT_TRUE(holder.held());
  const Frame before = screen();
  key('O');
  // The idle time is queued between the two keys, so Esc arrives after 15 s on the console's
  // clock. The elapsed time is checked below to show that the dialog did wait that long.
  backend.push_idle(15000);  // beyond the old 10 s
  backend.push_key(kEsc);
  EXPECT_EQ(store_dialog(0), kStorePutOff);
  EXPECT_GE(backend.elapsed_ms(), 15000);
  EXPECT_EQ(event_list.data_changed, 1);
  EXPECT_FALSE(stored());
  // The waiting message has to be cleared away along with the dialog, leaving the scribbled screen
  // as it was.
  EXPECT_EQ(screen(), before);
  EXPECT_EQ(event_list.event_count, 1);
  // The other copy is done: the next store goes through.
  holder.release();
  key('O');
  EXPECT_EQ(store_dialog(0), 1);
  EXPECT_TRUE(stored());
}

TEST_F(StoreDialog, NothingChangedAsksNothing) {
  // No key is queued, because the dialog must return without reading one. The result is 1, the
  // same as after a store, so a caller can go on; the missing file shows that nothing was written.
  event_list.data_changed = 0;
  const Frame before = screen();
  EXPECT_EQ(store_dialog(0), 1);
  EXPECT_EQ(screen(), before);
  EXPECT_TRUE(backend.tones().empty());
  EXPECT_FALSE(stored());
}

}  // namespace
