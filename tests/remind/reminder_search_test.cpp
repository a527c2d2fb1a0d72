/*
 * Runs the reminder screen from scripted input and checks what the user saw and what became of the
 * events. A test inserts events, queues its keys, clicks and idle times, and then calls
 * reminder_search, which uses up the script before it returns. The backend saves a frame whenever
 * a keystroke is read, so seen[i] is the screen the user had before answering with key i. An event
 * is due once its date less its advance days is today or earlier. Today is Wednesday, December
 * 16th, 2026 unless a test sets it.
 */
#include "remind/reminder_search.h"

#include "tests/support/remind_fixture.h"
#include "screen/keys.h"
#include "tests/support/long_list.h"

using namespace calendar;
using namespace store;
using namespace screen;
using namespace remind;

namespace {

using namespace std::chrono;

constexpr std::uint8_t kHighlight = 0x30;  // black on cyan
constexpr std::uint8_t kNormal = 0x13;     // cyan on blue
constexpr std::uint8_t kDisabled = 0x10;   // black on blue
// Each marker byte fills one cell, so the name takes 3 + 1 + 13 + 1 + 3 = 21 cells, and the cursor
// after it stands in column 6 + 21 = 27.
constexpr const char* kChristmas = "\x11\x11\x11 Christmas Day \x10\x10\x10";

// Helpers that read the saved frames and not the live screen, so they still tell what was shown
// after the search has drawn over it. They depend on the fixed places of the layout: a moved field
// means changing the numbers here. An index past the last frame throws instead of reading beyond
// the vector.
struct Search : RemindFixtureT<3> {
  // Seven cells from column 42 on row 4. The number is set to the right in two cells, hence the
  // leading blank in " 1 of 3".
  std::string counter(std::size_t i) const { return frame_text(backend.seen.at(i), 42, 4, 7); }
  std::string description(std::size_t i, int length) const {
    return frame_text(backend.seen.at(i), 6, 10, length);
  }
  // The item drawn highlighted when keystroke i was read (0: none).
  int highlighted(std::size_t i) const {
    // The first cell of each item's bar. Items 1 to 4 stand in the left column and 5 to 8 in the
    // right, on the same four rows, so item 5 is beside item 1. A bar is 34 cells wide: columns 5
    // to 38 and 43 to 76.
    static constexpr int kPlaces[8][2] = {{5, 16}, {5, 18}, {5, 20}, {5, 22},
                                          {43, 16}, {43, 18}, {43, 20}, {43, 22}};
    int found = 0;
    // A second highlighted item turns the result into -1, so a bar left behind by a move cannot
    // pass for the right answer.
    for (int item = 1; item <= 8; ++item)
      if (frame_attr(backend.seen.at(i), kPlaces[item - 1][0], kPlaces[item - 1][1]) == kHighlight)
        found = found ? -1 : item;
    return found;
  }
  // Counts the beeps so far. A refused key or click adds one, which is how the tests tell a
  // refusal from a key that was quietly accepted.
  std::size_t tones() const { return backend.tones().size(); }
};

TEST_F(Search, NothingDueDrawsNothing) {
  EXPECT_EQ(reminder_search(1), 0);  // empty list
  // Its notice begins on day 20 - 5 = 15 from today, so it is in the list but not due.
  event_list.insert(event("later", today_day + 20, 5));
  EXPECT_EQ(reminder_search(1), 0);
  EXPECT_EQ(screen_open, 0);
  // Not only must the screen stay unopened, no cell may have been written either.
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(text(1, row, 80), std::string(80, ' '));
  screen_open = 1;  // from the main menu the screen is already open
  // With the screen already open the search returns 1 although nothing was due, unlike the two
  // calls above. The result therefore does not tell whether a reminder was shown.
  EXPECT_EQ(reminder_search(0), 1);
  EXPECT_EQ(event_list.data_changed, 0);
}

TEST_F(Search, ThreeDueEventsAreCountedAsEachIsContinued) {
  event_list.insert(event("Pay the rent", today_day - 2, 0));
  event_list.insert(event("Dentist", today_day, 0));
  // Its notice began two days ago, 3 - 5 = -2, so it is due. The year gives the age the reminder
  // shows: 2026 - 1950 = 76.
  event_list.insert(event("Mom's Birthday", today_day + 3, 5, 1950));
  event_list.insert(event("Not yet", today_day + 20, 5));
  // Three ways to choose item 1: the space bar, a letter and a function key. One key for each due
  // event is enough, and the fourth event must not ask for another.
  key(' ');
  key('n');
  key(kF1);
  EXPECT_EQ(reminder_search(2), 1);
  // One frame for each key. Fewer would mean that an event was passed over, more that something
  // else waited for input.
  ASSERT_EQ(backend.seen.size(), 3u);
  // Overdue blinking yellow, due today light green.
  EXPECT_SCREEN(backend.snapshot_seen(0), R"(
|████████████████████████████████████████████████████████████████████████████████| 42*80
|█╔════════════════════════════════════════════════════════════════════════════╗█| 42*1 13*78 42*1
|█║                                                                            ║█| 42*1 13*78 42*1
|█║   VELMOR / Important Event Reminder    1 of 3                   12/16/26   ║█| 42*1 13*4 1E*33 13*3 1E*7 13*19 1E*8 13*4 42*1
|█║                                                                            ║█| 42*1 13*78 42*1
|█╟────────────────────────────────────────────────────────────────────────────╢█| 42*1 13*78 42*1
|█║                                                                            ║█| 42*1 13*78 42*1
|█║   Monday, December 14th, 2026             2 Days OVERDUE!                  ║█| 42*1 13*4 1F*40 9E*15 1F*17 13*2 42*1
|█║                                                                            ║█| 42*1 13*78 42*1
|█║   Pay the rent                                                             ║█| 42*1 13*4 1F*72 13*2 42*1
|█║                                                                            ║█| 42*1 13*78 42*1
|█║                                                                            ║█| 42*1 13*4 1F*72 13*2 42*1
|█║                                                                            ║█| 42*1 13*78 42*1
|█╟────────────────────────────────────────────────────────────────────────────╢█| 42*1 13*78 42*1
|█║                                                                            ║█| 42*1 13*78 42*1
|█║   1.  Continue / Next (SPACE BAR).      5.  Change Remind Date.            ║█| 42*1 13*3 30*34 13*16 1E*1 13*24 42*1
|█║                                                                            ║█| 42*1 13*78 42*1
|█║   2.  Delete.                           6.  Change Event Description.      ║█| 42*1 13*8 1E*1 13*44 1E*1 13*24 42*1
|█║                                                                            ║█| 42*1 13*78 42*1
|█║   3.  Change Advance Notice.            7.  Remind Again Next Week.        ║█| 42*1 13*15 1E*1 13*48 1E*1 13*13 42*1
|█║                                                                            ║█| 42*1 13*78 42*1
|█║   4.  Remind Again Next Year.           8.  Remind Again Next Month.       ║█| 42*1 13*26 1E*1 13*37 1E*1 13*13 42*1
|█║                                                                            ║█| 42*1 13*78 42*1
|█╚═══════════════════════════♦ Press ESC to quit  ════════════════════════════╝█| 42*1 13*28 70*1 30*20 13*29 42*1
|████████████████████████████████████████████████████████████████████████████████| 42*80
cursor 18,10 hidden lines 0-0
)");
  // The second event replaces the first in the same places: the counter moves on, the longer
  // overdue text is gone without a trace and the bar stands on item 1. The cursor follows the
  // description, here in column 6 + 7 = 13.
  EXPECT_SCREEN(backend.snapshot_seen(1), R"(
|████████████████████████████████████████████████████████████████████████████████| 42*80
|█╔════════════════════════════════════════════════════════════════════════════╗█| 42*1 13*78 42*1
|█║                                                                            ║█| 42*1 13*78 42*1
|█║   VELMOR / Important Event Reminder    2 of 3                   12/16/26   ║█| 42*1 13*4 1E*33 13*3 1E*7 13*19 1E*8 13*4 42*1
|█║                                                                            ║█| 42*1 13*78 42*1
|█╟────────────────────────────────────────────────────────────────────────────╢█| 42*1 13*78 42*1
|█║                                                                            ║█| 42*1 13*78 42*1
|█║   Wednesday, December 16th, 2026          Today!                           ║█| 42*1 13*4 1F*40 1A*6 1F*26 13*2 42*1
|█║                                                                            ║█| 42*1 13*78 42*1
|█║   Dentist                                                                  ║█| 42*1 13*4 1F*72 13*2 42*1
|█║                                                                            ║█| 42*1 13*78 42*1
|█║                                                                            ║█| 42*1 13*4 1F*72 13*2 42*1
|█║                                                                            ║█| 42*1 13*78 42*1
|█╟────────────────────────────────────────────────────────────────────────────╢█| 42*1 13*78 42*1
|█║                                                                            ║█| 42*1 13*78 42*1
|█║   1.  Continue / Next (SPACE BAR).      5.  Change Remind Date.            ║█| 42*1 13*3 30*34 13*16 1E*1 13*24 42*1
|█║                                                                            ║█| 42*1 13*78 42*1
|█║   2.  Delete.                           6.  Change Event Description.      ║█| 42*1 13*8 1E*1 13*44 1E*1 13*24 42*1
|█║                                                                            ║█| 42*1 13*78 42*1
|█║   3.  Change Advance Notice.            7.  Remind Again Next Week.        ║█| 42*1 13*15 1E*1 13*48 1E*1 13*13 42*1
|█║                                                                            ║█| 42*1 13*78 42*1
|█║   4.  Remind Again Next Year.           8.  Remind Again Next Month.       ║█| 42*1 13*26 1E*1 13*37 1E*1 13*13 42*1
|█║                                                                            ║█| 42*1 13*78 42*1
|█╚═══════════════════════════♦ Press ESC to quit  ════════════════════════════╝█| 42*1 13*28 70*1 30*20 13*29 42*1
|████████████████████████████████████████████████████████████████████████████████| 42*80
cursor 13,10 hidden lines 0-0
)");
  EXPECT_EQ(counter(2), " 3 of 3");
  EXPECT_EQ(description(2, 14), "Mom's Birthday");
  // What the third one showed stays on the screen.
  EXPECT_SCREEN(snapshot(), R"(
|████████████████████████████████████████████████████████████████████████████████| 42*80
|█╔════════════════════════════════════════════════════════════════════════════╗█| 42*1 13*78 42*1
|█║                                                                            ║█| 42*1 13*78 42*1
|█║   VELMOR / Important Event Reminder    3 of 3                   12/16/26   ║█| 42*1 13*4 1E*33 13*3 1E*7 13*19 1E*8 13*4 42*1
|█║                                                                            ║█| 42*1 13*78 42*1
|█╟────────────────────────────────────────────────────────────────────────────╢█| 42*1 13*78 42*1
|█║                                                                            ║█| 42*1 13*78 42*1
|█║   Saturday, December 19th, 2026           3 Days Advance Notice.           ║█| 42*1 13*4 1F*40 13*22 1F*10 13*2 42*1
|█║                                                                            ║█| 42*1 13*78 42*1
|█║   Mom's Birthday                                                           ║█| 42*1 13*4 1F*72 13*2 42*1
|█║                                                                            ║█| 42*1 13*78 42*1
|█║   76 Years Old.                                                            ║█| 42*1 13*4 1F*72 13*2 42*1
|█║                                                                            ║█| 42*1 13*78 42*1
|█╟────────────────────────────────────────────────────────────────────────────╢█| 42*1 13*78 42*1
|█║                                                                            ║█| 42*1 13*78 42*1
|█║   1.  Continue / Next (SPACE BAR).      5.  Change Remind Date.            ║█| 42*1 13*8 1E*1 13*10 1E*1 13*33 1E*1 13*24 42*1
|█║                                                                            ║█| 42*1 13*78 42*1
|█║   2.  Delete.                           6.  Change Event Description.      ║█| 42*1 13*8 1E*1 13*44 1E*1 13*24 42*1
|█║                                                                            ║█| 42*1 13*78 42*1
|█║   3.  Change Advance Notice.            7.  Remind Again Next Week.        ║█| 42*1 13*15 1E*1 13*48 1E*1 13*13 42*1
|█║                                                                            ║█| 42*1 13*78 42*1
|█║   4.  Remind Again Next Year.           8.  Remind Again Next Month.       ║█| 42*1 13*26 1E*1 13*37 1E*1 13*13 42*1
|█║                                                                            ║█| 42*1 13*78 42*1
|█╚═══════════════════════════♦ Press ESC to quit  ════════════════════════════╝█| 42*1 13*28 70*1 30*20 13*29 42*1
|████████████████████████████████████████████████████████████████████████████████| 42*80
cursor 22,17 hidden lines 0-0
)");
  // Continuing is no change to the data, so the file need not be written.
  EXPECT_EQ(event_list.data_changed, 0);
  // No record may keep a handled mark once the search is over, whatever the search did on the way.
  for (EventNode* n = event_list.list_head->next; n; n = n->next) EXPECT_EQ(n->record.handled, 0);
  EXPECT_TRUE(backend.script_done());
}

TEST_F(Search, ScreenLayoutWithTheBlinkingBorderOfABootRun) {
  // 130 is green, 2, plus 128 for blinking. On the red background, 0x40, that makes 0xC2 in the
  // picture, against 0x42 for the border without blinking.
  reminder_border_color = 130;
  // Nine days ahead with ten days' notice, so the holiday is due. Its items 5 to 8 are drawn black
  // on blue, the look of items that cannot be chosen.
  event_list.insert(event(kChristmas, today_day + 9, 10));
  key(kEsc);
  EXPECT_EQ(reminder_search(1), 1);
  // A blinking green on red border; the first item barred, the holiday
  // markers light red around the white name.
  EXPECT_SCREEN(backend.snapshot_seen(0), R"(
|████████████████████████████████████████████████████████████████████████████████| C2*80
|█╔════════════════════════════════════════════════════════════════════════════╗█| C2*1 13*78 C2*1
|█║                                                                            ║█| C2*1 13*78 C2*1
|█║   VELMOR / Important Event Reminder    1 of 1                   12/16/26   ║█| C2*1 13*4 1E*33 13*3 1E*7 13*19 1E*8 13*4 C2*1
|█║                                                                            ║█| C2*1 13*78 C2*1
|█╟────────────────────────────────────────────────────────────────────────────╢█| C2*1 13*78 C2*1
|█║                                                                            ║█| C2*1 13*78 C2*1
|█║   Friday, December 25th, 2026             9 Days Advance Notice.           ║█| C2*1 13*4 1F*40 13*22 1F*10 13*2 C2*1
|█║                                                                            ║█| C2*1 13*78 C2*1
|█║   ◄◄◄ Christmas Day ►►►                                                    ║█| C2*1 13*4 1C*3 1F*15 1C*3 1F*51 13*2 C2*1
|█║                                                                            ║█| C2*1 13*78 C2*1
|█║                                                                            ║█| C2*1 13*4 1F*72 13*2 C2*1
|█║                                                                            ║█| C2*1 13*78 C2*1
|█╟────────────────────────────────────────────────────────────────────────────╢█| C2*1 13*78 C2*1
|█║                                                                            ║█| C2*1 13*78 C2*1
|█║   1.  Continue / Next (SPACE BAR).      5.  Change Remind Date.            ║█| C2*1 13*3 30*34 13*4 10*34 13*3 C2*1
|█║                                                                            ║█| C2*1 13*78 C2*1
|█║   2.  Delete.                           6.  Change Event Description.      ║█| C2*1 13*8 1E*1 13*32 10*34 13*3 C2*1
|█║                                                                            ║█| C2*1 13*78 C2*1
|█║   3.  Change Advance Notice.            7.  Remind Again Next Week.        ║█| C2*1 13*15 1E*1 13*25 10*34 13*3 C2*1
|█║                                                                            ║█| C2*1 13*78 C2*1
|█║   4.  Remind Again Next Year.           8.  Remind Again Next Month.       ║█| C2*1 13*26 1E*1 13*14 10*34 13*3 C2*1
|█║                                                                            ║█| C2*1 13*78 C2*1
|█╚═══════════════════════════♦ Press ESC to quit  ════════════════════════════╝█| C2*1 13*28 70*1 30*20 13*29 C2*1
|████████████████████████████████████████████████████████████████████████████████| C2*80
cursor 27,10 hidden lines 0-0
)");
}

// With argument 0 the outermost rows and columns keep what was there before, here blanks in 0x07.
// The box inside is the same as in a run with a border.
TEST_F(Search, MenuSearchDrawsNoBorder) {
  event_list.insert(event("x", today_day, 0));
  key(kEsc);
  reminder_search(0);
  EXPECT_SCREEN(backend.snapshot_seen(0), R"(
|                                                                                | 07*80
| ╔════════════════════════════════════════════════════════════════════════════╗ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║   VELMOR / Important Event Reminder    1 of 1                   12/16/26   ║ | 07*1 13*4 1E*33 13*3 1E*7 13*19 1E*8 13*4 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ╟────────────────────────────────────────────────────────────────────────────╢ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║   Wednesday, December 16th, 2026          Today!                           ║ | 07*1 13*4 1F*40 1A*6 1F*26 13*2 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║   x                                                                        ║ | 07*1 13*4 1F*72 13*2 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*4 1F*72 13*2 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ╟────────────────────────────────────────────────────────────────────────────╢ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║   1.  Continue / Next (SPACE BAR).      5.  Change Remind Date.            ║ | 07*1 13*3 30*34 13*16 1E*1 13*24 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║   2.  Delete.                           6.  Change Event Description.      ║ | 07*1 13*8 1E*1 13*44 1E*1 13*24 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║   3.  Change Advance Notice.            7.  Remind Again Next Week.        ║ | 07*1 13*15 1E*1 13*48 1E*1 13*13 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║   4.  Remind Again Next Year.           8.  Remind Again Next Month.       ║ | 07*1 13*26 1E*1 13*37 1E*1 13*13 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ╚═══════════════════════════♦ Press ESC to quit  ════════════════════════════╝ | 07*1 13*28 70*1 30*20 13*29 07*1
|                                                                                | 07*80
cursor 7,10 hidden lines 0-0
)");
}

TEST_F(Search, DeletingTheLastDueEventEndsTheSearch) {
  event_list.insert(event("First", today_day - 1, 0));
  event_list.insert(event("Second", today_day, 0));
  event_list.insert(event("Not yet", today_day + 20, 5));
  key(' ');
  // Two of the three events are due, so this deletes the last of them. The script ends here on
  // purpose: the search must return without asking for another key, and the event that is not due
  // stays in the list.
  key('d');
  EXPECT_EQ(reminder_search(1), 1);
  EXPECT_EQ(event_list.event_count, 2);
  EXPECT_EQ(find("Second"), nullptr);
  EXPECT_EQ(event_list.data_changed, 1);
  EXPECT_TRUE(backend.script_done());
}

TEST_F(Search, NextWeekOnAnEventTenDaysOverdue) {
  // One week on would be December 13th, which is past as well, so the move goes on to the first
  // later week: -10 + 14 = 4 days from today, December 20th. With 3 days' notice it is next
  // announced tomorrow, so it is no longer due and the next event follows.
  event_list.insert(event("Overdue", today_day - 10, 3));
  event_list.insert(event("Today", today_day, 0));
  key('w');
  // A key while the new date is shown: it ends the message and is dropped.
  backend.push_idle(1000);
  backend.push_key('z');
  key(kEsc);
  EXPECT_EQ(reminder_search(1), 1);
  ASSERT_EQ(backend.seen.size(), 3u);
  // The new date in a box over the reminder.
  EXPECT_SCREEN(backend.snapshot_seen(1), R"(
|████████████████████████████████████████████████████████████████████████████████| 42*80
|█╔════════════════════════════════════════════════════════════════════════════╗█| 42*1 13*78 42*1
|█║                                                                            ║█| 42*1 13*78 42*1
|█║   VELMOR / Important Event Reminder    1 of 2                   12/16/26   ║█| 42*1 13*4 1E*33 13*3 1E*7 13*19 1E*8 13*4 42*1
|█║                                                                            ║█| 42*1 13*78 42*1
|█╟────────────────────────────────────────────────────────────────────────────╢█| 42*1 13*78 42*1
|█║                                                                            ║█| 42*1 13*78 42*1
|█║   Sunday, December 6th, 2026              10 Days OVERDUE!                 ║█| 42*1 13*4 1F*40 9E*16 1F*16 13*2 42*1
|█║                                                                            ║█| 42*1 13*78 42*1
|█║   Overdue                                                                  ║█| 42*1 13*4 1F*72 13*2 42*1
|█║                     ┌───────────────────────────────┐                      ║█| 42*1 13*22 60*33 13*23 42*1
|█║                     │                               │                      ║█| 42*1 13*4 1F*18 60*33 08*2 1F*19 13*2 42*1
|█║                     │  Sunday, December 20th, 2026  │                      ║█| 42*1 13*22 60*3 67*27 60*3 08*2 13*21 42*1
|█╟─────────────────────│                               │──────────────────────╢█| 42*1 13*22 60*33 08*2 13*21 42*1
|█║                     └───────────────────────────────┘                      ║█| 42*1 13*22 60*33 08*2 13*21 42*1
|█║   1.  Continue / Next (SPACE BAR).      5.  Change Remind Date.            ║█| 42*1 13*8 1E*1 13*10 1E*1 13*4 08*33 13*21 42*1
|█║                                                                            ║█| 42*1 13*78 42*1
|█║   2.  Delete.                           6.  Change Event Description.      ║█| 42*1 13*8 1E*1 13*44 1E*1 13*24 42*1
|█║                                                                            ║█| 42*1 13*78 42*1
|█║   3.  Change Advance Notice.            7.  Remind Again Next Week.        ║█| 42*1 13*15 1E*1 13*48 1E*1 13*13 42*1
|█║                                                                            ║█| 42*1 13*78 42*1
|█║   4.  Remind Again Next Year.           8.  Remind Again Next Month.       ║█| 42*1 13*26 1E*1 13*37 1E*1 13*13 42*1
|█║                                                                            ║█| 42*1 13*78 42*1
|█╚═══════════════════════════♦ Press ESC to quit  ════════════════════════════╝█| 42*1 13*28 70*1 30*20 13*29 42*1
|████████████████████████████████████████████████████████████████████████████████| 42*80
cursor 54,13 hidden lines 0-0
)");
  // The counter goes on to 2 although the first event has moved behind the second in the list: the
  // total and the place are those of this search, not of the list.
  EXPECT_EQ(counter(2), " 2 of 2");
  EXPECT_EQ(description(2, 5), "Today");
  // After a move the bar stays on the item just used, whereas continuing leaves it on item 1.
  // Pressing Enter would repeat the same choice for the next event.
  EXPECT_EQ(highlighted(2), 7);
  const EventRecord& moved = find("Overdue")->record;
  EXPECT_EQ(moved.remind_date, today_day + 4);
  EXPECT_EQ(moved.notify_date, today_day + 1);
  // Checking the first letter of the first node shows that the moved event was filed again by date
  // and not merely altered where it stood.
  EXPECT_EQ(event_list.list_head->next->record.description[0], 'T');  // re-filed after "Today"
  EXPECT_EQ(event_list.data_changed, 1);
  EXPECT_EQ(tones(), 0u);
}

TEST_F(Search, ChangeAdvanceNotice) {
  // Three due events for three cases: no notice left to lower, a lower number accepted, and a
  // higher number turned down.
  event_list.insert(event("Due today", today_day, 5));
  event_list.insert(event("Five ahead", today_day + 5, 10));
  event_list.insert(event("Also ahead", today_day + 6, 10));
  key('a');  // refused on the day itself
  key(' ');
  key('3');
  // Empties the field, which already holds a value, so that the digits typed next stand alone.
  key(kCtrlY);
  key('3');
  key(kEnter);  // 3 days: no longer due, the next event follows
  key(kF3);
  key(kCtrlY);
  keys("12");
  key(kEnter);  // 12 is not lower: nothing changes
  key(kEsc);
  EXPECT_EQ(reminder_search(1), 1);
  // The one beep belongs to the first key. Entering 12 where 10 days are set is ignored in
  // silence.
  EXPECT_EQ(tones(), 1u);
  EXPECT_EQ(counter(1), " 1 of 3");  // a refusal moves nothing on
  // The refused key does not move the bar to item 3 either.
  EXPECT_EQ(highlighted(1), 1);
  const EventRecord& lowered = find("Five ahead")->record;
  EXPECT_EQ(lowered.advance_days, 3);
  // 5 days ahead less 3 days' notice is 2 days from now. That lies in the future, so the event
  // drops out of this search.
  EXPECT_EQ(lowered.notify_date, today_day + 2);
  const EventRecord& kept = find("Also ahead")->record;
  EXPECT_EQ(kept.advance_days, 10);
  EXPECT_EQ(kept.notify_date, today_day - 4);
  std::size_t last = backend.seen.size() - 1;
  EXPECT_EQ(counter(last), " 3 of 3");
  // The event whose notice was not lowered is still the one on the screen, with the bar on item 3,
  // and the search waits for another choice.
  EXPECT_EQ(description(last, 10), "Also ahead");
  EXPECT_EQ(highlighted(last), 3);
  // The accepted number set the flag; the refusals before and after it neither set nor clear it.
  EXPECT_EQ(event_list.data_changed, 1);
}

// Every key of the menu on an ordinary event, letters in either case: what
// the user sees next and what became of the event.
TEST_F(Search, EveryMenuKeyOnAnOrdinaryEvent) {
  // What a key leads to: the search moves on with the event untouched, the event is deleted, an
  // input field opens, or the event gets a new date. The outcome decides below how many more keys
  // the script needs and which checks apply.
  enum Outcome { kContinued, kDeleted, kPrompt, kMoved };
  // The event is Friday, December 18th, 2026 with 5 days' notice, two days ahead and due. It is
  // not overdue, so each move is a single step: a year on is a Saturday in 2027, a week on
  // December 25th and a month on January 18th. The date is the one expected afterwards, and has no
  // value for a deleted event.
  const struct {
    int key;
    Outcome outcome;
    const char* shown;  // on row 17 for a prompt, in the message otherwise
    year_month_day date;
  } cases[] = {
      {'1', kContinued, nullptr, 2026y / December / 18},
      {' ', kContinued, nullptr, 2026y / December / 18},
      {'c', kContinued, nullptr, 2026y / December / 18},
      {'N', kContinued, nullptr, 2026y / December / 18},
      {kF1, kContinued, nullptr, 2026y / December / 18},
      {'2', kDeleted, "Record Deleted", {}},
      {'d', kDeleted, "Record Deleted", {}},
      {kF2, kDeleted, "Record Deleted", {}},
      {'3', kPrompt, "Enter Days:", 2026y / December / 18},
      {'A', kPrompt, "Enter Days:", 2026y / December / 18},
      {kF3, kPrompt, "Enter Days:", 2026y / December / 18},
      {'4', kMoved, "Saturday, December 18th, 2027", 2027y / December / 18},
      {'y', kMoved, "Saturday, December 18th, 2027", 2027y / December / 18},
      {kF4, kMoved, "Saturday, December 18th, 2027", 2027y / December / 18},
      {'5', kPrompt, "Enter Date:", 2026y / December / 18},
      {'r', kPrompt, "Enter Date:", 2026y / December / 18},
      {kF5, kPrompt, "Enter Date:", 2026y / December / 18},
      {'6', kPrompt, "Enter New Event Description", 2026y / December / 18},
      {'E', kPrompt, "Enter New Event Description", 2026y / December / 18},
      {kF6, kPrompt, "Enter New Event Description", 2026y / December / 18},
      {'7', kMoved, "Friday, December 25th, 2026", 2026y / December / 25},
      {'w', kMoved, "Friday, December 25th, 2026", 2026y / December / 25},
      {kF7, kMoved, "Friday, December 25th, 2026", 2026y / December / 25},
      {'8', kMoved, "Monday, January 18th, 2027", 2027y / January / 18},
      {'M', kMoved, "Monday, January 18th, 2027", 2027y / January / 18},
      {kF8, kMoved, "Monday, January 18th, 2027", 2027y / January / 18},
  };
  // The cases share one fixture, so the list, the change flag and the saved frames are reset for
  // each. The tones cannot be reset here and are compared with the count before the key.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "key " << c.key);
    event_list.clear();
    event_list.insert(event("Plain", day_of(2026y / December / 18), 5));
    event_list.data_changed = 0;
    backend.seen.clear();
    const std::size_t tones_before = tones();
    key(c.key);
    // An input field that is left with Esc returns to the reminder, which is still due and needs
    // an Esc of its own. After the other choices the single event is done with and the search ends
    // by itself.
    if (c.outcome == kPrompt) {
      key(kEsc);  // leaves the prompt
      key(kEsc);  // and the search
    } else if (c.outcome != kContinued) {
      backend.push_idle(500);  // while the message shows
      backend.push_key('z');
    }
    EXPECT_EQ(reminder_search(1), 1);
    EXPECT_TRUE(backend.script_done());
    EXPECT_EQ(tones(), tones_before);
    const EventNode* plain = find("Plain");
    if (c.outcome == kDeleted) {
      EXPECT_EQ(plain, nullptr);
    } else {
      ASSERT_NE(plain, nullptr);
      EXPECT_EQ(plain->record.remind_date, day_of(c.date));
    }
    // Opening an input field and leaving it again is no change; just deleting and moving set the
    // flag.
    EXPECT_EQ(event_list.data_changed, c.outcome == kDeleted || c.outcome == kMoved ? 1 : 0);
    if (!c.shown) continue;
    // A prompt reads the menu key and two times Esc, which makes three frames. A message reads the
    // menu key and the key that ends it, which makes two. In both cases frame 1 is the one that
    // shows the text.
    ASSERT_EQ(backend.seen.size(), c.outcome == kPrompt ? 3u : 2u);
    const Frame& f = backend.seen[1];
    if (c.outcome == kPrompt) {
      EXPECT_EQ(frame_text(f, 6, 17, static_cast<int>(std::strlen(c.shown))), c.shown);
    } else {
      // A message in light grey on brown, centred in its box.
      const std::string screen = frame_text(f, 1, 1, 80 * 25);
      // The frame is one string of 2000 characters, one for each cell, so an offset gives the
      // place: 986 is 12 * 80 + 26, which is column 27 on row 13.
      const std::size_t at = screen.find(c.shown);
      ASSERT_NE(at, std::string::npos);
      const int column = static_cast<int>(at % 80) + 1, row = static_cast<int>(at / 80) + 1;
      EXPECT_EQ(frame_attr(f, column, row), 0x67);
      const int length = static_cast<int>(std::strlen(c.shown));
      // Widens the span from the text to both sides as long as the cells keep the message colour,
      // which finds the edges of the coloured strip without knowing the box.
      int left = column, right = column + length - 1;
      while (left > 1 && frame_attr(f, left - 1, row) == 0x67) --left;
      while (right < 80 && frame_attr(f, right + 1, row) == 0x67) ++right;
      // The margins may differ by one, since an odd number of spare cells cannot be shared
      // equally.
      EXPECT_LE(std::abs((column - left) - (right - (column + length - 1))), 1)
          << "not centred: " << left << "-" << right;
    }
  }
}

