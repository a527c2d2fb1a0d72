// The help screen shown from the main menu: its text, places and colours,
// the box growing at every showing, and the finished screen put back at
// the second showing instead of drawing the text again.
#include "app/help_screen.h"

#include <cstring>

#include "app/globals.h"
#include "tests/support/toolkit_fixture.h"

namespace {

struct HelpFromTheMenu : ToolkitFixtureT<> {
  void SetUp() override {
    ToolkitFixtureT<>::SetUp();
    menu_started = 1;
    screen_open = 1;
  }
  void TearDown() override {
    std::strcpy(release_date_text, "01/06/93");
    ToolkitFixtureT<>::TearDown();
  }
  void show() {
    backend.push_keys("x");
    help_screen();
    EXPECT_TRUE(backend.script_done());
  }
};

TEST_F(HelpFromTheMenu, TextPlacesAndColoursThenTheSavedImage) {
  show();
  struct Text {
    int column, row;
    const char* text;
    std::uint8_t attr;
  } texts[] = {
      {8, 3, "VELMOR  Version 2.09y (01/06/93)", 0x1E},
      {8, 5, "Syntax: ", 0x13},
      {16, 5, "VELMOR [-s -o -h -c -x -e]", 0x1B},
      {58, 5, "(Add 'velmor -s'", 0x17},
      {59, 6, "to autoexec.bat)", 0x17},
      {17, 7, "-s   Search for Important Events w/o menu.", 0x13},
      {17, 8, "-o   Same as '-s', list is checked only once per day.", 0x13},
      {17, 9, "-h   Help / Information.", 0x13},
      {17, 10, "-c   Monochrome display.", 0x13},
      {41, 10, "  (w/o color)", 0x17},
      {17, 11, "-x   Non-exploding menu screen. ", 0x13},
      {17, 12, "-e   European date format ", 0x13},
      {43, 12, "(dd/mm/yy).", 0x17},
  };
  for (const Text& t : texts) {
    int length = static_cast<int>(std::strlen(t.text));
    EXPECT_EQ(text(t.column, t.row, length), t.text);
    for (int i = 0; i < length; ++i)
      EXPECT_EQ(con.attr_at(t.column + i, t.row), t.attr) << t.text << " at " << i;
  }
  EXPECT_EQ(cells(3, 2, 3), "╔══");
  EXPECT_EQ(con.attr_at(3, 2), 0x13);
  EXPECT_EQ(cells(76, 24, 3), "══╝");
  for (int row = 14; row <= 23; ++row) EXPECT_EQ(text(4, row, 74), std::string(74, ' ')) << row;
  EXPECT_EQ(backend.pauses(), std::vector<int>(10, 15));  // 76 x 23: ten growth steps
  Frame first = screen();

  // The second showing grows the box again and puts the first one's screen
  // back: a release date changed meanwhile does not show.
  std::strcpy(release_date_text, "06/01/93");
  con.clear_window();
  backend.frames.clear();
  show();
  EXPECT_EQ(screen(), first);
  ASSERT_GE(backend.frames.size(), 10u);
  EXPECT_EQ(cell_of(backend.frames[0], 23, 12).ch, 0xC9);  // the first growth step
}

}  // namespace
