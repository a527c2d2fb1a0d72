// The menu's item 3: the capital V walks every event at once, every other
// way of choosing the item asks for a search text first.
#include <vector>

#include "screen/keys.h"
#include "tests/app/menu_fixture.h"

using namespace calendar;
using namespace store;
using namespace screen;
using namespace app;

namespace {

using MouseMenu = MenuFixtureT<3>;

// Six ways of choosing item 3 run against the same two events, and each must reach either the
// search prompt or the walk, not both. With a single event even a lower-case v skips the prompt,
// so the list needs the second one.
TEST_F(MouseMenu, OnlyCapitalVViewsWithoutASearchText) {
  event_list.insert(make_event("Dentist", today_day + 20, 5));
  event_list.insert(make_event("Taxes", today_day + 30, 5));
  struct Case {
    std::vector<int> keys;  // a negative entry is a left click on item 3
    bool asks;
  } cases[] = {
      {{'V'}, false}, {{'v'}, true},          {{'3'}, true},
      {{kF3}, true},  {{kDown, kEnter}, true}, {{-1}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys.back());
    // Frames are indexed from zero within a case, so those of the previous run have to go first.
    backend.seen.clear();
    // Counts keystrokes only, because a click adds no entry to seen. It ends at 1 for V, 2 for
    // Down and Enter, and 0 for the click, which is also the index of the frame standing when Esc
    // is read.
    std::size_t typed = 0;
    for (int k : c.keys) {
      if (k < 0) {
        click(0, 25, 12);
      } else {
        key(k);
        ++typed;
      }
    }
    key(kEsc);  // leaves the search prompt or the walk
    // Back at the menu, q ends the loop with result 0; run() also checks that the script is used
    // up, so no key leaks into the next case.
    key('q');
    EXPECT_EQ(run(), 0);
    // One frame per typed key plus Esc and q, so Down and Enter give 4. A wrong count ends the
    // test before the lookup below.
    ASSERT_EQ(backend.seen.size(), typed + 2);
    const Frame& view = backend.seen.at(typed);
    EXPECT_EQ(frame_text(view, 6, 4, 19), "VELMOR / View Event");
    EXPECT_EQ(frame_text(view, 6, 9, 23) == "Enter Event Description", c.asks);
    // The counter's digit stands in column 29, so six characters from 28 take in the blank before
    // it and stop short of the total.
    EXPECT_EQ(frame_text(view, 28, 4, 6) == " 1 of ", !c.asks);
  }
}

TEST_F(MouseMenu, OneEventIsShownWithoutASearchText) {
  // 20 days after the 12/16/26 in the snapshot's heading is January 5th, 2027, and 5 days of
  // notice before that gives December 31st, the two dates the screen must show.
  event_list.insert(make_event("Dentist", today_day + 20, 5));
  key('v');
  key(kEsc);
  key('q');
  EXPECT_EQ(run(), 0);
  // The menu is up when v is read, the event when Esc is read, and the menu again for q, so index
  // 1 is the event's screen.
  ASSERT_EQ(backend.seen.size(), 3u);
  EXPECT_SCREEN(backend.snapshot_seen(1), R"(
|░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░| 07*80
|░╔════════════════════════════════════════════════════════════════════════════╗░| 07*1 13*78 07*1
|░║                                                                            ║░| 07*1 13*78 07*1
|░║   VELMOR / View Event    1 of 1                                 12/16/26   ║░| 07*1 13*4 1E*20 13*2 1E*11 13*29 1E*8 13*4 07*1
|░║                                                                            ║░| 07*1 13*78 07*1
|░╟────────────────────────────────────────────────────────────────────────────╢░| 07*1 13*78 07*1
|░║                                                                            ║░| 07*1 13*1 1E*75 13*2 07*1
|░║   Tuesday, January 5th, 2027              20 Days Away.                    ║░| 07*1 13*1 1E*3 1B*72 13*2 07*1
|░║                                                                            ║░| 07*1 13*1 1E*75 13*2 07*1
|░║   Notify 5 Days in Advance on Thursday, December 31st, 2026                ║░| 07*1 13*1 1E*3 1B*72 13*2 07*1
|░║                                                                            ║░| 07*1 13*1 1E*75 13*2 07*1
|░║                                                                            ║░| 07*1 13*1 1E*3 1B*72 13*2 07*1
|░║                                                                            ║░| 07*1 13*1 1E*75 13*2 07*1
|░║   Dentist                                                                  ║░| 07*1 13*4 1B*72 13*2 07*1
|░║                                                                            ║░| 07*1 13*78 07*1
|░╟────────────────────────────────────────────────────────────────────────────╢░| 07*1 13*78 07*1
|░║                                                                            ║░| 07*1 13*1 1E*75 13*2 07*1
|░║   1.  Continue / Next (SPACE BAR).      4.  Change Remind Date.            ║░| 07*1 13*1 1E*2 30*34 1E*4 13*12 1E*1 13*21 1E*1 13*2 07*1
|░║                                                                            ║░| 07*1 13*1 1E*7 13*1 1E*10 13*1 1E*33 13*1 1E*22 13*2 07*1
|░║   2.  Delete.                           5.  Change Event Description.      ║░| 07*1 13*1 1E*2 13*5 1E*1 13*28 1E*4 13*12 1E*1 13*21 1E*1 13*2 07*1
|░║                                                                            ║░| 07*1 13*1 1E*7 13*1 1E*44 13*1 1E*22 13*2 07*1
|░║   3.  Change Advance Notice.            6.  Change Reference Year.         ║░| 07*1 13*1 1E*2 13*12 1E*1 13*21 1E*4 13*22 1E*1 13*11 1E*1 13*2 07*1
|░║                                                                            ║░| 07*1 13*1 1E*14 13*1 1E*47 13*1 1E*12 13*2 07*1
|░╚═══════════════════════════♦ Press ESC to quit  ════════════════════════════╝░| 07*1 13*28 70*1 30*20 13*29 07*1
|░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░| 07*80
cursor 59,8 hidden lines 0-0
)");
}

}  // namespace
