/*
 * Checks the drawing helpers for boxes, shadows, dividers, saved regions, fills and cursor shapes
 * by reading back single cells and attributes. Coordinates are inclusive, count from 1 and are
 * relative to the current window, and a shape that does not fit is refused with a false result.
 * Boxes that open in steps pause between them, and the frames the backend recorded show those
 * steps. The second fixture repeats the colour and cursor checks for a monochrome display.
 */
#include "screen/windows.h"

#include "tests/support/toolkit_fixture.h"

using namespace screen;

namespace {

using Windows = ToolkitFixture;
using WindowsMono = ToolkitFixtureT<0, 7>;

// The colours {true, 3, 1} are text 3 on background 1, which makes attribute 0x13.
TEST_F(Windows, TwoByTwoBoxIsOnlyCorners) {
  ASSERT_TRUE(draw_box({10, 5, 11, 6}, 2, {true, 3, 1}, 0, false));
  EXPECT_EQ(con.char_at(10, 5), 0xC9);
  EXPECT_EQ(con.char_at(11, 5), 0xBB);
  EXPECT_EQ(con.char_at(10, 6), 0xC8);
  EXPECT_EQ(con.char_at(11, 6), 0xBC);
  EXPECT_EQ(con.attr_at(11, 6), 0x13);
  EXPECT_EQ(con.char_at(12, 5), ' ');
  EXPECT_FALSE(draw_box({10, 5, 10, 6}, 2, {true, 3, 1}, 0, false));  // one column is no box
  EXPECT_FALSE(draw_box({70, 5, 81, 6}, 2, {true, 3, 1}, 0, false));
}

// The argument after the colours decides about the inside: 0 draws the frame alone, 1 blanks the
// inside in the box's colours, and neither pauses. In the exploding tests the same argument is the
// pause of each step, 15 ms.
TEST_F(Windows, FrameOnlyKeepsTheInsideAndExplodeOneBlanksIt) {
  scribble();
  ASSERT_TRUE(draw_box({10, 5, 20, 9}, 1, {true, 14, 4}, 0, false));
  EXPECT_EQ(cells(10, 5, 11), "┌─────────┐");
  EXPECT_EQ(con.char_at(11, 6), 'R');
  EXPECT_EQ(con.attr_at(11, 6), 0x16);
  ASSERT_TRUE(draw_box({10, 5, 20, 9}, 1, {true, 14, 4}, 1, false));
  EXPECT_EQ(cells(10, 6, 11), "│         │");
  EXPECT_EQ(con.attr_at(11, 6), 0x4E);
  EXPECT_TRUE(backend.pauses().empty());
}

// The step lies two columns and one row inside the final box on each side: 10-17 by 5-8 opens from
// 12-15 by 6-7. A box seven columns wide is drawn at once.
TEST_F(Windows, EightByFourExplodesThroughOneIntermediateBox) {
  ASSERT_TRUE(draw_box({10, 5, 17, 8}, 2, {true, 3, 1}, 15, false));
  EXPECT_EQ(backend.pauses(), std::vector<int>{15});
  ASSERT_EQ(backend.frames.size(), 1u);
  const Frame& step = backend.frames[0];
  EXPECT_EQ(cell_of(step, 12, 6).ch, 0xC9);
  EXPECT_EQ(cell_of(step, 15, 6).ch, 0xBB);
  EXPECT_EQ(cell_of(step, 12, 7).ch, 0xC8);
  EXPECT_EQ(cell_of(step, 15, 7).ch, 0xBC);
  EXPECT_EQ(cell_of(step, 10, 5).ch, ' ');
  EXPECT_EQ(con.char_at(10, 5), 0xC9);
  EXPECT_EQ(con.char_at(12, 6), ' ');

  backend.frames.clear();
  ASSERT_TRUE(draw_box({10, 5, 16, 8}, 2, {true, 3, 1}, 15, false));  // seven columns: at once
  EXPECT_TRUE(backend.frames.empty());
}

TEST_F(Windows, FullWindowBoxExplodesInTenSteps) {
  ASSERT_TRUE(draw_box({2, 2, 79, 24}, 2, {true, 3, 1}, 15, false));
  // Round brackets matter here: this is ten pauses of 15 ms, not the two values 10 and 15.
  EXPECT_EQ(backend.pauses(), std::vector<int>(10, 15));
  const Frame& first = backend.frames[0];
  // Ten steps of two columns and one row lead from here to the final corners: 22 - 20 = 2 and 12 -
  // 10 = 2, 59 + 20 = 79 and 14 + 10 = 24.
  EXPECT_EQ(cell_of(first, 22, 12).ch, 0xC9);
  EXPECT_EQ(cell_of(first, 59, 14).ch, 0xBC);
  EXPECT_EQ(con.char_at(2, 2), 0xC9);
  EXPECT_EQ(con.char_at(79, 24), 0xBC);
  EXPECT_EQ(con.attr_at(40, 12), 0x13);
}

// The shadow starts one row below the top and two columns right of the left edge. It is cut where
// the screen ends: a box ending at column 79 has only column 80 left for it.
TEST_F(Windows, ShadowEdges) {
  struct Case {
    int left, top, right, bottom;
    int shadow_columns;  // right of the box
    bool bottom_shadow;
  } cases[] = {
      {10, 5, 30, 10, 2, true},  // room on both sides
      {10, 5, 15, 10, 1, true},  // narrow box: one column
      {10, 5, 79, 10, 1, true},  // one column short of the edge
      {10, 5, 80, 10, 0, true},  // at the edge: none
      {10, 20, 30, 25, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.left << "," << c.top << "-" << c.right << "," << c.bottom);
    // The screen is repainted for each case, or the shadow of the box before would be counted too.
    con.set_attribute(0x17);
    con.clear_window();
    ASSERT_TRUE(draw_box({c.left, c.top, c.right, c.bottom}, 1, {true, 0, 7}, 1, true));
    int last_row = c.bottom_shadow ? c.bottom + 1 : c.bottom;
    for (int column = c.right + 1; column <= 80; ++column) {
      bool shaded = column <= c.right + c.shadow_columns;
      EXPECT_EQ(con.attr_at(column, c.top), 0x17) << column;
      for (int row = c.top + 1; row <= last_row; ++row)
        EXPECT_EQ(con.attr_at(column, row), shaded ? 0x08 : 0x17) << column << "," << row;
    }
    if (c.bottom_shadow) {
      EXPECT_EQ(con.attr_at(c.left + 1, c.bottom + 1), 0x17);
      EXPECT_EQ(con.attr_at(c.left + 2, c.bottom + 1), 0x08);
      EXPECT_EQ(con.attr_at(c.right, c.bottom + 1), 0x08);
    } else if (c.bottom < 25) {
      EXPECT_EQ(con.attr_at(c.right, c.bottom + 1), 0x17);
    }
  }
}

// A shadow keeps the characters and darkens their attribute: coloured text turns to 0x08, but
// black text stays black and disappears as 0x00.
TEST_F(Windows, ShadowHidesBlackTextUnlessPlain) {
  con.set_attribute(0x70);
  con.clear_window();
  con.move_cursor(31, 6);
  con.set_attribute(0x1E);
  con.write_string("y");
  ASSERT_TRUE(draw_shadow(10, 5, 30, 10));
  EXPECT_EQ(con.attr_at(32, 6), 0x00);  // black on grey vanishes
  EXPECT_EQ(con.attr_at(31, 6), 0x08);
  EXPECT_EQ(con.char_at(31, 6), 'y');
  EXPECT_EQ(con.attr_at(15, 11), 0x00);

  con.set_attribute(0x70);
  con.clear_window();
  // A negative left edge means the same column, 10, with the plain shadow, which gives black text
  // 0x08 as well.
  ASSERT_TRUE(draw_shadow(-10, 5, 30, 10));
  EXPECT_EQ(con.attr_at(32, 6), 0x08);
  EXPECT_EQ(con.attr_at(15, 11), 0x08);
}

TEST_F(Windows, BoxesFollowTheWindow) {
  con.set_window(1, 1, 77, 25);
  EXPECT_FALSE(draw_box({2, 2, 79, 24}, 2, {true, 3, 1}, 1, false));
  con.set_window(11, 6, 40, 15);
  // Relative to the window at 11,6 the corner 30,10 is 40,15 on the screen, so the box fills the
  // window. There is no room for the shadow, yet the call succeeds.
  ASSERT_TRUE(draw_box({1, 1, 30, 10}, 2, {true, 3, 1}, 1, true));
  EXPECT_EQ(con.char_at(11, 6), 0xC9);
  EXPECT_EQ(con.char_at(40, 15), 0xBC);
  EXPECT_EQ(con.attr_at(41, 7), 0x07);  // no shadow outside the window
  EXPECT_EQ(con.cursor_x_absolute(), 11);
}

// Styles 1-4 pair a single or double line with joints for a single or double frame; 3 is a single
// line in a double frame. 0 draws blanks and another value is taken as the character to repeat.
TEST_F(Windows, DividersJoinTheFrameAndKeepTheAttribute) {
  con.set_window(1, 1, 77, 25);
  con.set_attribute(0x07);
  struct Case {
    int style;
    const char* text;
  } cases[] = {{1, "├──┤"}, {2, "╠══╣"}, {3, "╟──╢"}, {4, "╞══╡"}, {0, "    "}, {'*', "****"}};
  for (const Case& c : cases) {
    ASSERT_TRUE(draw_divider(5, 25, 8, c.style, {true, 3, 1}));
    EXPECT_EQ(cells(1, 25, 8), std::string("    ") + c.text) << c.style;
  }
  EXPECT_EQ(con.attr_at(5, 25), 0x13);
  // Had writing on row 25 scrolled the screen, the divider would now be on row 24.
  EXPECT_EQ(text(5, 24, 4), "    ");  // the last row did not scroll
  TextInfo info;
  con.query_text_info(info);
  EXPECT_EQ(info.attribute, 0x07);
  con.set_window(1, 1, 77, 20);
  EXPECT_FALSE(draw_divider(5, 21, 8, 1, {true, 3, 1}));
}

TEST_F(Windows, SaveRegionRoundTrip) {
  scribble();
  Frame before = screen();
  RegionBuffer saved = save_region(5, 3, 40, 12);
  ASSERT_TRUE(saved);
  con.set_attribute(0x4F);
  con.clear_window();
  // With 1 and the buffer the same function puts the region back. The buffer is moved in, so saved
  // must not be used again.
  save_region(5, 3, 40, 12, 1, std::move(saved));
  EXPECT_EQ(screen()[2 * 80 + 4], before[2 * 80 + 4]);
  EXPECT_EQ(con.char_at(40, 12), before[11 * 80 + 39].ch);
  // These two cells lie just outside the region, one to the right and one below, and must keep the
  // new colour.
  EXPECT_EQ(con.attr_at(41, 12), 0x4F);
  EXPECT_EQ(con.attr_at(5, 13), 0x4F);

  con.set_window(1, 1, 77, 25);
  EXPECT_FALSE(save_region(70, 3, 78, 12));
  EXPECT_FALSE(save_region(5, 20, 10, 26));
}

TEST_F(Windows, FillWindowCoversOnlyTheWindow) {
  con.set_window(3, 4, 10, 6);
  ASSERT_TRUE(fill_window(0xB0, {true, 14, -1}));
  EXPECT_EQ(con.char_at(3, 4), 0xB0);
  EXPECT_EQ(con.attr_at(10, 6), 0x0E);
  EXPECT_EQ(con.char_at(11, 6), ' ');
  EXPECT_EQ(con.char_at(3, 7), ' ');
}

// Mode 1 brings back the shape in use before the first change, so it fails while nothing is
// remembered. Modes 3 to 5 in between do not overwrite the remembered 6-7.
TEST_F(Windows, CursorModeRemembersTheShape) {
  con.set_cursor_shape(6, 7);
  EXPECT_FALSE(cursor_mode(1));
  EXPECT_EQ(con.cursor_start(), 6);
  EXPECT_TRUE(cursor_mode(0));
  EXPECT_EQ(con.cursor_start(), 0x20);
  EXPECT_TRUE(cursor_mode(3));
  EXPECT_EQ(con.cursor_start(), 0);
  EXPECT_TRUE(cursor_mode(4));
  EXPECT_EQ(con.cursor_start(), 20);
  EXPECT_EQ(con.cursor_end(), 19);
  EXPECT_TRUE(cursor_mode(5));
  EXPECT_EQ(con.cursor_start(), 0);
  EXPECT_TRUE(cursor_mode(1));
  EXPECT_EQ(con.cursor_start(), 6);
  EXPECT_EQ(con.cursor_end(), 7);
  EXPECT_FALSE(cursor_mode(2));
}

TEST_F(Windows, CursorStyleShapesOnColour) {
  con.set_cursor_shape(5, 6);
  EXPECT_FALSE(cursor_style(1));
  struct Case {
    int style, start, end;
  } cases[] = {{0, 0x20, 0}, {2, 6, 7}, {3, 0, 7}, {4, 3, 7}, {1, 5, 6}};
  // The order counts: style 1 comes last because it restores the 5-6 set before the first change.
  for (const Case& c : cases) {
    EXPECT_TRUE(cursor_style(c.style));
    EXPECT_EQ(con.cursor_start(), c.start) << c.style;
    EXPECT_EQ(con.cursor_end(), c.end) << c.style;
  }
}

TEST_F(WindowsMono, CursorStyleShapesAndColourWrappersOnMonochrome) {
  struct Case {
    int style, start, end;
  } cases[] = {{2, 11, 12}, {3, 0, 12}, {4, 6, 12}};
  for (const Case& c : cases) {
    EXPECT_TRUE(cursor_style(c.style));
    EXPECT_EQ(con.cursor_start(), c.start) << c.style;
    EXPECT_EQ(con.cursor_end(), c.end) << c.style;
  }
  con.set_attribute(0x07);
  color_foreground(14);
  color_background(1);
  TextInfo info;
  con.query_text_info(info);
  EXPECT_EQ(info.attribute, 0x07);
  // display_colors gives colours that leave a monochrome box in 0x07, where {true, 3, 1} gives
  // 0x13 in the tests on colour.
  ASSERT_TRUE(draw_box({10, 5, 20, 9}, 2, display_colors(3, 1), 1, false));
  EXPECT_EQ(con.attr_at(10, 5), 0x07);
}

TEST_F(Windows, MouseMarkerOnlyWithAMouse) {
  con.set_attribute(0x13);
  draw_mouse_marker(5, 5);
  EXPECT_EQ(con.char_at(5, 5), ' ');
  mouse_present = 2;
  draw_mouse_marker(5, 5);
  EXPECT_EQ(con.char_at(5, 5), 0x04);
  EXPECT_EQ(con.attr_at(5, 5), 0x70);
  TextInfo info;
  con.query_text_info(info);
  // The marker does not put the text colour back: 0x13 has become 0x10, black on blue, so a caller
  // has to set its colour again before writing.
  EXPECT_EQ(info.attribute, 0x10);
  EXPECT_EQ(con.cursor_x_absolute(), 6);
}

}  // namespace
