/*
 * Checks the message boxes, the ESC label and the painted menu items through the console and
 * recording backend of a shared fixture, in colour and in monochrome. A test sets up a box or
 * paints an item, then compares either the console's cells or the frames the backend recorded. The
 * difference matters, because a box that waits for a key or a timeout has put the old screen back
 * by the time it returns, so its look can be read only from a recorded frame. Keys and idle time
 * are queued before the call that consumes them.
 */
#include "screen/message_box.h"

#include "screen/keys.h"
#include "tests/support/toolkit_fixture.h"

using namespace screen;

namespace {

using Messages = ToolkitFixture;
using MessagesMono = ToolkitFixtureT<0, 7>;

// The width is 14 letters, two blanks on each side and the frame, so 20; the height is one line, a
// blank row above and below and the frame, so 5. Centring leaves 30 columns on the left and 10
// rows above. Each row of the picture ends with runs of attribute and cell count that add up to
// 80, as in 17*30 40*20 08*2 17*28.
TEST_F(Messages, FourteenCharactersMakeATwentyByFiveBox) {
  con.set_attribute(0x17);
  con.clear_window();
  MessageBox box;
  box.lines[0] = "Record Deleted";
  // Together with kBoxWait a wait of 0 makes the call return at once and leave the box standing,
  // so the console itself can be compared.
  box.wait = 0;
  box.flags = kBoxLine0 | kBoxWait | kBoxNoExplode;
  EXPECT_EQ(show_message(box, 1), 0);
  // Columns 31-50, rows 11-15 in the middle of the screen: a black frame
  // on red, light grey text, the shadow below from the left + 2 and on the
  // right, and the cursor back where it was.
  EXPECT_SCREEN(snapshot(), R"(
|                                                                                | 17*80
|                                                                                | 17*80
|                                                                                | 17*80
|                                                                                | 17*80
|                                                                                | 17*80
|                                                                                | 17*80
|                                                                                | 17*80
|                                                                                | 17*80
|                                                                                | 17*80
|                                                                                | 17*80
|                              ┌──────────────────┐                              | 17*30 40*20 17*30
|                              │                  │                              | 17*30 40*20 08*2 17*28
|                              │  Record Deleted  │                              | 17*30 40*3 47*14 40*3 08*2 17*28
|                              │                  │                              | 17*30 40*20 08*2 17*28
|                              └──────────────────┘                              | 17*30 40*20 08*2 17*28
|                                                                                | 17*32 08*20 17*28
|                                                                                | 17*80
|                                                                                | 17*80
|                                                                                | 17*80
|                                                                                | 17*80
|                                                                                | 17*80
|                                                                                | 17*80
|                                                                                | 17*80
|                                                                                | 17*80
|                                                                                | 17*80
cursor 1,1 shown lines 6-7
)");
  // The test set none of these three. Background 4 and text colour 7 are the 0x47 of the letters
  // in the picture.
  EXPECT_EQ(box.style, 1);
  EXPECT_EQ(box.background, 4);
  EXPECT_EQ(box.text_fg, 7);
}

TEST_F(Messages, EmptyBoxAsksForAKeyAndPutsTheScreenBack) {
  scribble();
  con.move_cursor(7, 9);
  // A known shape and position, so the checks at the end can tell that both were put back.
  con.set_cursor_shape(6, 7);
  Frame before = screen();
  backend.push_keys("q");
  MessageBox box;
  // The key that closes the box is also the result, so a caller can act on it.
  EXPECT_EQ(show_message(box, 1), 'q');
  ASSERT_FALSE(backend.frames.empty());
  const Frame& shown = backend.frames.back();  // as it stood while waiting
  std::string middle;
  // Row 13 is the middle of the 25 rows, where a box with a single line has its text.
  for (int column = 1; column <= 80; ++column) middle += static_cast<char>(cell_of(shown, column, 13).ch);
  EXPECT_NE(middle.find("  Press any key to continue  "), std::string::npos);
  EXPECT_EQ(cell_of(shown, 40, 13).attr, 0x47);
  // The prompt has 29 characters with its blanks and starts at column 26, so column 40 holds the
  // fifteenth, the y of "key".
  EXPECT_EQ(cell_of(shown, 40, 13).ch, 'y');
  // The backend still has the cursor from the last showing, while the console's own cursor,
  // checked below, is already back.
  EXPECT_EQ(backend.cursor().start, 0x20);  // hidden while shown
  EXPECT_EQ(screen(), before);
  EXPECT_EQ(con.cursor_x_absolute(), 7);
  EXPECT_EQ(con.cursor_y_absolute(), 9);
  EXPECT_EQ(con.cursor_start(), 6);
}

TEST_F(Messages, SevenLinesCentredAndBoxesThatDoNotFit) {
  MessageBox box;
  const char* texts[7] = {"one", "two", "three", "four", "five", "six", "a longer line"};
  for (int i = 0; i < 7; ++i) box.lines[i] = texts[i];
  // 0x7F sets seven bits, one for each of the seven lines.
  box.flags = 0x7F | kBoxWait | kBoxNoExplode;
  EXPECT_EQ(show_message(box, 1), 0);
  // W = 18, H = 10: columns 31-49, rows 8-18; text rows 10-16.
  EXPECT_EQ(con.char_at(31, 8), 0xDA);
  EXPECT_EQ(con.char_at(49, 18), 0xD9);
  // Each line is centred by itself: the 13 letters of the longest fill columns 34-46, and "one"
  // stands around their middle, column 40.
  EXPECT_EQ(text(39, 10, 3), "one");
  EXPECT_EQ(text(34, 16, 13), "a longer line");

  con.set_window(1, 1, 80, 9);  // eight rows are too few for ten
  MessageBox big = box;
  big.flags = 0x7F | kBoxNoExplode;
  // A box that does not fit is reported with -1 instead of being cut or moved.
  EXPECT_EQ(show_message(big, 1), -1);
}

TEST_F(Messages, TimedMessageEndsAfterFiftyWaits) {
  // With this value opening the box adds no pause, so the list checked below holds the waits for
  // the timeout alone.
  explode_delay = 1;
  scribble();
  con.set_window(5, 5, 60, 20);
  // Relative to the window that starts at 5,5, so the absolute position is 5 + 3 - 1 = 7 and 5 + 4
  // - 1 = 8, as checked after the call.
  con.move_cursor(3, 4);
  Frame before = screen();
  timed_message("The Event List is Up-to-Date", 1000);
  // The 1000 ms are spent in steps of 20, which makes fifty.
  EXPECT_EQ(backend.pauses(), std::vector<int>(50, 20));
  EXPECT_EQ(screen(), before);
  EXPECT_EQ(con.cursor_x_absolute(), 7);
  EXPECT_EQ(con.cursor_y_absolute(), 8);
  TextInfo info;
  con.query_text_info(info);
  // The box is placed on the whole screen, so the caller's smaller window has to be back in force
  // afterwards.
  EXPECT_EQ(info.winleft, 5);
  EXPECT_EQ(info.winbottom, 20);
  // Brown background, centred on the whole screen.
  const Frame& shown = backend.frames.front();
  // The screen is already restored, so the colours must come from a recorded frame; 0x67 is light
  // grey on brown.
  EXPECT_EQ(cell_of(shown, 40, 13).attr, 0x67);
}

TEST_F(Messages, AKeyEndsATimedMessageAndIsNotSeenAfterwards) {
  // The key comes after 100 ms of idle time, so the message is already standing when it arrives.
  backend.push_idle(100);
  backend.push_keys("k");
  timed_message("  Explode ON  ", 1000);
  // The key has been taken from the queue, so the next prompt will not receive it as input.
  EXPECT_TRUE(backend.script_done());
  // Well below the 1000 ms asked for, so it was the key that ended the message.
  EXPECT_LT(backend.elapsed_ms(), 200);
}

// 30 is no multiple of the 20 ms step, so the last wait is cut to the 10 that remain. A countdown
// in fixed steps that looked for exactly zero would go from 10 to -10 and miss it.
TEST_F(Messages, OddTimeoutStillEnds) {
  MessageBox box;
  box.lines[0] = "x";
  box.timeout = 30;
  box.flags = kBoxLine0 | kBoxTimeout | kBoxNoExplode;
  EXPECT_EQ(show_message(box, 1), 0);
  EXPECT_EQ(backend.pauses(), (std::vector<int>{20, 10}));
}

// A box that does not wait stands while its caller works without pausing
// (a printout to a file): the terminal must show it with its text at once.
TEST_F(Messages, BoxThatDoesNotWaitIsShownWithItsText) {
  MessageBox box;
  box.lines[0] = "Printing...";
  box.wait = 0;
  box.flags = kBoxLine0 | kBoxWait | kBoxNoExplode;
  EXPECT_EQ(show_message(box, 1), 0);
  // Stops the test when nothing was shown, because back() on an empty list is undefined.
  ASSERT_FALSE(backend.frames.empty());
  std::string shown;
  // Eleven letters centred in 80 columns take columns 35-45.
  for (int column = 35; column <= 45; ++column)
    shown += static_cast<char>(cell_of(backend.frames.back(), column, 13).ch);
  EXPECT_EQ(shown, "Printing...");
}

TEST_F(MessagesMono, MonochromeBoxIsBlackOnGreyWithoutShadow) {
  MessageBox box;
  box.lines[0] = "Record Deleted";
  box.wait = 0;
  box.flags = kBoxLine0 | kBoxWait | kBoxNoExplode;
  // color_display is the display kind the fixture has set, and here it selects the monochrome
  // look. Size and place are the same as in colour; only the attributes differ, and no shadow is
  // drawn.
  EXPECT_EQ(show_message(box, color_display), 0);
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
|                              ┌──────────────────┐                              | 07*30 70*20 07*30
|                              │                  │                              | 07*30 70*20 07*30
|                              │  Record Deleted  │                              | 07*30 70*20 07*30
|                              │                  │                              | 07*30 70*20 07*30
|                              └──────────────────┘                              | 07*30 70*20 07*30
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
cursor 1,1 shown lines 6-7
)");
}