TEST_F(Search, HolidayEventRefusesItemsFiveToEightAndKeepsTheHighlightOffThem) {
  event_list.insert(event("Plain", today_day - 1, 0));
  event_list.insert(event(kChristmas, today_day + 9, 10));
  // The bar is put on item 8 first so that the holiday comes up with the bar on an item it does
  // not allow.
  key(kEnd);  // item 8 on the plain event
  key('w');   // next week: highlight stays on 7, the holiday follows
  backend.push_idle(1000);
  backend.push_key('z');  // ends the shown date
  // Items 5 to 8 by digit, letter and function key: twelve keys, each of which must beep and leave
  // the holiday as it is.
  const int refused[] = {'5', '6', '7', '8', 'r', 'e', 'w', 'm', kF5, kF6, kF7, kF8};
  for (int k : refused) key(k);
  key(kDown);
  key(kRight);  // from item 2
  key(kDown);
  key(kDown);   // item 4
  key(kDown);   // back to 1
  key(kUp);     // 4
  key(kHome);   // 1
  key(kEnd);    // 4
  key(kEsc);
  // Read before the search so that the date can be compared afterwards.
  const DayNumber christmas = find("Christmas")->record.remind_date;
  EXPECT_EQ(reminder_search(1), 1);
  // Twelve refused keys and the Right arrow, which would lead from item 2 to item 6.
  EXPECT_EQ(tones(), 13u);
  EXPECT_EQ(find("Christmas")->record.remind_date, christmas);
  EXPECT_STREQ(find("Christmas")->record.description, kChristmas);
  const std::size_t first = 3;  // the holiday's first keystroke
  EXPECT_EQ(description(first, 21), kChristmas);
  EXPECT_EQ(highlighted(first), 1);
  // Item 7, used for the event before, is now drawn as not available, so the bar has really left
  // it and gone to item 1.
  EXPECT_EQ(frame_attr(backend.seen[first], 43, 20), kDisabled);
  // Entry i is the bar's place when key i after the twelve refusals is read, so the first is the
  // state before Down and the last is what Esc finds. Down from 4 wraps to 1 and Up from 1 to 4;
  // End stops at 4 here, not at 8.
  const int expected[] = {1, 2, 2, 3, 4, 1, 4, 1, 4};  // after Down, Right ... End
  for (std::size_t i = 0; i < std::size(expected); ++i)
    EXPECT_EQ(highlighted(first + 12 + i), expected[i]) << "key " << i;
}

