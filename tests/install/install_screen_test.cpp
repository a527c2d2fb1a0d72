// The installer's drawing on the memory console: its colour wrapper, the
// main screen, the clock warning, the error list and the monochrome turn.
#include <cstring>
#include <string>
#include <vector>

#include "install/install_run.h"
#include "install/install_screen.h"
#include "tests/support/toolkit_fixture.h"

using namespace screen;

namespace {

// Runs the installer's drawing functions on the memory console and compares cells, attributes and
// cursor. The functions read their settings from the one shared install state, so a test sets the
// fields it needs through state() before it draws.
class InstallScreenTest : public ToolkitFixture {
 protected:
  void SetUp() override {
    ToolkitFixture::SetUp();
    // The state outlives a test, so it is cleared here; otherwise a display type, date or
    // open-screen flag set by one test would reach the next.
    install::install_state() = {};
  }
  install::InstallState& state() { return install::install_state(); }
};

// Only a color_display of 0 counts as monochrome; -1 is treated like 1. Colour 14 is 0x0E, and on
// the monochrome display the write leaves the current attribute in use.
TEST_F(InstallScreenTest, ColourWrapperActsOnAnyDisplayButMonochrome) {
  struct Case {
    std::int16_t display;
    std::uint8_t attribute;
  };
  for (const Case& c : {Case{1, 0x0E}, Case{-1, 0x0E}, Case{0, 0x07}}) {
    SCOPED_TRACE(c.display);
    state().color_display = c.display;
    // Sets a known current attribute, the one the monochrome case must show unchanged.
    con.set_attribute(0x07);
    install::write_at(5, 2, 14, "Y");
    EXPECT_EQ(con.attr_at(5, 2), c.attribute);
  }
}

// Behind each row stand its attributes as runs from left to right. In the title row 25 green
// cells, 27 yellow ones and 28 green ones make up the 80 columns. The title thus covers columns 26
// to 52, and the cursor rests just after it in column 53.
TEST_F(InstallScreenTest, MainScreenFrameTitleAndWindow) {
  install::main_screen();
  // A green double frame with a divider under the yellow title.
  EXPECT_SCREEN(snapshot(), R"(
|╔══════════════════════════════════════════════════════════════════════════════╗| 02*80
|║                                                                              ║| 02*80
|║                        VELMOR INSTALLATION UTILITY                           ║| 02*25 0E*27 02*28
|║                                                                              ║| 02*80
|╠══════════════════════════════════════════════════════════════════════════════╣| 02*80
|║                                                                              ║| 02*80
|║                                                                              ║| 02*80
|║                                                                              ║| 02*80
|║                                                                              ║| 02*80
|║                                                                              ║| 02*80
|║                                                                              ║| 02*80
|║                                                                              ║| 02*80
|║                                                                              ║| 02*80
|║                                                                              ║| 02*80
|║                                                                              ║| 02*80
|║                                                                              ║| 02*80
|║                                                                              ║| 02*80
|║                                                                              ║| 02*80
|║                                                                              ║| 02*80
|║                                                                              ║| 02*80
|║                                                                              ║| 02*80
|║                                                                              ║| 02*80
|║                                                                              ║| 02*80
|║                                                                              ║| 02*80
|╚══════════════════════════════════════════════════════════════════════════════╝| 02*80
cursor 53,3 shown lines 6-7
)");
  EXPECT_TRUE(state().main_screen_open);
  // Clearing to the end of a row leaves the right frame line.
  install::clear_row(9);
  // Column 80 holds the right frame line, so a clear that ran over the full row would blank it.
  EXPECT_EQ(cells(80, 9, 1), "║");
}

TEST_F(InstallScreenTest, ClockWarningShowsMonthDayYear) {
  // One-digit month and day show the padding: 3 and 7 must come out as 03/07, with the year in
  // four digits.
  state().today_month = 3;
  state().today_day = 7;
  state().today_year = 2027;
  install::show_clock_warning();
  // Only the words themselves take attribute 0C; the blanks beside them keep 07. The last line
  // fills columns 8 to 74, which leaves the cursor in column 75 of row 14.
  EXPECT_SCREEN(snapshot(), R"(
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
|                                                                                | 07*80
|              Your computer clock shows the date to be 03/07/2027               | 07*14 0C*51 07*15
|          If this is incorrect, do not continue with the installation!          | 07*10 0C*60 07*10
|       You can change the clock date by entering 'DATE' at the DOS prompt.      | 07*7 0C*67 07*6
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
|                                                                                | 07*80
cursor 75,14 shown lines 6-7
)");
}

TEST_F(InstallScreenTest, MonoScreenTurnsEveryCellToTheStartupAttribute) {
  // Fills the screen with other content first. On a blank screen that already has attribute 07 the
  // test would pass even if mono_screen() did nothing.
  scribble();
  state().startup_attribute = 0x07;
  install::mono_screen();
  // ASSERT stops at the first wrong cell, where EXPECT could report up to 2000 of them.
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) ASSERT_EQ(con.attr_at(column, row), 0x07);
  // The cell still holds the C that scribble() put there, so only attributes were changed and
  // nothing was cleared or redrawn.
  EXPECT_EQ(con.char_at(1, 1), 'A' + 2);  // the characters stay
}

