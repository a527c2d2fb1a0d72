/*
 * Compares the exact bytes sent to a terminal with what a screen of character and attribute cells
 * should become. A test fills a Screen, passes its cells to the renderer with a cursor and a
 * pointer, and reads the returned string. The renderer remembers what it last sent, so a second
 * frame holds just the differences, and the frames of a test cannot be reordered without changing
 * the expected strings. Glyph, colour and report functions are checked on their own, without a
 * renderer.
 */
#include "platform/terminal/terminal_renderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>


namespace platform {
namespace {

constexpr int kCells = kScreenRows * kScreenColumns;

// Owns the cells of one full screen and addresses them as the terminal does, column first and both
// counted from 1. A new cell is blank with attribute 0x07, which the pointer test relies on.
struct Screen {
  std::vector<ScreenCell> cells = std::vector<ScreenCell>(kCells);
  // Cell 40,12 is index 11 * 80 + 39 = 919. Nothing checks the range: column 81 lands on the first
  // cell of the next row.
  ScreenCell& at(int column, int row) { return cells[(row - 1) * kScreenColumns + column - 1]; }
  // Stores each byte as one cell without decoding it, so text above 0x7F must be given as code
  // page 437 bytes and not as UTF-8.
  void write(int column, int row, const std::string& text, std::uint8_t attr) {
    for (char c : text) at(column++, row) = {static_cast<std::uint8_t>(c), attr};
  }
};

// Column 1, row 1, then a first scan line of 32 and a last one of 0. The start lies past the end,
// so no cursor is shown.
const CursorState kHidden{1, 1, 0x20, 0};

TEST(Glyphs, Cp437InUtf8AndAscii) {
  struct Case {
    std::uint8_t ch;
    const char* utf8;
    char ascii;
  };
  const Case cases[] = {{0xC9, "╔", '+'}, {0xCD, "═", '='}, {0xBA, "║", '|'}, {0xC4, "─", '-'},
                        {0x10, "►", '>'}, {0x11, "◄", '<'}, {0x04, "♦", '*'}, {0x82, "é", 'e'},
                        {0xDB, "█", '#'}, {0xB1, "▒", '%'}, {0xE1, "ß", 'B'}, {0x7F, "⌂", '^'},
                        {0x00, " ", ' '}, {0xFF, "\u00a0", ' '}, {'A', "A", 'A'}};
  for (const Case& c : cases) {
    std::string utf8, ascii;
    append_glyph(utf8, c.ch, true);
    append_glyph(ascii, c.ch, false);
    // The cast makes a failure print the code as a number; a std::uint8_t would be printed as a
    // character.
    EXPECT_EQ(utf8, c.utf8) << int(c.ch);
    EXPECT_EQ(ascii, std::string(1, c.ascii)) << int(c.ch);
  }
  // Covers the whole byte range: an ASCII terminal must never be sent a control byte or one above
  // 0x7E, whatever a cell holds.
  for (int ch = 0; ch < 256; ++ch) {
    char a = cp437_ascii(static_cast<std::uint8_t>(ch));
    EXPECT_TRUE(a >= 0x20 && a < 0x7F) << ch;
  }
}

TEST(Sgr, DosColoursAreNotAnsiColours) {
  struct Case {
    std::uint8_t attr;
    const char* colour;
    const char* mono;
  };
  // DOS counts blue as 1 and red as 4, ANSI the other way round. 0x1E is yellow on blue:
  // background 1 becomes 44 and foreground 14 becomes 93. Bit 7 is blinking, so 0x8E adds 5.
  // Without colour, a bright foreground turns bold, a background other than black turns reverse,
  // blue on black is underlined and black on black is concealed.
  const Case cases[] = {
      {0x07, "\x1b[0;37;40m", "\x1b[0m"},      {0x1E, "\x1b[0;93;44m", "\x1b[0;1;7m"},
      {0x4F, "\x1b[0;97;41m", "\x1b[0;1;7m"},  {0x31, "\x1b[0;34;46m", "\x1b[0;7m"},
      {0x62, "\x1b[0;32;43m", "\x1b[0;7m"},    {0x0C, "\x1b[0;91;40m", "\x1b[0;1m"},
      {0x08, "\x1b[0;90;40m", "\x1b[0;1m"},    {0x70, "\x1b[0;30;47m", "\x1b[0;7m"},
      {0x8E, "\x1b[0;93;40;5m", "\x1b[0;1;5m"}, {0x01, "\x1b[0;34;40m", "\x1b[0;4m"},
      {0x00, "\x1b[0;30;40m", "\x1b[0;8m"},    {0x56, "\x1b[0;33;45m", "\x1b[0;7m"},
  };
  for (const Case& c : cases) {
    std::string colour, mono;
    append_sgr(colour, c.attr, true);
    append_sgr(mono, c.attr, false);
    EXPECT_EQ(colour, c.colour) << int(c.attr);
    EXPECT_EQ(mono, c.mono) << int(c.attr);
  }
}

TEST(TerminalRenderer, OneChangedCellIsAShortUpdate) {
  TerminalRenderer renderer({});
  Screen s;
  s.write(1, 1, "Hello", 0x1E);
  std::string first = renderer.frame(s.cells.data(), kHidden, {});
  EXPECT_GT(first.size(), static_cast<std::size_t>(kCells));  // a full paint
  EXPECT_EQ(renderer.frame(s.cells.data(), kHidden, {}), "");

  s.at(40, 12) = {0xC9, 0x4F};
  std::string update = renderer.frame(s.cells.data(), kHidden, {});
  // The move names the row before the column, the reverse of at(). Both the move and the colour
  // are needed here, as the last paint left the terminal elsewhere with another attribute.
  EXPECT_EQ(update, "\x1b[12;40H\x1b[0;97;41m╔");
  EXPECT_LT(update.size(), 40u);

  // The next cells on, in the same attribute, need neither a move nor an SGR.
  s.at(41, 12) = {0xCD, 0x4F};
  s.at(42, 12) = {0xBB, 0x4F};
  EXPECT_EQ(renderer.frame(s.cells.data(), kHidden, {}), "═╗");
}

TEST(TerminalRenderer, CursorVisibilityAndShape) {
  TerminalRenderer renderer({});
  Screen s;
  renderer.frame(s.cells.data(), kHidden, {});
  EXPECT_EQ(renderer.frame(s.cells.data(), {5, 3, 6, 7}, {}), "\x1b[3;5H\x1b[?25h\x1b[3 q");
  EXPECT_EQ(renderer.frame(s.cells.data(), {6, 3, 6, 7}, {}), "\x1b[3;6H");
  EXPECT_EQ(renderer.frame(s.cells.data(), {6, 3, 0, 7}, {}), "\x1b[1 q");   // solid
  EXPECT_EQ(renderer.frame(s.cells.data(), {6, 3, 3, 7}, {}), "");           // half block = block
  EXPECT_EQ(renderer.frame(s.cells.data(), {6, 3, 20, 19}, {}), "\x1b[?25l");  // start > end
  EXPECT_EQ(renderer.frame(s.cells.data(), {6, 3, 11, 12}, {}), "\x1b[?25h\x1b[3 q");

  // The third flag selects the Linux console's own shape sequence, ending in c, in place of the
  // one ending in q. The move is expected although the hidden cursor named the same cell.
  TerminalRenderer console({true, true, true});
  console.frame(s.cells.data(), kHidden, {});
  EXPECT_EQ(console.frame(s.cells.data(), {1, 1, 0, 7}, {}), "\x1b[1;1H\x1b[?25h\x1b[?6c");
}

TEST(TerminalRenderer, PointerIsItsCellInverted) {
  TerminalRenderer renderer({});
  Screen s;
  s.write(10, 5, "X", 0x1E);
  renderer.frame(s.cells.data(), kHidden, {});
  // The three colour bits of foreground and background are flipped, not swapped: 0x1E becomes
  // 0x69, bright blue on brown. The blank beside it goes from 0x07 to 0x70.
  EXPECT_EQ(renderer.frame(s.cells.data(), kHidden, {true, 10, 5}), "\x1b[5;10H\x1b[0;94;43mX");
  // Moving on repaints both cells; the cell buffer itself never changed.
  EXPECT_EQ(renderer.frame(s.cells.data(), kHidden, {true, 11, 5}),
            "\x1b[5;10H\x1b[0;93;44mX\x1b[0;30;47m ");
  EXPECT_EQ(s.at(10, 5).attr, 0x1E);
}

TEST(TerminalRenderer, SmallTerminalShowsANoticeUntilItGrows) {
  TerminalRenderer renderer({});
  Screen s;
  s.write(1, 1, "Menu", 0x07);
  renderer.resize(60, 20);
  std::string notice = renderer.frame(s.cells.data(), kHidden, {});
  EXPECT_NE(notice.find(TerminalRenderer::kTooSmallNotice), std::string::npos);
  EXPECT_EQ(notice.find("Menu"), std::string::npos);
  EXPECT_EQ(renderer.frame(s.cells.data(), kHidden, {}), "");

  EXPECT_NE(notice.find(std::string("\x1b[2;1H") + TerminalRenderer::kLeaveHint), std::string::npos);

  renderer.resize(10, 5);
  // At ten columns both lines are cut to ten characters, so neither wraps onto the next row.
  std::string narrow = renderer.frame(s.cells.data(), kHidden, {});
  EXPECT_NE(narrow.find("Please enl"), std::string::npos);
  EXPECT_NE(narrow.find("Esc: leave"), std::string::npos);
  renderer.resize(80, 1);  // one row: the way out first
  EXPECT_NE(renderer.frame(s.cells.data(), kHidden, {}).find("\x1b[HEsc: leave  Please"),
            std::string::npos);
  renderer.resize(80, 23);
  EXPECT_TRUE(renderer.too_small());

  renderer.resize(120, 40);
  std::string repaint = renderer.frame(s.cells.data(), kHidden, {});
  // A result of 0 means the repaint begins with this text. The attribute is reset before the
  // clearing, since many terminals erase in the current background colour.
  EXPECT_EQ(repaint.rfind("\x1b[0m\x1b[2J", 0), 0u);
  EXPECT_NE(repaint.find("Menu"), std::string::npos);
}

TEST(TerminalRenderer, TwentyFourRowsShowAllButTheLastRow) {
  TerminalRenderer renderer({});
  renderer.resize(80, 24);
  EXPECT_FALSE(renderer.too_small());
  Screen s;
  s.write(1, 24, "Press ESC", 0x07);
  s.write(1, 25, "frame", 0x07);
  std::string first = renderer.frame(s.cells.data(), kHidden, {});
  EXPECT_NE(first.find("Press ESC"), std::string::npos);
  EXPECT_EQ(first.find("frame"), std::string::npos);
  EXPECT_EQ(first.find("\x1b[25;"), std::string::npos);  // nothing written below row 24
  // A cursor on the missing row is not shown, nor parked where it scrolls.
  std::string cursor = renderer.frame(s.cells.data(), {3, 25, 6, 7}, {});
  EXPECT_EQ(cursor.find("\x1b[?25h"), std::string::npos);
  EXPECT_EQ(cursor.find("\x1b[25;"), std::string::npos);
  EXPECT_EQ(renderer.frame(s.cells.data(), {3, 24, 6, 7}, {}), "\x1b[24;3H\x1b[?25h\x1b[3 q");
  // Grown to 25 rows, the last row comes.
  renderer.resize(80, 25);
  EXPECT_NE(renderer.frame(s.cells.data(), kHidden, {}).find("frame"), std::string::npos);
}

TEST(ScreenReport, RowsFromFirstToLastNonBlank) {
  Screen s;
  s.write(4, 3, "VELMOR ERROR: x", 0x4F);
  s.write(1, 5, "\xc9\xcd", 0x07);
  for (int column = 1; column <= 80; ++column) s.at(column, 10).attr = 0x17;  // a blank blue bar
  EXPECT_EQ(screen_report(s.cells.data(), {}, false), "   VELMOR ERROR: x\n\n╔═\n");
  EXPECT_EQ(screen_report(s.cells.data(), {false, true, false}, false), "   VELMOR ERROR: x\n\n+=\n");
  // The coloured form resets the attribute before each line end and writes a carriage return too.
  // Row 4 stays as an empty line between its neighbours, while row 10 is left out, because a
  // coloured blank does not count as content.
  EXPECT_EQ(screen_report(s.cells.data(), {}, true),
            "\x1b[0;37;40m   \x1b[0;97;41mVELMOR ERROR: x\x1b[0m\r\n\r\n\x1b[0;37;40m╔═\x1b[0m\r\n");
  EXPECT_EQ(screen_report(Screen().cells.data(), {}, true), "");
}

TEST(TerminalRenderer, APlainTerminalGetsNoCursorSequencesItLacks) {
  // Turning off the last two flags is what withholds the visibility and shape sequences. The
  // frames are joined into one string so that showing, reshaping and hiding are searched together.
  TerminalRenderer vt100({true, true, false, false, false});
  Screen s;
  s.write(1, 1, "Menu", 0x07);
  std::string out = vt100.frame(s.cells.data(), kHidden, {});
  out += vt100.frame(s.cells.data(), {3, 2, 6, 7}, {});
  out += vt100.frame(s.cells.data(), {3, 2, 0, 7}, {});
  out += vt100.frame(s.cells.data(), kHidden, {});
  EXPECT_NE(out.find("Menu"), std::string::npos);
  EXPECT_NE(out.find("\x1b[2;3H"), std::string::npos);  // the cursor still goes where it stands
  EXPECT_EQ(out.find("\x1b[?25"), std::string::npos);
  EXPECT_EQ(out.find(" q"), std::string::npos);
  vt100.resize(40, 10);
  std::string notice = vt100.frame(s.cells.data(), kHidden, {});
  EXPECT_EQ(notice.find("\x1b[?25"), std::string::npos);
  EXPECT_NE(notice.find("Esc: leave"), std::string::npos);
}

}  // namespace
}  // namespace platform
