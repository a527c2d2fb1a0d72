/*
 * Runs the opening and closing screen effects against a recording backend. The opening effect
 * copies the user's cells and cursor row into shared globals and blanks the screen; the closing
 * effect needs that copy to bring the picture back, in steps or at once. Dimming is tested apart,
 * in colour and monochrome.
 */
#include "screen/effects.h"

#include <set>

#include "tests/support/toolkit_fixture.h"

using namespace screen;

namespace {

using Effects = ToolkitFixture;
using EffectsMono = ToolkitFixtureT<0, 7>;

TEST_F(Effects, DissolveOrderTakesEveryCellOnce) {
  std::int16_t order[2000];
  dissolve_order(order);
  std::set<int> cells(order, order + 2000);
  // A duplicate would shrink the set, so 2000 distinct values running from 0 to 1999 must be each
  // cell index exactly once.
  EXPECT_EQ(cells.size(), 2000u);
  EXPECT_EQ(*cells.begin(), 0);
  EXPECT_EQ(*cells.rbegin(), 1999);
}

TEST_F(Effects, OpeningEffectSavesAndClears) {
  scribble();
  con.move_cursor(1, 17);
  Frame user = screen();
  opening_effect();
  EXPECT_EQ(screen_open, 1);
  EXPECT_EQ(saved_cursor_row, 17);
  EXPECT_EQ(con.char_at(40, 12), ' ');
  EXPECT_EQ(con.attr_at(40, 12), 0x07);
  ASSERT_TRUE(saved_screen);
  // The saved copy holds two bytes a cell, character first: column 40, row 12 is cell 919, so its
  // character is byte 1838.
  EXPECT_EQ(saved_screen[2 * (11 * 80 + 39)], user[11 * 80 + 39].ch);
}

TEST_F(Effects, DissolveBringsEachCellBackOnceAsAnAnimation) {
  scribble();
  // The bottom right cell is index 1999, so a restore that stops one cell short fails the
  // comparison with the user's screen.
  con.write_cells(80, 25, 80, 25, std::array<std::uint8_t, 2>{0xFF, 0x4E}.data());
  con.move_cursor(1, 6);
  Frame user = screen();
  opening_effect();
  con.set_window(2, 3, 70, 20);
  con.set_attribute(0x13);
  con.clear_window();  // the program's last screen differs from the user's everywhere
  // Drops the frames shown so far, leaving just those of the closing effect to be counted.
  backend.frames.clear();
  closing_effect();

  EXPECT_EQ(screen(), user);
  EXPECT_EQ(con.cursor_x_absolute(), 2);  // column 1 of the window, row 6 of it
  EXPECT_EQ(con.cursor_row(), 6);
  TextInfo info;
  con.query_text_info(info);
  EXPECT_EQ(info.winleft, 2);
  EXPECT_EQ(info.winbottom, 20);

  // Shown in steps; a cell once back stays back.
  ASSERT_GE(backend.frames.size(), 20u);
  Frame previous = backend.frames.front();
  size_t back_before = 0;
  for (const Frame& frame : backend.frames) {
    size_t back = 0;
    for (size_t i = 0; i < frame.size(); ++i) {
      if (frame[i] == user[i]) ++back;
      // The first frame is compared with itself, so this check starts to bite at the second.
      if (previous[i] == user[i]) {
        EXPECT_EQ(frame[i], user[i]) << i;
      }
    }
    EXPECT_GE(back, back_before);
    back_before = back;
    previous = frame;
  }
  EXPECT_LT(backend.elapsed_ms(), 1000);
}

TEST_F(Effects, WithoutExplodingTheScreenComesBackAtOnce) {
  scribble();
  Frame user = screen();
  opening_effect();
  explode_delay = 1;
  backend.frames.clear();
  closing_effect();
  EXPECT_EQ(screen(), user);
  EXPECT_TRUE(backend.frames.empty());
  EXPECT_TRUE(backend.pauses().empty());
}

TEST_F(Effects, NothingSavedNothingRestored) {
  con.set_attribute(0x1F);
  con.clear_window();
  Frame program = screen();
  closing_effect();
  EXPECT_EQ(screen(), program);
}

TEST_F(Effects, DimScreenOnColourOnly) {
  scribble();
  dim_screen();
  EXPECT_EQ(con.char_at(10, 10), 'U');
  EXPECT_EQ(con.attr_at(10, 10), 0x08);
  EXPECT_EQ(con.attr_at(80, 25), 0x08);
}

TEST_F(EffectsMono, DimScreenLeavesMonochromeAlone) {
  scribble();
  Frame before = screen();
  dim_screen();
  EXPECT_EQ(screen(), before);
}

}  // namespace