TEST_F(Messages, ToggleExplodeSaysSo) {
  explode_delay = 1;
  // The last frame shown holds the box: the screen put back under it waits
  // for the next showing.
  auto shown = [&](int column) { return cell_of(backend.frames.back(), column, 13).ch; };
  // The switch goes between the delays 1 and 15, and each call announces the new state in a box.
  toggle_explode();
  EXPECT_EQ(explode_delay, 15);
  // "Explode ON" has ten letters and is centred on columns 36-45. "Explode OFF" has eleven and
  // starts one column earlier, so the first and last letters tell the two apart.
  EXPECT_EQ(shown(36), 'E');
  EXPECT_EQ(shown(45), 'N');
  toggle_explode();
  EXPECT_EQ(explode_delay, 1);
  EXPECT_EQ(shown(35), 'E');
  EXPECT_EQ(shown(45), 'F');
}

TEST_F(Messages, EscLabel) {
  con.set_attribute(0x13);
  draw_esc_label();
  // The label is 21 characters with its blanks, so it covers columns 30-50; the two checks below
  // look at both ends.
  EXPECT_EQ(text(30, 24, 21), "  Press ESC to quit  ");
  EXPECT_EQ(con.attr_at(30, 24), 0x30);
  EXPECT_EQ(con.attr_at(50, 24), 0x30);
  TextInfo info;
  con.query_text_info(info);
  // The label leaves black on blue as the current attribute and not the 0x13 from before, so code
  // that goes on writing has to set its own colour.
  EXPECT_EQ(info.attribute, 0x10);
}