TEST_F(Search, EnterCarriesOutTheHighlightedItem) {
  event_list.insert(event("Overdue", today_day - 10, 0));
  event_list.insert(event("Today", today_day, 0));
  // End goes to item 8 and Up to item 7, so Enter has to do what the key 7 does. The date again
  // skips a week that is past: -10 + 14 = 4.
  key(kEnd);
  key(kUp);
  key(kEnter);  // item 7: next week
  // No idle time is queued before this key, yet it must reach the next reminder and not be used up
  // by the message with the new date. The last frame, showing "Today", proves it.
  key(kEsc);
  EXPECT_EQ(reminder_search(1), 1);
  EXPECT_EQ(find("Overdue")->record.remind_date, today_day + 4);
  EXPECT_EQ(description(backend.seen.size() - 1, 5), "Today");
}

TEST_F(Search, ClicksOnItemsTheEscLabelAndBetweenTheColumns) {
  event_list.insert(event("First", today_day - 1, 0));
  event_list.insert(event("Second", today_day, 0));
  // Column 40 lies in the gap between the bars, which end at column 38 and begin again at 43.
  click(0, 40, 18);  // between the columns: beeps, nothing else
  click(0, 10, 16);  // item 1
  // The label covers columns 30 to 50 of the bottom line.
  click(0, 35, 24);  // the Esc label
  EXPECT_EQ(reminder_search(1), 1);
  EXPECT_EQ(tones(), 1u);
  // Read from the live screen: the click on item 1 went on to the second event, and the one on the
  // label left it there.
  EXPECT_EQ(text(6, 10, 6), "Second");
  EXPECT_EQ(event_list.data_changed, 0);
  EXPECT_TRUE(backend.script_done());

  // The place is that of item 7, but with the middle button the position does not count. Had it
  // counted, the event would have got a new date. The second search starts at the first event
  // again.
  click(2, 43, 20);  // the middle button carries out the highlighted item 1
  click(1, 43, 20);  // the right button ends
  EXPECT_EQ(reminder_search(1), 1);
  EXPECT_EQ(text(6, 10, 6), "Second");
  EXPECT_TRUE(backend.script_done());
}

