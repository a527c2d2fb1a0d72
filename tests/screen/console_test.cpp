#include "screen/console.h"

#include <gtest/gtest.h>

#include "platform/terminal/memory_console.h"
#include "platform/start_state.h"

using namespace screen;

namespace {

struct ConsoleFixture : ::testing::Test {
  platform::MemoryConsole backend;
  Console con{backend};
  void SetUp() override {
    platform::reset_globals();
    install_console(&con);
  }
  void TearDown() override { platform::reset_globals(); }
};

TEST_F(ConsoleFixture, WriteWrapsAndScrollsInsideTheWindow) {
  con.set_window(10, 5, 14, 6);
  con.set_attribute(0x1E);
  con.write_string("abcdefghijklm");
  // Five columns a row, two rows: the first row scrolled away.
  EXPECT_EQ(con.row_text(5).substr(9, 5), "fghij");
  EXPECT_EQ(con.row_text(6).substr(9, 5), "klm  ");
  EXPECT_EQ(con.attr_at(10, 6), 0x1E);
  EXPECT_EQ(con.row_text(4).substr(9, 5), "     ");
  EXPECT_EQ(con.cursor_column(), 4);
  EXPECT_EQ(con.cursor_row(), 2);
}

TEST_F(ConsoleFixture, ControlCharacters) {
  con.move_cursor(5, 3);
  con.write_string("ab\nc\rd\b\b\bX");
  EXPECT_EQ(con.row_text(3).substr(0, 7), "    ab ");
  EXPECT_EQ(con.row_text(4).substr(0, 7), "X     c");
  con.write_string("\a");
  EXPECT_EQ(backend.tones().size(), 1u);
}

TEST_F(ConsoleFixture, ColourOperationsKeepTheOtherHalf) {
  con.set_attribute(0x17);
  con.set_foreground(14);
  EXPECT_EQ(con.attr_at(1, 1), 0x07);
  TextInfo info{};
  con.query_text_info(info);
  EXPECT_EQ(info.attribute, 0x1E);
  con.set_background(4);
  con.query_text_info(info);
  EXPECT_EQ(info.attribute, 0x4E);
  con.set_foreground(0x8F);  // the blink bit comes with the foreground
  con.query_text_info(info);
  EXPECT_EQ(info.attribute, 0xCF);
}

TEST_F(ConsoleFixture, CellsRoundTripAndRefuseOffScreen) {
  con.move_cursor(1, 1);
  con.write_string("\xC9\xCD\xBB");
  std::uint8_t buffer[6];
  ASSERT_TRUE(con.read_cells(1, 1, 3, 1, buffer));
  EXPECT_EQ(buffer[0], 0xC9);
  EXPECT_EQ(con.row_text(1).substr(0, 9), "╔═╗");
  EXPECT_FALSE(con.read_cells(79, 1, 81, 1, buffer));
  EXPECT_TRUE(con.write_cells(78, 25, 80, 25, buffer));
  EXPECT_EQ(con.char_at(80, 25), 0xBB);
}

TEST_F(ConsoleFixture, WindowRulesAndInsertRow) {
  con.set_window(0, 1, 80, 25);  // ignored: off the screen
  con.set_window(2, 2, 77, 24);
  con.move_cursor(77, 1);        // ignored: outside the window
  EXPECT_EQ(con.cursor_column(), 1);
  con.write_string("one");
  con.move_cursor(1, 1);
  con.insert_row();
  EXPECT_EQ(con.row_text(3).substr(1, 3), "one");
  EXPECT_EQ(con.row_text(2).substr(1, 3), "   ");
}

TEST_F(ConsoleFixture, WaitsShowTheScreenFirst) {
  backend.push_key(315);  // F1: 0 then scan code 59
  EXPECT_TRUE(con.key_ready());
  EXPECT_EQ(con.read_raw_key(), 0);
  EXPECT_EQ(con.read_raw_key(), 59);
  con.set_cursor_kind(0);
  con.pause_ms(20);
  EXPECT_EQ(backend.elapsed_ms(), 20);
  EXPECT_EQ(backend.cursor().start, 0x20);
  EXPECT_EQ(backend.presents(), 2);  // the screen, then the cursor that changed
}

// A poll loop flushes hundreds of times a second: only a change of the
// cells, the cursor or the mouse pointer is handed to the backend.
TEST_F(ConsoleFixture, OnlyChangesAreShown) {
  con.write_string("x");
  con.flush();
  con.flush();
  EXPECT_FALSE(con.key_ready());
  con.pause_ms(3);
  EXPECT_EQ(backend.presents(), 1);
  con.move_cursor(5, 5);
  con.pause_ms(3);
  EXPECT_EQ(backend.presents(), 2);
  con.move_cursor(1, 1);
  con.write_string("x");  // the same cell written again, the cursor back
  con.move_cursor(5, 5);
  con.flush();
  EXPECT_EQ(backend.presents(), 2);
  con.write_string("y");
  con.flush();
  EXPECT_EQ(backend.presents(), 3);
}

}  // namespace