// Item at column 5, row 16 with hot keys "1" (offset 0) and "D" (offset 4).
void paint(int normal, int state) {
  paint_menu_item("1 - Delete this Event", normal, 5, 16, '1', 0, 'D', 4, state);
}

TEST_F(Messages, MenuItemsInColour) {
  con.set_attribute(0x13);
  paint(1, 'B');
  // The 21 letters are padded to 34 cells, columns 5-38, so the highlight bar has the same length
  // for a short text.
  EXPECT_EQ(text(5, 16, 34), "1 - Delete this Event             ");
  EXPECT_EQ(con.attr_at(5, 16), 0x1E);  // hot keys yellow
  EXPECT_EQ(con.attr_at(9, 16), 0x1E);
  EXPECT_EQ(con.attr_at(6, 16), 0x13);
  EXPECT_EQ(con.attr_at(38, 16), 0x13);
  // In colour the yellow marks the hot keys, so the row below gets no carets.
  EXPECT_EQ(con.char_at(5, 17), ' ');

  paint(0, 'B');
  // The highlight covers the hot keys as well: they lose their yellow and the whole bar is 0x30.
  EXPECT_EQ(con.attr_at(5, 16), 0x30);
  EXPECT_EQ(con.attr_at(9, 16), 0x30);
  EXPECT_EQ(con.attr_at(38, 16), 0x30);

  paint(1, kItemDisabled);
  // A disabled item keeps its letters in the cells but is painted black on blue, hot keys
  // included.
  EXPECT_EQ(text(5, 16, 6), "1 - De");
  EXPECT_EQ(con.attr_at(5, 16), 0x10);
  EXPECT_EQ(con.attr_at(9, 16), 0x10);
  TextInfo info;
  con.query_text_info(info);
  // Painting puts the current attribute back, so items can be painted one after another from the
  // same starting colours.
  EXPECT_EQ(info.attribute, 0x13);
}

TEST_F(MessagesMono, MenuItemsInMonochrome) {
  con.set_attribute(0x07);
  paint(1, 'B');
  EXPECT_EQ(text(5, 16, 6), "1 - De");
  EXPECT_EQ(con.attr_at(5, 16), 0x07);
  // With no hot key colour in monochrome, carets on the next row mark offsets 0 and 4, columns 5
  // and 9. That row must therefore be free for them.
  EXPECT_EQ(text(5, 17, 5), "^   ^");

  paint(0, 'B');  // highlighted: black on grey, the carets stay
  EXPECT_EQ(con.attr_at(5, 16), 0x70);
  EXPECT_EQ(con.attr_at(38, 16), 0x70);
  EXPECT_EQ(text(5, 17, 5), "^   ^");

  // Painted last on purpose: the carets of the calls before must be standing for their removal to
  // show.
  paint(1, kItemDisabled);  // blank, carets gone
  EXPECT_EQ(text(5, 16, 34), std::string(34, ' '));
  EXPECT_EQ(con.attr_at(5, 16), 0x07);
  EXPECT_EQ(text(5, 17, 5), "     ");
}

}  // namespace