TEST_F(Search, ThePointerStaysOnTheMenuWhileTheSearchWaitsAndIsFreeAfterwards) {
  event_list.insert(event("First", today_day, 0));
  event_list.insert(event("Second", today_day, 0));
  // Two opposite corners and a place inside the menu, with the places where the pointer is
  // expected below. It is held to columns 10 to 71 and rows 16 to 24, so 1,1 becomes 10,16 and
  // 80,25 becomes 71,24, while 40,18 stays.
  const std::pair<int, int> moves[] = {{1, 1}, {80, 25}, {40, 18}};
  const std::pair<int, int> held[] = {{10, 16}, {71, 24}, {40, 18}};
  for (const auto& [column, row] : moves) {
    backend.push_idle(3000);
    backend.push_move(column, row);
    backend.push_key(kDown);
  }
  key(kEsc);
  EXPECT_EQ(reminder_search(1), 1);
  // One pointer position is saved for each key read: three times Down and the final Esc.
  ASSERT_EQ(backend.pointers.size(), std::size(moves) + 1);
  for (std::size_t i = 0; i < std::size(held); ++i)
    EXPECT_EQ(backend.pointers[i], held[i]) << "move " << i;
  // The limits belong to the search and must be lifted when it returns, or the next screen could
  // not be reached at its edges. Both corners are tried, one for the lower and one for the upper
  // limits.
  backend.mouse().pointer_at(1, 1);
  EXPECT_EQ(backend.mouse().pointer_column(), 1);
  EXPECT_EQ(backend.mouse().pointer_row(), 1);
  backend.mouse().pointer_at(80, 25);
  EXPECT_EQ(backend.mouse().pointer_column(), 80);
  EXPECT_EQ(backend.mouse().pointer_row(), 25);
}

