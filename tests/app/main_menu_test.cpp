// The main menu: its screen for each state of the list and the printer,
// the highlight's moves and skips, the inputs that open an item, quit,
// store or undo, fill, toggle exploding or flash, and the printer status
// followed while the menu waits.
#include "app/main_menu.h"

#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "remind/holidays.h"
#include "screen/keys.h"
#include "store/data_file.h"
#include "tests/app/menu_fixture.h"

using namespace calendar;
using namespace store;
using namespace screen;
using namespace remind;
using namespace app;

namespace {

// In these attributes the high hex digit is the background and the low one the foreground: 0x13 is
// 3 on 1, cyan on blue. The bar, 0x30, is the reverse of that idea: black on cyan.
constexpr std::uint8_t kNormal = 0x13;   // cyan on blue
constexpr std::uint8_t kDimmed = 0x10;   // black on blue
constexpr std::uint8_t kHot = 0x1E;      // yellow on blue
constexpr std::uint8_t kDot = 0x17;      // light grey on blue
// The dot's code in code page 437, which the expected screens show as ∙. It serves two signs on
// the Quit row: unsaved changes at column 28 and a ready printer at column 56.
constexpr std::uint8_t kSmallDot = 0xF9;

using Menu = MenuFixture;
using MouseMenu = MenuFixtureT<3>;

// Adds to whatever the list already holds, so tests that loop over cases clear it first. The
// callers ask for at most 3 due events, which fall between today and two days ahead; the others
// start 20 days ahead, far beyond the 5 given to make_event. The numbers in the names start at 0,
// which is why the print test looks for "Later 0".
void add_events(int due, int not_due) {
  for (int i = 0; i < due; ++i)
    event_list.insert(make_event(("Due " + std::to_string(i)).c_str(), today_day + i, 5));
  for (int i = 0; i < not_due; ++i)
    event_list.insert(make_event(("Later " + std::to_string(i)).c_str(), today_day + 20 + i, 5));
}

// The keys are queued first and run() then works through them. The backend keeps a picture in seen
// each time a key is read, so seen[0] is the menu before the first key has acted, while snapshot()
// shows what is left after run() has returned.
TEST_F(Menu, ScreenLayoutTitleAndOptionHints) {
  add_events(1, 0);
  key('q');
  EXPECT_EQ(run(), 0);
  // The start: item 2 barred from column 19 to 43, no mouse so no
  // diamond before the title, the dimmed option hints on the right.
  EXPECT_EQ(highlighted(backend.seen.at(0)), 2);
  // The run 30*25 on row 10 is the bar: 9 + 9 cells come before it, so it covers columns 19 to 43.
  // The hidden cursor stands at 57,18, just after the printer's dot at column 56. In the second
  // picture it stands at 38,10, just after the text of item 2, which was written again without its
  // bar.
  EXPECT_SCREEN(backend.snapshot_seen(0), R"(
|░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░| 07*80
|░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░| 07*80
|░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░| 07*80
|░░░░░░░░░╔═════════════════════════════════════════════════════════════╗░░░░░░░░| 07*9 13*63 07*8
|░░░░░░░░░║    VELMOR   Version 2.09y                       12/16/26    ║░░░░░░░░| 07*9 13*5 1E*6 13*3 17*13 13*23 1E*8 13*5 08*2 07*6
|░░░░░░░░░╟─────────────────────────────────────────────────────────────╢░░░░░░░░| 07*9 13*63 08*2 07*6
|░░░░░░░░░║                                                             ║░░░░░░░░| 07*9 13*63 08*2 07*6
|░░░░░░░░░║         1.  Search for 1 Important Event.      [-s]         ║░░░░░░░░| 07*9 13*14 1E*1 13*34 10*4 13*10 08*2 07*6
|░░░░░░░░░║                                                             ║░░░░░░░░| 07*9 13*63 08*2 07*6
|░░░░░░░░░║         2.  Add New Event.                                  ║░░░░░░░░| 07*9 13*9 30*25 13*29 08*2 07*6
|░░░░░░░░░║                                                             ║░░░░░░░░| 07*9 13*63 08*2 07*6
|░░░░░░░░░║         3.  View 1 Event.                                   ║░░░░░░░░| 07*9 13*14 1E*1 13*48 08*2 07*6
|░░░░░░░░░║                                                             ║░░░░░░░░| 07*9 13*63 08*2 07*6
|░░░░░░░░░║         4.  Print Event List.                               ║░░░░░░░░| 07*9 13*14 1E*1 13*48 08*2 07*6
|░░░░░░░░░║                                                             ║░░░░░░░░| 07*9 13*63 08*2 07*6
|░░░░░░░░░║         5.  Help / Information.                [-h]         ║░░░░░░░░| 07*9 13*14 1E*1 13*6 1E*1 13*27 10*4 13*10 08*2 07*6
|░░░░░░░░░║                                                             ║░░░░░░░░| 07*9 13*63 08*2 07*6
|░░░░░░░░░║         6.  Quit                            ∙               ║░░░░░░░░| 07*9 13*14 1E*1 13*31 17*1 13*16 08*2 07*6
|░░░░░░░░░║                                                             ║░░░░░░░░| 07*9 13*63 08*2 07*6
|░░░░░░░░░╟─────────────────────────────────────────────────────────────╢░░░░░░░░| 07*9 13*63 08*2 07*6
|░░░░░░░░░║                                                             ║░░░░░░░░| 07*9 13*63 08*2 07*6
|░░░░░░░░░╚═════════════════════════════════════════════════════════════╝░░░░░░░░| 07*9 13*63 08*2 07*6
|░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░| 07*11 08*63 07*6
|░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░| 07*80
|░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░| 07*80
cursor 57,18 hidden lines 0-0
)");
  // Quitting takes the bar away.
  EXPECT_SCREEN(snapshot(), R"(
|░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░| 07*80
|░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░| 07*80
|░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░| 07*80
|░░░░░░░░░╔═════════════════════════════════════════════════════════════╗░░░░░░░░| 07*9 13*63 07*8
|░░░░░░░░░║    VELMOR   Version 2.09y                       12/16/26    ║░░░░░░░░| 07*9 13*5 1E*6 13*3 17*13 13*23 1E*8 13*5 08*2 07*6
|░░░░░░░░░╟─────────────────────────────────────────────────────────────╢░░░░░░░░| 07*9 13*63 08*2 07*6
|░░░░░░░░░║                                                             ║░░░░░░░░| 07*9 13*63 08*2 07*6
|░░░░░░░░░║         1.  Search for 1 Important Event.      [-s]         ║░░░░░░░░| 07*9 13*14 1E*1 13*34 10*4 13*10 08*2 07*6
|░░░░░░░░░║                                                             ║░░░░░░░░| 07*9 13*63 08*2 07*6
|░░░░░░░░░║         2.  Add New Event.                                  ║░░░░░░░░| 07*9 13*14 1E*1 13*48 08*2 07*6
|░░░░░░░░░║                                                             ║░░░░░░░░| 07*9 13*63 08*2 07*6
|░░░░░░░░░║         3.  View 1 Event.                                   ║░░░░░░░░| 07*9 13*14 1E*1 13*48 08*2 07*6
|░░░░░░░░░║                                                             ║░░░░░░░░| 07*9 13*63 08*2 07*6
|░░░░░░░░░║         4.  Print Event List.                               ║░░░░░░░░| 07*9 13*14 1E*1 13*48 08*2 07*6
|░░░░░░░░░║                                                             ║░░░░░░░░| 07*9 13*63 08*2 07*6
|░░░░░░░░░║         5.  Help / Information.                [-h]         ║░░░░░░░░| 07*9 13*14 1E*1 13*6 1E*1 13*27 10*4 13*10 08*2 07*6
|░░░░░░░░░║                                                             ║░░░░░░░░| 07*9 13*63 08*2 07*6
|░░░░░░░░░║         6.  Quit                            ∙               ║░░░░░░░░| 07*9 13*14 1E*1 13*31 17*1 13*16 08*2 07*6
|░░░░░░░░░║                                                             ║░░░░░░░░| 07*9 13*63 08*2 07*6
|░░░░░░░░░╟─────────────────────────────────────────────────────────────╢░░░░░░░░| 07*9 13*63 08*2 07*6
|░░░░░░░░░║                                                             ║░░░░░░░░| 07*9 13*63 08*2 07*6
|░░░░░░░░░╚═════════════════════════════════════════════════════════════╝░░░░░░░░| 07*9 13*63 08*2 07*6
|░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░| 07*11 08*63 07*6
|░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░| 07*80
|░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░| 07*80
cursor 38,10 hidden lines 0-0
)");
}

// Two independent conditions dim item 4: an empty list, which also changes its text, and a printer
// that is not ready, which leaves the text alone. The last case has events but no printer to tell
// the two apart.
TEST_F(Menu, ItemTextsFollowTheListThePrinterAndUnsavedChanges) {
  struct Case {
    const char* name;
    int due, not_due;
    bool printer, changed;
    const char* item1;
    std::uint8_t item1_attr;
    const char* item3;
    std::uint8_t item3_attr;
    const char* item4;
    // Column 24 holds the first letter of an item's text, since the text begins at column 19 with
    // a blank, the digit, the point and two blanks. With an empty list that letter is the N of "No
    // Events to Print.".
    std::uint8_t p_attr;  // the cell of the P at column 24
  } cases[] = {
      {"empty", 0, 0, true, false, " 1.  No Important Events.", kDimmed, " 3.  No Events To View.",
       kDimmed, " 4.  No Events to Print.   ", kDimmed},
      {"one, not due", 0, 1, true, false, " 1.  No Important Events.", kDimmed,
       " 3.  View 1 Event.", kHot, " 4.  Print Event List.     ", kHot},
      {"one due", 1, 0, true, true, " 1.  Search for 1 Important Event.", kHot,
       " 3.  View 1 Event.", kHot, " 4.  Print Event List.     ", kHot},
      {"many", 3, 9, true, false, " 1.  Search for 3 Important Events.", kHot,
       " 3.  View 12 Events.", kHot, " 4.  Print Event List.     ", kHot},
      {"printer not ready", 3, 9, false, true, " 1.  Search for 3 Important Events.", kHot,
       " 3.  View 12 Events.", kHot, " 4.  Print Event List.     ", kDimmed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    event_list.clear();
    add_events(c.due, c.not_due);
    // Set after the events are added, so that the case alone decides whether the list counts as
    // changed, whatever the insertions did to the flag.
    event_list.data_changed = c.changed ? 1 : 0;
    printer_on = c.printer;
    key('q');
    EXPECT_EQ(run(), 0);
    const std::string item1 = c.item1, item3 = c.item3, item4 = c.item4;
    // Padding the expected text to 40 cells checks the blanks behind it as well, so remains of a
    // longer text would be noticed. The 34 characters of " 1.  Search for 1 Important Event." are
    // followed by 6 blanks, columns 53 to 58, and the option hint begins right after them at
    // column 59.
    EXPECT_EQ(text(19, 8, 40), item1 + std::string(40 - item1.size(), ' '));
    // The colours are read after the menu was left and the bar taken away. While an item is barred
    // its first letter has the bar's colour, not the hot one.
    EXPECT_EQ(con.attr_at(24, 8), c.item1_attr);
    EXPECT_EQ(text(19, 12, 30), item3 + std::string(30 - item3.size(), ' '));
    EXPECT_EQ(con.attr_at(24, 12), c.item3_attr);
    EXPECT_EQ(text(19, 14, 30), item4 + std::string(30 - item4.size(), ' '));
    EXPECT_EQ(con.attr_at(24, 14), c.p_attr);
    // " 6.  Quit" fills columns 19 to 27, so the tenth cell read here is column 28, the place of
    // the dot for unsaved changes.
    EXPECT_EQ(text(19, 18, 10), c.changed ? " 6.  Quit\xF9" : " 6.  Quit ");
    if (c.changed) {
      EXPECT_EQ(con.attr_at(28, 18), kDot);
    }
    // This dot follows the printer alone: the last case has unsaved changes and no printer, so it
    // has the dot beside Quit but a blank here.
    EXPECT_EQ(con.char_at(56, 18), c.printer ? kSmallDot : ' ');
    EXPECT_EQ(con.attr_at(24, 18), kHot);  // Q
    // The empty list whole: every item but Add, Help and Quit dimmed.
    if (&c == cases) {
      EXPECT_SCREEN(snapshot(), R"(
|░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░| 07*80
|░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░| 07*80
|░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░| 07*80
|░░░░░░░░░╔═════════════════════════════════════════════════════════════╗░░░░░░░░| 07*9 13*63 07*8
|░░░░░░░░░║    VELMOR   Version 2.09y                       12/16/26    ║░░░░░░░░| 07*9 13*5 1E*6 13*3 17*13 13*23 1E*8 13*5 08*2 07*6
|░░░░░░░░░╟─────────────────────────────────────────────────────────────╢░░░░░░░░| 07*9 13*63 08*2 07*6
|░░░░░░░░░║                                                             ║░░░░░░░░| 07*9 13*63 08*2 07*6
|░░░░░░░░░║         1.  No Important Events.               [-s]         ║░░░░░░░░| 07*9 13*9 10*25 13*15 10*4 13*10 08*2 07*6
|░░░░░░░░░║                                                             ║░░░░░░░░| 07*9 13*63 08*2 07*6
|░░░░░░░░░║         2.  Add New Event.                                  ║░░░░░░░░| 07*9 13*14 1E*1 13*48 08*2 07*6
|░░░░░░░░░║                                                             ║░░░░░░░░| 07*9 13*63 08*2 07*6
|░░░░░░░░░║         3.  No Events To View.                              ║░░░░░░░░| 07*9 13*9 10*23 13*31 08*2 07*6
|░░░░░░░░░║                                                             ║░░░░░░░░| 07*9 13*63 08*2 07*6
|░░░░░░░░░║         4.  No Events to Print.                             ║░░░░░░░░| 07*9 13*9 10*27 13*27 08*2 07*6
|░░░░░░░░░║                                                             ║░░░░░░░░| 07*9 13*63 08*2 07*6
|░░░░░░░░░║         5.  Help / Information.                [-h]         ║░░░░░░░░| 07*9 13*14 1E*1 13*6 1E*1 13*27 10*4 13*10 08*2 07*6
|░░░░░░░░░║                                                             ║░░░░░░░░| 07*9 13*63 08*2 07*6
|░░░░░░░░░║         6.  Quit                            ∙               ║░░░░░░░░| 07*9 13*14 1E*1 13*31 17*1 13*16 08*2 07*6
|░░░░░░░░░║                                                             ║░░░░░░░░| 07*9 13*63 08*2 07*6
|░░░░░░░░░╟─────────────────────────────────────────────────────────────╢░░░░░░░░| 07*9 13*63 08*2 07*6
|░░░░░░░░░║                                                             ║░░░░░░░░| 07*9 13*63 08*2 07*6
|░░░░░░░░░╚═════════════════════════════════════════════════════════════╝░░░░░░░░| 07*9 13*63 08*2 07*6
|░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░| 07*11 08*63 07*6
|░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░| 07*80
|░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░| 07*80
cursor 38,10 hidden lines 0-0
)");
    }
  }
}

// Moving wraps round at both ends and passes over items that cannot act. With an empty list items
// 1, 3 and 4 are out of reach, so Down goes 2, 5, 6 and back to 2. With events but none due only
// item 1 is skipped. Home goes to the first item that can be reached, which is item 1 or else item
// 2; End goes to item 6.
TEST_F(Menu, HighlightMovesAndSkipsWhatCannotBeReached) {
  struct Case {
    const char* name;
    int due, not_due;
    std::vector<int> keys;
    // One entry longer than keys: entry i is the item barred when key i is read, and the last
    // entry is the one barred when the closing q is read. In the empty case kPgDn takes 6 to 2,
    // kSpace takes 2 to 5 and kPgUp takes 5 back to 2, so they move like Down, Down and Up.
    std::vector<int> highlight;  // at the start and after each key
  } cases[] = {
      {"empty list", 0, 0,
       {kDown, kDown, kDown, kUp, kUp, kUp, kHome, kEnd, kPgDn, kSpace, kPgUp},
       {2, 5, 6, 2, 6, 5, 2, 2, 6, 2, 5, 2}},
      {"nothing due", 0, 2,
       {kDown, kDown, kDown, kDown, kDown, kUp, kHome, kEnd, kUp, kUp, kUp, kUp},
       {2, 3, 4, 5, 6, 2, 6, 2, 6, 5, 4, 3, 2}},
      {"something due", 1, 1,
       {kDown, kDown, kDown, kDown, kDown, kUp, kUp, kHome, kEnd, kPgUp, kSpace, kSpace},
       {2, 3, 4, 5, 6, 1, 6, 5, 1, 6, 5, 6, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    event_list.clear();
    add_events(c.due, c.not_due);
    // The pictures of the previous case must go, because the indexes below count from this case's
    // first key.
    backend.seen.clear();
    for (int k : c.keys) key(k);
    key('q');
    EXPECT_EQ(run(), 0);
    // Stops the test if a key was read by something other than the menu or not at all; the loops
    // below index seen by the position in highlight.
    ASSERT_EQ(backend.seen.size(), c.highlight.size());
    for (std::size_t i = 0; i < c.highlight.size(); ++i)
      EXPECT_EQ(highlighted_when(i), c.highlight[i]) << "before key " << i;
    // The bar of item 1 reaches column 56, the others' column 43.
    for (std::size_t i = 0; i < c.highlight.size(); ++i) {
      // kMenuRows is indexed by the item's number, not from zero: item 2 gives row 10. Testing the
      // cell at the bar's end and the one after it pins its width, 38 cells for item 1 and 25 for
      // the others.
      const int row = kMenuRows[c.highlight[i]];
      const int end = c.highlight[i] == 1 ? 56 : 43;
      EXPECT_EQ(frame_attr(backend.seen[i], end, row), 0x30);
      EXPECT_NE(frame_attr(backend.seen[i], end + 1, row), 0x30);
    }
  }
}

// Each input gets its own run, so it must end the loop by itself: no other key is queued behind
// it. The tones are never cleared, so the check after the last input covers the earlier ones too.
TEST_F(Menu, QuitInputsEndTheLoopWithZero) {
  for (int quit : std::vector<int>{'6', 'Q', 'q', kF6, kEsc}) {
    SCOPED_TRACE(quit);
    key(quit);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(backend.flashes, 0);
    EXPECT_TRUE(backend.tones().empty());
  }
}

// Clicks are not keys and leave no picture in seen, so this test looks only at the screen that
// remains after run(). Its list is empty, which gives the dimmed items 1, 3 and 4.
TEST_F(MouseMenu, TitleMovesRightBesideTheDiamondAndClicksQuit) {
  click(0, 14, 5);  // the diamond
  EXPECT_EQ(run(), 0);
  // The mouse diamond at 14, the title one column further right.
  EXPECT_SCREEN(snapshot(), R"(
|░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░| 07*80
|░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░| 07*80
|░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░| 07*80
|░░░░░░░░░╔═════════════════════════════════════════════════════════════╗░░░░░░░░| 07*9 13*63 07*8
|░░░░░░░░░║   ♦ VELMOR   Version 2.09y                       12/16/26   ║░░░░░░░░| 07*9 13*4 70*1 13*1 1E*6 13*3 17*13 13*23 1E*8 13*4 08*2 07*6
|░░░░░░░░░╟─────────────────────────────────────────────────────────────╢░░░░░░░░| 07*9 13*63 08*2 07*6
|░░░░░░░░░║                                                             ║░░░░░░░░| 07*9 13*63 08*2 07*6
|░░░░░░░░░║         1.  No Important Events.               [-s]         ║░░░░░░░░| 07*9 13*9 10*25 13*15 10*4 13*10 08*2 07*6
|░░░░░░░░░║                                                             ║░░░░░░░░| 07*9 13*63 08*2 07*6
|░░░░░░░░░║         2.  Add New Event.                                  ║░░░░░░░░| 07*9 13*14 1E*1 13*48 08*2 07*6
|░░░░░░░░░║                                                             ║░░░░░░░░| 07*9 13*63 08*2 07*6
|░░░░░░░░░║         3.  No Events To View.                              ║░░░░░░░░| 07*9 13*9 10*23 13*31 08*2 07*6
|░░░░░░░░░║                                                             ║░░░░░░░░| 07*9 13*63 08*2 07*6
|░░░░░░░░░║         4.  No Events to Print.                             ║░░░░░░░░| 07*9 13*9 10*27 13*27 08*2 07*6
|░░░░░░░░░║                                                             ║░░░░░░░░| 07*9 13*63 08*2 07*6
|░░░░░░░░░║         5.  Help / Information.                [-h]         ║░░░░░░░░| 07*9 13*14 1E*1 13*6 1E*1 13*27 10*4 13*10 08*2 07*6
|░░░░░░░░░║                                                             ║░░░░░░░░| 07*9 13*63 08*2 07*6
|░░░░░░░░░║         6.  Quit                            ∙               ║░░░░░░░░| 07*9 13*14 1E*1 13*31 17*1 13*16 08*2 07*6
|░░░░░░░░░║                                                             ║░░░░░░░░| 07*9 13*63 08*2 07*6
|░░░░░░░░░╟─────────────────────────────────────────────────────────────╢░░░░░░░░| 07*9 13*63 08*2 07*6
|░░░░░░░░░║                                                             ║░░░░░░░░| 07*9 13*63 08*2 07*6
|░░░░░░░░░╚═════════════════════════════════════════════════════════════╝░░░░░░░░| 07*9 13*63 08*2 07*6
|░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░| 07*11 08*63 07*6
|░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░| 07*80
|░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░| 07*80
cursor 38,10 hidden lines 0-0
)");
  // Column 30 of row 12 lies on item 3. The right button quits there all the same, so it is the
  // button that decides and not the place.
  click(1, 30, 12);  // the right button, anywhere
  EXPECT_EQ(run(), 0);
}

// The middle button chooses the highlighted item as Enter does.
TEST_F(MouseMenu, MiddleButtonRunsTheHighlightedItem) {
  // Without events Down would pass over item 3 and land on item 5. Two that are not due make item
  // 3 the next stop, and give it something to view.
  add_events(0, 2);
  key(kDown);
  // Column 60 of row 20 is on the rule at the bottom of the box, where no item lies, so the screen
  // that opens must come from the highlight.
  click(2, 60, 20);  // anywhere
  key(kEsc);         // the search text's prompt
  key('q');
  EXPECT_EQ(run(), 0);
  // The click adds no picture, so index 1 is the screen on which Esc was read, the prompt that
  // item 3 opened, and index 2 is the menu again, still on item 3.
  ASSERT_EQ(backend.seen.size(), 3u);  // the keys read: Down, Esc, q
  EXPECT_TRUE(seen_text(1, 15, 18, "Enter all or part"));
  EXPECT_EQ(highlighted_when(2), 3);
  EXPECT_TRUE(backend.tones().empty());
}

// Both clicks are handled before the first key is read, so the first picture already shows the
// help screen. The one tone belongs to the click on row 9, which lies between the rows of items 1
// and 2; opening item 5 makes none.
TEST_F(MouseMenu, ClickOnAnItemRunsItAndAClickElsewhereBeeps) {
  add_events(0, 2);
  click(0, 20, 9);   // between items 1 and 2
  click(0, 24, 16);  // item 5: the help screen, left with a key
  key('x');
  key('q');
  EXPECT_EQ(run(), 0);
  ASSERT_EQ(backend.seen.size(), 2u);
  EXPECT_EQ(backend.tones().size(), 1u);
  EXPECT_TRUE(seen_text(0, 8, 5, "Syntax: "));
  EXPECT_EQ(highlighted_when(1), 5);
}

// Every input of an item's row opens it; Enter opens the highlighted one.
TEST_F(Menu, ItemInputsOpenTheirScreens) {
  // One due event makes item 1 available, so that its inputs open the search instead of beeping.
  add_events(1, 1);
  struct Case {
    // The last key opens the screen and the ones before it only move the bar. Each run starts on
    // item 2, so a bare Enter opens the add screen, and the search needs Home first.
    std::vector<int> keys;
    int column, row;
    const char* shows;
    int current_after;
  } cases[] = {
      {{'2'}, 6, 4, "VELMOR / Add Event", 2},
      {{'a'}, 6, 4, "VELMOR / Add Event", 2},
      {{'A'}, 6, 4, "VELMOR / Add Event", 2},
      {{kF2}, 6, 4, "VELMOR / Add Event", 2},
      {{kEnter}, 6, 4, "VELMOR / Add Event", 2},
      {{'1'}, 6, 4, "VELMOR / Important Event Reminder", 1},
      {{'s'}, 6, 4, "VELMOR / Important Event Reminder", 1},
      {{'S'}, 6, 4, "VELMOR / Important Event Reminder", 1},
      {{kF1}, 6, 4, "VELMOR / Important Event Reminder", 1},
      {{kHome, kEnter}, 6, 4, "VELMOR / Important Event Reminder", 1},
      {{'5'}, 8, 5, "Syntax: ", 5},
      {{'h'}, 8, 5, "Syntax: ", 5},
      {{'H'}, 8, 5, "Syntax: ", 5},
      {{'i'}, 8, 5, "Syntax: ", 5},
      {{'I'}, 8, 5, "Syntax: ", 5},
      {{kF5}, 8, 5, "Syntax: ", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows + std::string(" after ") + std::to_string(c.keys.back()));
    backend.seen.clear();
    for (int k : c.keys) key(k);
    key(kEsc);  // leaves the add screen, the search or the help screen
    key('q');
    EXPECT_EQ(run(), 0);
    // The pictures are one for each key of the case, one for the Esc and one for the q. The Esc is
    // read by the opened screen, so index keys.size() shows that screen and the next index shows
    // the menu after the return. For {kHome, kEnter} these are indexes 2 and 3 of 4.
    ASSERT_EQ(backend.seen.size(), c.keys.size() + 2);
    EXPECT_TRUE(seen_text(c.keys.size(), c.column, c.row, c.shows));
    EXPECT_EQ(highlighted_when(c.keys.size() + 1), c.current_after);
    // The redrawn box has the printer's dot again.
    EXPECT_EQ(frame_text(backend.seen[c.keys.size() + 1], 56, 18, 1), "\xF9");
    EXPECT_EQ(backend.flashes, 0);
  }
}

// Returning from the search, the bar stays on item 1 as long as that item can still be reached.
// The first half deletes one of two due events and returns to item 1; the second deletes the last
// due one, so item 1 has nothing to search and the bar goes to item 2.
TEST_F(Menu, SearchFromTheMenuComesBackToItem1WhileSomethingIsStillDue) {
  add_events(2, 1);
  key('s');
  key('d');  // the first is deleted, the second shown
  key(kEsc);
  key('q');
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(event_list.event_count, 2);
  EXPECT_EQ(event_list.data_changed, 1);
  // The four keys are read in the order s, d, Esc, q, so index 3 is the menu after the search was
  // left. The deletion also shows there as the dot beside Quit.
  EXPECT_EQ(highlighted_when(3), 1);
  EXPECT_EQ(item_text(3, 1, 34), " 1.  Search for 1 Important Event.");
  EXPECT_EQ(frame_text(backend.seen[3], 19, 18, 10), " 6.  Quit\xF9");

  // Nothing due afterwards: back on item 2.
  key('1');
  // No Esc follows this time: deleting the last due event ends the search by itself, and the q is
  // already read by the menu. That makes the menu's picture index 2 instead of 3.
  key('d');
  key('q');
  backend.seen.clear();
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(highlighted_when(2), 2);
  EXPECT_EQ(item_text(2, 1, 25), " 1.  No Important Events.");
}

// The list is empty throughout, so the inputs of items 1, 3 and 4 have nothing to act on. They
// beep once; a key without a meaning beeps once and flashes too. The letters w, x and f count as
// meaningless because only their capitals are commands.
TEST_F(Menu, ItemsThatCannotActBeepAndMeaninglessKeysFlash) {
  struct Case {
    int key;
    bool flash;
  } cases[] = {{'1', false}, {'s', false}, {'3', false}, {'v', false}, {'V', false},
               {'4', false}, {'p', false}, {kF4, false}, {'w', true},  {'x', true},
               {'f', true},  {'z', true},  {1, true},    {6, true},    {kF7, true},
               {kLeft, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    backend.flashes = 0;
    // Tones add up over the whole test and are therefore compared with the number before the key,
    // whereas the flashes are set back to 0 for each case.
    const std::size_t tones = backend.tones().size();
    key(c.key);
    key('q');
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(backend.flashes, c.flash ? 1 : 0);
    EXPECT_EQ(backend.tones().size(), tones + 1);
    EXPECT_EQ(highlighted(backend.seen.back()), 2);
    // These two show that a lower-case letter did not do its capital's work: f would have added
    // the holidays and x would have changed the delay from 15 to 1.
    EXPECT_EQ(event_list.event_count, 0);
    EXPECT_EQ(explode_delay, 15);
  }
}

// The toggle switches the delay between 15 and 1, and the setting outlives a run. Two presses in
// the first run bring it back to 15, and the single press in the second leaves it at 1.
TEST_F(Menu, CapitalXTogglesExploding) {
  key('X');
  key('X');
  key('q');
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(explode_delay, 15);
  key('X');
  key('q');
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(explode_delay, 1);
  EXPECT_EQ(backend.flashes, 0);
  // The box explodes no more at the next drawing, nor the main box ever again.
  backend.seen.clear();
  key('q');
  run();
  EXPECT_EQ(main_box_explode, 1);
}

TEST_F(Menu, MainBoxExplodesOnlyTheFirstTime) {
  // Counts the pauses of exactly 15 ms since the test began, which are the growth steps at the
  // normal delay. The count never goes back, so an unchanged number after a further drawing means
  // that this drawing had no such step.
  auto explode_steps = [this] {
    int n = 0;
    for (int ms : backend.pauses()) n += ms == 15;
    return n;
  };
  main_screen();
  const int first = explode_steps();
  EXPECT_GT(first, 3);
  main_screen();
  EXPECT_EQ(explode_steps(), first);
  // Put back to 15, the box's own setting would let it grow again as at the first drawing. With
  // explode_delay at 1 there must still be no 15 ms step, so either setting is enough to hold the
  // growth off.
  main_box_explode = 15;
  explode_delay = 1;
  main_screen();
  EXPECT_EQ(explode_steps(), first);
}

// The fill adds 22 events to the one already there, which gives 23. Down is pressed first to move
// the bar off its starting place: it must still be on item 3 when the menu returns.
TEST_F(Menu, CapitalFFillsTheHolidaysWithItsScreen) {
  add_events(0, 1);
  key(kDown);
  key('F');
  backend.push_idle(20000);  // the update screen waits at its end
  backend.push_key(' ');
  key('q');
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(event_list.event_count, 23);
  EXPECT_EQ(event_list.data_changed, 1);
  // The keys read are Down, F, the blank that leaves the update screen, and q, so index 3 is the
  // menu after the fill with its new count.
  EXPECT_EQ(highlighted_when(3), 3);
  EXPECT_EQ(item_text(3, 3, 20), " 3.  View 23 Events.");
}

// The update screen is the same, cell for cell in text and colour, whatever
// item's screen came before it: the margins beside its box are light grey
// on black, as on a fresh start.
TEST_F(Menu, UpdateScreenLooksTheSameAfterAnyItemsScreen) {
  const struct Road {
    const char* name;
    // Pressed before F: each road opens one item's screen and leaves it with Esc, so that what
    // this screen left behind is there when the update screen is drawn. The fresh road has none
    // and goes there directly.
    std::vector<int> keys;
  } roads[] = {{"fresh", {}}, {"View", {'V', kEsc}}, {"Search", {'1', kEsc}}, {"Add", {'2', kEsc}}};
  // Each holiday stands with its next date counted from the menu's 12/16/26: First Day of Winter
  // and Christmas Day still fall in 2026, the others in 2027. The rows keep the order of the fill
  // and not of the dates, so Easter on 03/28 comes after 04/15. The box has 21 rows for dates, one
  // fewer than the 22 events a fill adds.
  const std::string update = R"(
| ╔════════════════════════════════════════════════════════════════════════════╗ | 07*1 02*78 07*1
| ║             VELMOR Re-Occurring Important Event Update Utility.            ║ | 07*1 02*14 0F*51 02*13 07*1
| ╟────────────────────────────────────────────────────────────────────────────╢ | 07*1 02*78 07*1
| ║   Tue  02/02/2027  ◄◄◄ Ground Hog Day ►►►                                  ║ | 07*1 02*4 0B*39 0C*34 02*1 07*1
| ║   Sun  02/14/2027  ◄◄◄ Valentine's Day ►►►                                 ║ | 07*1 02*4 0B*40 0C*33 02*1 07*1
| ║   Mon  02/15/2027  ◄◄◄ President's Day ►►►                                 ║ | 07*1 02*4 0B*40 0C*33 02*1 07*1
| ║   Sun  03/21/2027  ◄◄◄ First Day of Spring ►►►                             ║ | 07*1 02*4 0B*44 0C*29 02*1 07*1
| ║   Thu  04/01/2027  ◄◄◄ April Fool's Day ►►►                                ║ | 07*1 02*4 0B*41 0C*32 02*1 07*1
| ║   Sun  04/04/2027  ◄◄◄ Begin Daylight Savings Time/Set Clocks Ahead ►►►    ║ | 07*1 02*4 0B*69 0C*4 02*1 07*1
| ║   Thu  04/15/2027  ◄◄◄ Income Tax Due ►►►                                  ║ | 07*1 02*4 0B*39 0C*34 02*1 07*1
| ║   Sun  03/28/2027  ◄◄◄ Easter Sunday ►►►                                   ║ | 07*1 02*4 0B*38 0C*35 02*1 07*1
| ║   Sun  05/09/2027  ◄◄◄ Mother's Day ►►►                                    ║ | 07*1 02*4 0B*37 0C*36 02*1 07*1
| ║   Mon  05/31/2027  ◄◄◄ Memorial Day (Observed) ►►►                         ║ | 07*1 02*4 0B*48 0C*25 02*1 07*1
| ║   Sun  06/20/2027  ◄◄◄ Father's Day ►►►                                    ║ | 07*1 02*4 0B*37 0C*36 02*1 07*1
| ║   Mon  06/21/2027  ◄◄◄ First Day of Summer ►►►                             ║ | 07*1 02*4 0B*44 0C*29 02*1 07*1
| ║   Sun  07/04/2027  ◄◄◄ Independence Day ►►►                                ║ | 07*1 02*4 0B*41 0C*32 02*1 07*1
| ║   Mon  09/06/2027  ◄◄◄ Labor Day (Observed) ►►►                            ║ | 07*1 02*4 0B*45 0C*28 02*1 07*1
| ║   Thu  09/23/2027  ◄◄◄ First Day of Autumn ►►►                             ║ | 07*1 02*4 0B*44 0C*29 02*1 07*1
| ║   Sun  10/31/2027  ◄◄◄ End Daylight Savings Time/Set Clocks Back ►►►       ║ | 07*1 02*4 0B*66 0C*7 02*1 07*1
| ║   Sun  10/31/2027  ◄◄◄ Halloween ►►►                                       ║ | 07*1 02*4 0B*34 0C*39 02*1 07*1
| ║   Tue  11/02/2027  ◄◄◄ Election Day ►►►                                    ║ | 07*1 02*4 0B*37 0C*36 02*1 07*1
| ║   Thu  11/25/2027  ◄◄◄ Thanksgiving Day ►►►                                ║ | 07*1 02*4 0B*41 0C*32 02*1 07*1
| ║   Tue  12/22/2026  ◄◄◄ First Day of Winter ►►►                             ║ | 07*1 02*4 0B*44 0C*29 02*1 07*1
| ║   Fri  12/25/2026  ◄◄◄ Christmas Day ►►►                                   ║ | 07*1 02*4 0B*73 02*1 07*1
| ╚═════════════════════════ Press Any Key To Continue ════════════════════════╝ | 07*1 02*26 20*27 02*25 07*1
cursor 55,25 hidden lines 0-0
)";
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    // The road before this one has filled the list with holidays. Starting again from one due and
    // one later event gives each road the same list, and lets both View and Search open.
    event_list.clear();
    add_events(1, 1);
    backend.seen.clear();
    for (int k : road.keys) key(k);
    key('F');
    backend.push_idle(20000);  // the update screen waits at its end
    backend.push_key(' ');
    key('q');
    EXPECT_EQ(run(), 0);
    // After the road's own keys come F, the blank and q. The blank is read by the update screen,
    // so that screen is at keys.size() + 1: index 1 for the fresh road and 3 for the others.
    ASSERT_EQ(backend.seen.size(), road.keys.size() + 3);
    EXPECT_SCREEN(backend.snapshot_seen(road.keys.size() + 1), update);
  }
}

// W: with changes the OKAY/Undo dialog (O stores, U reloads the file),
// without them a second's message.
TEST_F(Menu, CapitalWStoresOrUndoes) {
  // Puts one event in the data file, so that the undo has something to go back to. Whatever is
  // inserted later exists only in memory until it is stored.
  event_list.insert(make_event("Stored", today_day + 30, 5));
  event_list.data_changed = 1;
  ASSERT_EQ(save_events().reason(), "");
  struct Case {
    int answer;
    std::vector<std::string> list_after;
    int changed_after;
  } cases[] = {{'U', {"Stored"}, 0}, {'O', {"Stored", "Unsaved"}, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    event_list.insert(make_event("Unsaved", today_day + 40, 5));
    event_list.data_changed = 1;
    backend.seen.clear();
    key('W');
    key(c.answer);
    key('q');
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(seen_text(1, 33, 10, "Store the Changes?"));
    EXPECT_TRUE(seen_text(1, 47, 12, "Undo"));
    std::vector<std::string> names;
    // The walk starts at the node after list_head because the head itself is not an event.
    for (EventNode* n = event_list.list_head->next; n; n = n->next) names.push_back(n->record.description);
    EXPECT_EQ(names, c.list_after);
    EXPECT_EQ(event_list.data_changed, c.changed_after);
    EXPECT_EQ(text(19, 18, 10), " 6.  Quit ");
    EXPECT_EQ(highlighted_when(2), 2);
    // The data file holds what the list holds.
    ASSERT_EQ(load_events().reason(), "");
    EXPECT_EQ(static_cast<std::size_t>(event_list.event_count), c.list_after.size());
  }
}

// Undo can take away what made the highlighted item reachable: the bar
// then goes to item 2, as after a view that emptied the list, and the
// cursor keys skip the items that cannot act.
TEST_F(Menu, UndoMovesTheHighlightOffAnItemThatCannotBeReached) {
  struct Case {
    const char* name;
    // Chosen so that the item under the bar loses its ground when "Unsaved due" goes. One later
    // event leaves something to view but nothing to search, so Down then goes from 2 to 3; an
    // empty file leaves items 3 and 4 out of reach as well, so Down goes from 2 to 5.
    int saved_not_due;     // events in the data file, none due
    std::vector<int> to;   // keys that move the bar to the item before W
    int item_before;
    int after_down;        // the item Down goes to after the undo
  } cases[] = {
      {"search, nothing due after", 1, {kUp}, 1, 3},
      {"view, empty list after", 0, {kDown}, 3, 5},
      {"print, empty list after", 0, {kDown, kDown}, 4, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    event_list.clear();
    add_events(0, c.saved_not_due);
    event_list.data_changed = 1;
    // For the cases with no events this replaces the file of the case before, which still held
    // one. Without it the undo would bring that event back and item 3 would stay reachable.
    ASSERT_EQ(save_events().reason(), "");
    event_list.insert(make_event("Unsaved due", today_day + 1, 5));
    event_list.data_changed = 1;
    backend.seen.clear();
    for (int k : c.to) key(k);
    key('W');
    key('U');
    key(kDown);
    key('q');
    EXPECT_EQ(run(), 0);
    // The index of the picture on which W is read. U is read by the dialog at the next index, Down
    // by the menu at at_w + 2 and q at at_w + 3. In the print case at_w is 2, so six pictures are
    // expected.
    const std::size_t at_w = c.to.size();
    ASSERT_EQ(backend.seen.size(), at_w + 4);
    EXPECT_EQ(highlighted_when(at_w), c.item_before);
    EXPECT_EQ(event_list.event_count, c.saved_not_due);
    EXPECT_EQ(highlighted_when(at_w + 2), 2);
    EXPECT_EQ(highlighted_when(at_w + 3), c.after_down);
  }
}

// Another copy stored two events (one due) while this menu stood open: W
// takes them in, and the menu counts them at once.
TEST_F(Menu, CapitalWShowsWhatAnotherCopyStoredMeanwhile) {
  event_list.insert(make_event("Mine", today_day + 30, 5));
  event_list.data_changed = 1;
  ASSERT_EQ(save_events().reason(), "");
  event_list.data_changed = 0;
  // The child process gets its own copy of the list and shares only the data file with the parent.
  // What it inserts can therefore reach this menu by no other way than through the file.
  pid_t other = fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    build_paths("C:\\velmor");
    // The child leaves with _exit on each path, so it neither runs the parent's clean-up a second
    // time nor goes on with the remaining tests. A failed check in the child would not be counted
    // in the parent, so the result is handed over as the exit status.
    if (!load_events()) _exit(1);
    event_list.insert(make_event("Theirs", today_day + 60, 5));
    event_list.insert(make_event("Theirs due", today_day + 2, 5));
    event_list.data_changed = 1;
    _exit(save_events().ok() ? 0 : 1);
  }
  int status = 0;
  // Waiting for the child makes sure that its file is complete before W is pressed; otherwise the
  // two processes could store in either order.
  ASSERT_EQ(waitpid(other, &status, 0), other);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  event_list.insert(make_event("Unsaved", today_day + 40, 5));
  event_list.data_changed = 1;
  key('W');
  key('O');
  key('q');
  EXPECT_EQ(run(), 0);
  // The four are Mine, Theirs, Theirs due and Unsaved. Writing only this menu's list would give 2.
  // Theirs due, two days ahead, is the single due one among them, and that makes item 1 available.
  EXPECT_EQ(event_list.event_count, 4);
  EXPECT_EQ(text(19, 8, 40), " 1.  Search for 1 Important Event.      ");
  EXPECT_EQ(text(19, 12, 30), " 3.  View 4 Events.           ");
}

// The blank arrives after 500 ms, while the message still stands, so it is the message box that
// reads it and is pictured at index 1.
TEST_F(Menu, CapitalWWithoutChangesSaysTheListIsUpToDate) {
  key('W');
  backend.push_idle(500);
  backend.push_key(' ');  // read by the message box, which it closes
  key('q');
  EXPECT_EQ(run(), 0);
  ASSERT_EQ(backend.seen.size(), 3u);
  // The whole screen is searched row by row, so the test depends on the message's words and not on
  // where the box is placed.
  bool shown = false;
  for (int row = 1; row <= 25; ++row)
    shown |= frame_text(backend.seen[1], 1, row, 80).find("The Event List is Up-to-Date") !=
             std::string::npos;
  EXPECT_TRUE(shown);
  // Nothing was stored earlier in this test, so a file found here would mean that W wrote one
  // although there were no changes.
  EXPECT_FALSE(std::filesystem::exists(drive_ + "/velmor/bin/velmor.dat"));
  EXPECT_EQ(highlighted_when(2), 2);
}

// Nobody tells the menu when the printer comes or goes: while it waits it
// reads the status once a second, with no key pressed, and redraws item 4
// and the dot at the first read after the status changed. In between the
// wait blocks: a handful of waits and reads in three and a half seconds.
TEST_F(Menu, PrinterStatusIsFollowedWhileTheMenuWaits) {
  explode_delay = 1;  // no time spent drawing
  add_events(0, 3);
  // The first Down is read 2400 ms after this moment and the second 1100 ms later, at 3500. The
  // printer goes off at 2500, so the first picture still has it ready. The 1000 ms up to the
  // second leave room for one read of the status, which is enough for the menu to notice.
  printer_flips_at = backend.elapsed_ms() + 2500;
  backend.push_idle(2400);
  backend.push_key(kDown);  // before the printer went off
  backend.push_idle(1100);  // one read after it
  backend.push_key(kDown);
  key('q');
  // Taken just before the run, so that earlier reads of the status do not count against the limit
  // at the end.
  const int reads_before = printer.status_reads;
  EXPECT_EQ(run(), 0);

  // Ready: the small dot beside Quit and item 4's P hot; then off: no dot
  // and item 4 dimmed.
  EXPECT_SCREEN(backend.snapshot_seen(0), R"(
|░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░| 07*80
|░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░| 07*80
|░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░| 07*80
|░░░░░░░░░╔═════════════════════════════════════════════════════════════╗░░░░░░░░| 07*9 13*63 07*8
|░░░░░░░░░║    VELMOR   Version 2.09y                       12/16/26    ║░░░░░░░░| 07*9 13*5 1E*6 13*3 17*13 13*23 1E*8 13*5 08*2 07*6
|░░░░░░░░░╟─────────────────────────────────────────────────────────────╢░░░░░░░░| 07*9 13*63 08*2 07*6
|░░░░░░░░░║                                                             ║░░░░░░░░| 07*9 13*63 08*2 07*6
|░░░░░░░░░║         1.  No Important Events.               [-s]         ║░░░░░░░░| 07*9 13*9 10*25 13*15 10*4 13*10 08*2 07*6
|░░░░░░░░░║                                                             ║░░░░░░░░| 07*9 13*63 08*2 07*6
|░░░░░░░░░║         2.  Add New Event.                                  ║░░░░░░░░| 07*9 13*9 30*25 13*29 08*2 07*6
|░░░░░░░░░║                                                             ║░░░░░░░░| 07*9 13*63 08*2 07*6
|░░░░░░░░░║         3.  View 3 Events.                                  ║░░░░░░░░| 07*9 13*14 1E*1 13*48 08*2 07*6
|░░░░░░░░░║                                                             ║░░░░░░░░| 07*9 13*63 08*2 07*6
|░░░░░░░░░║         4.  Print Event List.                               ║░░░░░░░░| 07*9 13*14 1E*1 13*48 08*2 07*6
|░░░░░░░░░║                                                             ║░░░░░░░░| 07*9 13*63 08*2 07*6
|░░░░░░░░░║         5.  Help / Information.                [-h]         ║░░░░░░░░| 07*9 13*14 1E*1 13*6 1E*1 13*27 10*4 13*10 08*2 07*6
|░░░░░░░░░║                                                             ║░░░░░░░░| 07*9 13*63 08*2 07*6
|░░░░░░░░░║         6.  Quit                            ∙               ║░░░░░░░░| 07*9 13*14 1E*1 13*31 17*1 13*16 08*2 07*6
|░░░░░░░░░║                                                             ║░░░░░░░░| 07*9 13*63 08*2 07*6
|░░░░░░░░░╟─────────────────────────────────────────────────────────────╢░░░░░░░░| 07*9 13*63 08*2 07*6
|░░░░░░░░░║                                                             ║░░░░░░░░| 07*9 13*63 08*2 07*6
|░░░░░░░░░╚═════════════════════════════════════════════════════════════╝░░░░░░░░| 07*9 13*63 08*2 07*6
|░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░| 07*11 08*63 07*6
|░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░| 07*80
|░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░| 07*80
cursor 57,18 hidden lines 0-0
)");
  // Item 4 keeps its text and only changes colour, because the list still has events. At column 56
  // of row 18 the dot is gone but its attribute 17 remains: it was overwritten with a blank in the
  // dot's own colour. The bar is on item 3 because the first Down has acted by now.
  EXPECT_SCREEN(backend.snapshot_seen(1), R"(
|░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░| 07*80
|░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░| 07*80
|░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░| 07*80
|░░░░░░░░░╔═════════════════════════════════════════════════════════════╗░░░░░░░░| 07*9 13*63 07*8
|░░░░░░░░░║    VELMOR   Version 2.09y                       12/16/26    ║░░░░░░░░| 07*9 13*5 1E*6 13*3 17*13 13*23 1E*8 13*5 08*2 07*6
|░░░░░░░░░╟─────────────────────────────────────────────────────────────╢░░░░░░░░| 07*9 13*63 08*2 07*6
|░░░░░░░░░║                                                             ║░░░░░░░░| 07*9 13*63 08*2 07*6
|░░░░░░░░░║         1.  No Important Events.               [-s]         ║░░░░░░░░| 07*9 13*9 10*25 13*15 10*4 13*10 08*2 07*6
|░░░░░░░░░║                                                             ║░░░░░░░░| 07*9 13*63 08*2 07*6
|░░░░░░░░░║         2.  Add New Event.                                  ║░░░░░░░░| 07*9 13*14 1E*1 13*48 08*2 07*6
|░░░░░░░░░║                                                             ║░░░░░░░░| 07*9 13*63 08*2 07*6
|░░░░░░░░░║         3.  View 3 Events.                                  ║░░░░░░░░| 07*9 13*9 30*25 13*29 08*2 07*6
|░░░░░░░░░║                                                             ║░░░░░░░░| 07*9 13*63 08*2 07*6
|░░░░░░░░░║         4.  Print Event List.                               ║░░░░░░░░| 07*9 13*9 10*27 13*27 08*2 07*6
|░░░░░░░░░║                                                             ║░░░░░░░░| 07*9 13*63 08*2 07*6
|░░░░░░░░░║         5.  Help / Information.                [-h]         ║░░░░░░░░| 07*9 13*14 1E*1 13*6 1E*1 13*27 10*4 13*10 08*2 07*6
|░░░░░░░░░║                                                             ║░░░░░░░░| 07*9 13*63 08*2 07*6
|░░░░░░░░░║         6.  Quit                                            ║░░░░░░░░| 07*9 13*14 1E*1 13*31 17*1 13*16 08*2 07*6
|░░░░░░░░░║                                                             ║░░░░░░░░| 07*9 13*63 08*2 07*6
|░░░░░░░░░╟─────────────────────────────────────────────────────────────╢░░░░░░░░| 07*9 13*63 08*2 07*6
|░░░░░░░░░║                                                             ║░░░░░░░░| 07*9 13*63 08*2 07*6
|░░░░░░░░░╚═════════════════════════════════════════════════════════════╝░░░░░░░░| 07*9 13*63 08*2 07*6
|░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░| 07*11 08*63 07*6
|░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░| 07*80
|░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░| 07*80
cursor 57,18 hidden lines 0-0
)");

  // These limits tell a waiting menu from a busy one. A loop asking without rest would need far
  // more than 8 waits for three and a half seconds, or would use timeouts shorter than 100 ms.
  EXPECT_LE(backend.waits().size(), 8u);
  for (int timeout : backend.waits()) EXPECT_GE(timeout, 100);
  EXPECT_LE(printer.status_reads - reads_before, 8);  // three passes and the drawings of the screen
}

TEST_F(Menu, MonochromeCarriesCaretsUnderHotLettersAndAGreyBar) {
  color_display = 0;
  explode_delay = 1;
  add_events(1, 1);
  key('q');
  EXPECT_EQ(run(), 0);
  // No light shade around the box, carets under the hot letters, item 2
  // barred black on light grey.
  EXPECT_EQ(highlighted(backend.seen.at(0)), 2);
  EXPECT_SCREEN(backend.snapshot_seen(0), R"(
|                                                                                | 07*80
|                                                                                | 07*80
|                                                                                | 07*80
|         ╔═════════════════════════════════════════════════════════════╗        | 07*80
|         ║    VELMOR   Version 2.09y                       12/16/26    ║        | 07*72 08*2 07*6
|         ╟─────────────────────────────────────────────────────────────╢        | 07*72 08*2 07*6
|         ║                                                             ║        | 07*72 08*2 07*6
|         ║         1.  Search for 1 Important Event.      [-s]         ║        | 07*72 08*2 07*6
|         ║             ^                                               ║        | 07*72 08*2 07*6
|         ║         2.  Add New Event.                                  ║        | 07*18 70*25 07*29 08*2 07*6
|         ║             ^                                               ║        | 07*72 08*2 07*6
|         ║         3.  View 2 Events.                                  ║        | 07*72 08*2 07*6
|         ║             ^                                               ║        | 07*72 08*2 07*6
|         ║         4.  Print Event List.                               ║        | 07*72 08*2 07*6
|         ║             ^                                               ║        | 07*72 08*2 07*6
|         ║         5.  Help / Information.                [-h]         ║        | 07*72 08*2 07*6
|         ║             ^      ^                                        ║        | 07*72 08*2 07*6
|         ║         6.  Quit                            ∙               ║        | 07*72 08*2 07*6
|         ║             ^                                               ║        | 07*72 08*2 07*6
|         ╟─────────────────────────────────────────────────────────────╢        | 07*72 08*2 07*6
|         ║                                                             ║        | 07*72 08*2 07*6
|         ╚═════════════════════════════════════════════════════════════╝        | 07*72 08*2 07*6
|                                                                                | 07*11 08*63 07*6
|                                                                                | 07*80
|                                                                                | 07*80
cursor 57,18 hidden lines 0-0
)");
}

// Item 4 prints when the printer is ready; a printer that is not ready
// brings the error box, and Esc there prints nothing.
TEST_F(Menu, PrintItemPrintsOrReportsThePrinter) {
  add_events(1, 1);
  key('p');
  key('q');
  EXPECT_EQ(run(), 0);
  // Looking backwards from position 0 can only match at the very start, so this asks whether the
  // printout begins with these characters.
  EXPECT_EQ(printer.printed.rfind("\n\n\n\r    VELMOR Important Event List", 0), 0u);
  EXPECT_NE(printer.printed.find("Later 0"), std::string::npos);
  // The last character is a form feed, which makes the printer eject the finished page.
  EXPECT_EQ(printer.printed.back(), '\f');
  EXPECT_EQ(highlighted_when(1), 4);

  // Emptied so that the check after the second run sees only what that run printed.
  printer.printed.clear();
  printer_on = false;
  backend.seen.clear();
  // A dimmed item 4 is not dead as long as the list has events: its key brings up the error box,
  // whereas with an empty list it only beeps. The box reads the Esc at index 1, and the q at index
  // 2 finds the bar on item 2, not on 4 as after a real printout.
  key(kF4);
  key(kEsc);  // in the error box
  key('q');
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(printer.printed.empty());
  bool box = false;
  for (int row = 1; row <= 25; ++row)
    box |= frame_text(backend.seen.at(1), 1, row, 80).find("Printer Error!") != std::string::npos;
  EXPECT_TRUE(box);
  EXPECT_EQ(highlighted_when(2), 2);
  EXPECT_EQ(text(19, 14, 22), " 4.  Print Event List.");
  EXPECT_EQ(con.attr_at(24, 14), kDimmed);
}

}  // namespace
