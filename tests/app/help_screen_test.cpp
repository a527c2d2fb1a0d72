// The help screen shown from the main menu: its text, places and colours,
// the box growing at every showing, and the finished screen put back at
// the second showing instead of drawing the text again.
#include "app/help_screen.h"

#include <cstring>

#include "app/globals.h"
#include "tests/support/toolkit_fixture.h"

using namespace screen;
using namespace app;

namespace {

// The fixture stands for a program that is already running with its menu open: both flags are set
// after the base SetUp, so that nothing it resets can undo them.
struct HelpFromTheMenu : ToolkitFixtureT<> {
  void SetUp() override {
    ToolkitFixtureT<>::SetUp();
    menu_started = 1;
    screen_open = 1;
  }
  void TearDown() override {
    // The test overwrites this global text, so it is put back to the date the expected screen
    // carries; otherwise a later test in the same process would draw the changed one.
    std::strcpy(release_date_text, "01/06/93");
    ToolkitFixtureT<>::TearDown();
  }
  // The key is queued before the call because the help screen does not return until it has read
  // one. The check afterwards proves that the key was consumed here and is not left over for the
  // next showing.
  void show() {
    backend.push_keys("x");
    help_screen();
    EXPECT_TRUE(backend.script_done());
  }
};

TEST_F(HelpFromTheMenu, TextPlacesAndColoursThenTheSavedImage) {
  show();
  // The snapshot is taken from the backend, so what the console still holds has to be passed on
  // first.
  con.flush();
  EXPECT_SCREEN(backend.snapshot(), R"(
|                                                                                | 07*80
|  ╔══════════════════════════════════════════════════════════════════════════╗  | 07*2 13*76 07*2
|  ║    VELMOR  Version 2.09y (01/06/93)                                      ║  | 07*2 13*5 1E*32 13*39 07*2
|  ║                                                                          ║  | 07*2 13*76 07*2
|  ║    Syntax: VELMOR [-s -o -h -c -x -e]                (Add 'velmor -s'    ║  | 07*2 13*13 1B*26 13*16 17*16 13*5 07*2
|  ║                                                       to autoexec.bat)   ║  | 07*2 13*56 17*16 13*4 07*2
|  ║             -s   Search for Important Events w/o menu.                   ║  | 07*2 13*76 07*2
|  ║             -o   Same as '-s', list is checked only once per day.        ║  | 07*2 13*76 07*2
|  ║             -h   Help / Information.                                     ║  | 07*2 13*76 07*2
|  ║             -c   Monochrome display.  (w/o color)                        ║  | 07*2 13*38 17*13 13*25 07*2
|  ║             -x   Non-exploding menu screen.                              ║  | 07*2 13*76 07*2
|  ║             -e   European date format (dd/mm/yy).                        ║  | 07*2 13*40 17*11 13*25 07*2
|  ║                                                                          ║  | 07*2 13*76 07*2
|  ║                                                                          ║  | 07*2 13*76 07*2
|  ║                                                                          ║  | 07*2 13*76 07*2
|  ║                                                                          ║  | 07*2 13*76 07*2
|  ║                                                                          ║  | 07*2 13*76 07*2
|  ║                                                                          ║  | 07*2 13*76 07*2
|  ║                                                                          ║  | 07*2 13*76 07*2
|  ║                                                                          ║  | 07*2 13*76 07*2
|  ║                                                                          ║  | 07*2 13*76 07*2
|  ║                                                                          ║  | 07*2 13*76 07*2
|  ║                                                                          ║  | 07*2 13*76 07*2
|  ╚══════════════════════════════════════════════════════════════════════════╝  | 07*2 13*76 07*2
|                                                                                | 07*80
cursor 54,12 shown lines 6-7
)");
  // The parentheses build ten elements of 15; braces would make the two-element list 10, 15.
  // Comparing the whole vector also rules out any further pause.
  EXPECT_EQ(backend.pauses(), std::vector<int>(10, 15));  // 76 x 23: ten growth steps
  Frame first = screen();

  // The second showing grows the box again and puts the first one's screen
  // back: a release date changed meanwhile does not show.
  std::strcpy(release_date_text, "06/01/93");
  // The screen is blanked and the recorded frames dropped, so neither the first showing's picture
  // nor its growth steps can satisfy the checks below.
  con.clear_window();
  backend.frames.clear();
  show();
  EXPECT_EQ(screen(), first);
  ASSERT_GE(backend.frames.size(), 10u);
  // 0xC9 is the upper left double corner in code page 437. The finished screen has the u of
  // "European" at column 23, row 12, so a corner there can only come from a smaller box still
  // growing.
  EXPECT_EQ(cell_of(backend.frames[0], 23, 12).ch, 0xC9);  // the first growth step
}

}  // namespace