TEST_F(Search, ControlKeysAreNoItems) {
  event_list.insert(event("x", today_day, 0));
  key(kBackspace);  // code 8, as item 8's click code
  // Code 1 is to item 1 what code 8 is to item 8. The digits '1' and '8' are other codes, so both
  // keys must be refused with a beep, and the event keeps its date.
  key(1);
  key(kEsc);
  EXPECT_EQ(reminder_search(1), 1);
  EXPECT_EQ(find("x")->record.remind_date, today_day);
  EXPECT_EQ(tones(), 2u);
}

TEST_F(Search, MovesPast2069AreRefused) {
  // The last supported year is 2069. A year and a month on would both fall in 2070 and are refused
  // with a beep each. A week on is December 27th, 2069, still inside, so the third key is carried
  // out and ends the search.
  set_today(2069y / December / 20);
  event_list.insert(event("x", today_day, 0));
  key('y');
  key('m');
  key('w');
  backend.push_idle(1000);
  backend.push_key('z');
  EXPECT_EQ(reminder_search(1), 1);
  EXPECT_EQ(tones(), 2u);
  EXPECT_EQ(find("x")->record.remind_date, today_day + 7);
}

TEST_F(Search, NextYearOfAHolidayFollowsItsRule) {
  set_today(2026y / November / 26);  // Thanksgiving
  event_list.insert(event("\x11\x11\x11 Thanksgiving Day \x10\x10\x10", today_day, 1));
  // Adding a year to the date would give November 26th, 2027, a Friday. The holiday's own rule
  // gives the fourth Thursday, the 25th, and its notice is one day earlier.
  key('y');
  EXPECT_EQ(reminder_search(1), 1);
  EXPECT_EQ(event_list.list_head->next->record.remind_date, day_of(2027y / November / 25));
  EXPECT_EQ(event_list.list_head->next->record.notify_date, day_of(2027y / November / 24));
}