TEST_F(InstallScreenTest, ErrorListStartsOnAClearScreenWithTheCursorBack) {
  scribble();
  cursor_style(0);
  install::open_error_list();
  // A clear screen with the cursor shown on row 2.
  EXPECT_SCREEN(snapshot(), R"(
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
|                                                                                | 07*80
|                                                                                | 07*80
|                                                                                | 07*80
|                                                                                | 07*80
|                                                                                | 07*80
cursor 1,2 shown lines 6-7
)");
}

// fit_lines() breaks at blanks, and inside a word only when the word is wider than a row. The
// table covers the edges of that rule, the loop all the system's messages, and the last part the
// same text drawn inside the frame.
TEST_F(InstallScreenTest, TextIsBrokenIntoTheRoomBeforeTheFrame) {
  using Lines = std::vector<std::string>;
  struct Case {
    const char* text;
    // The width counts characters in a row, and rows is the most lines that may come back.
    int width, rows;
    Lines lines;
  };
  // In the second case the first row ends after 28 characters, since the next word would make it
  // 38 in a width of 35. The 21-letter word in a width of 10 is cut into 10, 10 and 1, and its
  // last letter shares a row with the word after it. Runs of blanks shrink to one break, blanks at
  // either end vanish, and an empty text gives no line at all, not one empty line.
  const std::vector<Case> cases = {
      {"Copy failed: File exists", 35, 2, {"Copy failed: File exists"}},
      {"Copy failed: No such file or directory", 35, 2, {"Copy failed: No such file or", "directory"}},
      {"exactly ten", 11, 1, {"exactly ten"}},
      {"one two three", 7, 1, {"one two"}},  // what does not fit is cut
      {"averyveryverylongword end", 10, 3, {"averyveryv", "erylongwor", "d end"}},
      {"  blanks   between  ", 8, 3, {"blanks", "between"}},
      {"", 10, 2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(install::fit_lines(c.text, c.width, c.rows), c.lines);
  }

  // Whatever the system gives as the reason of a failed copy fits whole
  // between column 45 and the frame, on the copy's row and the free one
  // below it.
  for (int error = 1; error < 134; ++error) {
    std::string message = std::string("Copy failed: ") + std::strerror(error);
    SCOPED_TRACE(message);
    std::string joined;
    // The lines are joined again with one blank each. A text cut at the second row would come out
    // shorter, and a word split in the middle would gain a blank, so equality rules out both.
    for (const std::string& line : install::fit_lines(message, 35, 2)) joined += (joined.empty() ? "" : " ") + line;
    EXPECT_EQ(joined, message);
  }
  install::main_screen();
  // Columns 45 to 79 give the 35 characters used above; column 80 is the frame.
  install::write_within(45, 9, 10, "Copy failed: No such file or directory");
  // The 28 characters of the first row are followed by 7 blanks up to the frame.
  EXPECT_EQ(text(45, 9, 35), "Copy failed: No such file or       ");
  // The second row starts in column 45 again, under the first, and not at the left edge of the
  // screen.
  EXPECT_EQ(text(45, 10, 9), "directory");
  EXPECT_EQ(cells(80, 9, 1), "║");
  EXPECT_EQ(cells(80, 10, 1), "║");
  // The left frame line of the second row is checked as well, since text carried on from the row
  // above could land there.
  EXPECT_EQ(cells(1, 10, 1), "║");
}

}  // namespace