// Bytes of a damaged file's description are data: drawn as their glyphs on
// the description's row, they leave every other cell as a plain text of the
// same length would, and never ring the bell. The same in the editor of
// item 6.
TEST_F(Search, ControlBytesOfADescriptionAreDrawnAsGlyphs) {
  // Line feed, carriage return, bell and backspace between two words, 11 bytes in all. Written to
  // a terminal as text they would move the cursor or sound the bell; here each has to take one
  // cell.
  const std::string bad = "Bad\n\r\a\bdata";
  event_list.insert(event(bad.c_str(), today_day, 0));
  event_list.insert(event("Bad    data", today_day, 0));  // the later one is shown first
  // The first frame shows the plain text, the second the one with the control bytes, and the third
  // the editor opened on it.
  key(' ');
  key('e');
  key(kEsc);
  key(kEsc);
  reminder_search(1);
  ASSERT_GE(backend.seen.size(), 3u);
  // The comparison text has four blanks where the other has its control bytes, so both are 11
  // cells long and the cursor ends in column 17 for either.
  EXPECT_EQ(frame_text(backend.seen[0], 6, 10, 11), "Bad    data");
  // Each control byte one glyph in its own cell, nothing else moved.
  EXPECT_SCREEN(backend.snapshot_seen(1), R"(
|████████████████████████████████████████████████████████████████████████████████| 42*80
|█╔════════════════════════════════════════════════════════════════════════════╗█| 42*1 13*78 42*1
|█║                                                                            ║█| 42*1 13*78 42*1
|█║   VELMOR / Important Event Reminder    2 of 2                   12/16/26   ║█| 42*1 13*4 1E*33 13*3 1E*7 13*19 1E*8 13*4 42*1
|█║                                                                            ║█| 42*1 13*78 42*1
|█╟────────────────────────────────────────────────────────────────────────────╢█| 42*1 13*78 42*1
|█║                                                                            ║█| 42*1 13*78 42*1
|█║   Wednesday, December 16th, 2026          Today!                           ║█| 42*1 13*4 1F*40 1A*6 1F*26 13*2 42*1
|█║                                                                            ║█| 42*1 13*78 42*1
|█║   Bad◙♪•◘data                                                              ║█| 42*1 13*4 1F*72 13*2 42*1
|█║                                                                            ║█| 42*1 13*78 42*1
|█║                                                                            ║█| 42*1 13*4 1F*72 13*2 42*1
|█║                                                                            ║█| 42*1 13*78 42*1
|█╟────────────────────────────────────────────────────────────────────────────╢█| 42*1 13*78 42*1
|█║                                                                            ║█| 42*1 13*78 42*1
|█║   1.  Continue / Next (SPACE BAR).      5.  Change Remind Date.            ║█| 42*1 13*3 30*34 13*16 1E*1 13*24 42*1
|█║                                                                            ║█| 42*1 13*78 42*1
|█║   2.  Delete.                           6.  Change Event Description.      ║█| 42*1 13*8 1E*1 13*44 1E*1 13*24 42*1
|█║                                                                            ║█| 42*1 13*78 42*1
|█║   3.  Change Advance Notice.            7.  Remind Again Next Week.        ║█| 42*1 13*15 1E*1 13*48 1E*1 13*13 42*1
|█║                                                                            ║█| 42*1 13*78 42*1
|█║   4.  Remind Again Next Year.           8.  Remind Again Next Month.       ║█| 42*1 13*26 1E*1 13*37 1E*1 13*13 42*1
|█║                                                                            ║█| 42*1 13*78 42*1
|█╚═══════════════════════════♦ Press ESC to quit  ════════════════════════════╝█| 42*1 13*28 70*1 30*20 13*29 42*1
|████████████████████████████████████████████████████████████████████████████████| 42*80
cursor 17,10 hidden lines 0-0
)");
  const Frame& editing = backend.seen[2];
  // The whole screen is searched, as the test does not fix where the editor puts its field. The
  // frame text holds the cells' own bytes, so the control bytes are found unchanged.
  std::string all;
  for (int row = 1; row <= platform::kScreenRows; ++row) all += frame_text(editing, 1, row, 80);
  EXPECT_NE(all.find(bad), std::string::npos) << "the editor does not show the description";
  EXPECT_EQ(tones(), 0u);
}

TEST_F(Search, ChangeRemindDateAndDescription) {
  event_list.insert(event("Old text", today_day, 0));
  // A new description leaves the event due, so the same reminder comes back and the next key works
  // on it again.
  key('e');
  key(kCtrlY);
  keys("New text");
  key(kEnter);
  key('r');
  key(kCtrlY);
  // With no advance notice, a date two weeks ahead is not due. The event therefore leaves the
  // search, which ends after the message without an Esc.
  keys("12/30/26");
  key(kEnter);
  backend.push_idle(1000);
  backend.push_key('z');
  EXPECT_EQ(reminder_search(1), 1);
  const EventRecord& e = event_list.list_head->next->record;
  EXPECT_STREQ(e.description, "New text");
  EXPECT_EQ(e.remind_date, day_of(2026y / December / 30));
  EXPECT_EQ(event_list.data_changed, 1);
}

// A move onto an event equal in every other field merges the two; a new
// date that keeps the event due shows it again at once, counted as before.
TEST_F(Search, NoEventIsLostOrDoubledByAMoveOrANewDate) {
  // Two of the three are due, and the later "Rent" is not. A week on from the first would be today
  // itself, which is not enough: a move must end after today, so it takes 14 days and meets the
  // other "Rent" on day 7.
  event_list.insert(event("Rent", today_day - 7, 0));
  event_list.insert(event("Party", today_day + 3, 10));
  event_list.insert(event("Rent", today_day + 7, 0));
  key('w');  // "Rent" a week on: the same as the other "Rent"
  backend.push_idle(1000);
  backend.push_key('z');  // ends the shown date
  key('r');
  key(kCtrlY);
  keys("12/18/26");  // today + 2: still inside the ten days' notice
  key(kEnter);
  backend.push_idle(1000);
  backend.push_key('z');
  // The date is now December 25th with ten days' notice, so the party is due even so. A move
  // counts as having dealt with the event, unlike a date typed in, and the search ends without
  // showing it again.
  key('w');  // "Party" once more
  backend.push_idle(1000);
  backend.push_key('z');
  EXPECT_EQ(reminder_search(1), 1);
  EXPECT_TRUE(backend.script_done());
  // Two frames for the first move, then the date key, Ctrl-Y, eight characters, Enter and the key
  // ending the message, and two for the last move: 2 + 12 + 2 = 16. Frame 2 is therefore the
  // party's first showing and frame 14 its second.
  ASSERT_EQ(backend.seen.size(), 16u);
  EXPECT_EQ(counter(2), " 2 of 2");
  EXPECT_EQ(description(2, 5), "Party");
  EXPECT_EQ(counter(14), " 2 of 2");
  EXPECT_EQ(description(14, 5), "Party");
  EXPECT_EQ(frame_text(backend.seen[14], 6, 8, 27), "Friday, December 18th, 2026");
  // Name, day and advance days of each event, in list order. The merged "Rent" appears once, and
  // the count below agrees with the list.
  EXPECT_EQ(listing(), (std::vector<std::string>{
                           "Rent@" + std::to_string(today_day + 7) + "/0",
                           "Party@" + std::to_string(today_day + 9) + "/10"}));
  EXPECT_EQ(event_list.event_count, 2);
  EXPECT_EQ(event_list.data_changed, 1);
}

TEST_F(Search, TheCounterOfALongListReachesPastSixteenBits) {
  // A console of its own takes the place of the fixture's for the many thousands of keys, so the
  // screen is read through it as well.
  LongListConsole plain;
  plain.install();
  fill_long_list(40000, today_day - 6000, 0);  // all overdue
  screen_open = 1;
  // 32768 times continued brings up event 32769, one more than twice 16384 and past 32767, the
  // largest signed 16-bit number. Both the place and the total have to be held in something wider.
  for (int i = 0; i < 32768; ++i) plain.step(kSpace);
  plain.step(kEsc);
  EXPECT_EQ(reminder_search(0), 1);
  EXPECT_TRUE(plain.backend.script_done());
  // The field has grown from the usual seven cells to fourteen. The blank after it shows that
  // nothing is left over behind the total.
  EXPECT_EQ(plain.text(42, 4, 15), "32769 of 40000 ");
  // The event on the screen must be the one the counter names: 32768 steps after the first.
  EXPECT_EQ(plain.text(6, 10, 11), event_after(32768)->record.description);
}

}  // namespace
