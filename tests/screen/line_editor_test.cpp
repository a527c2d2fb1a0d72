/*
 * Drives get_string with keys, pastes and clicks queued on a recording console, then checks its
 * return value, the caller's buffer, the cells on the screen, the beeps and the cursor. Input has
 * to be queued before the call, because get_string returns only once a key or a button has ended
 * the entry. The fixture installs a new console and fixes the date for each test, and the date
 * decides which year digits are accepted. A table covers the entries that need no exit keys, and
 * separate tests take pastes, exit keys, cursor shapes, message areas and mouse buttons. The last
 * test calls the editor's helper functions directly on a console of its own.
 */
#include "screen/line_editor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "calendar/settings.h"
#include "platform/clock.h"
#include "platform/terminal/memory_console.h"
#include "platform/start_state.h"
#include "screen/console.h"
#include "screen/keys.h"
#include "screen/settings.h"
#include "screen/windows.h"
#include "tests/support/recording_console.h"

using namespace calendar;
using namespace screen;

namespace {

constexpr int kColumn = 19;
constexpr int kRow = 8;

// The editor functions take no console argument and draw on the installed one, so the fixture owns
// a console and installs it before each test.
struct EditorFixture : ::testing::Test {
  // Declared before con, because members are built in this order and con is constructed from
  // backend.
  RecordingConsole backend{3};
  Console con{backend};

  void SetUp() override {
    // Tests here change globals such as color_display and mouse_present without putting them back,
    // so the reset runs both before and after each test.
    platform::reset_globals();
    install_console(&con);
    use_year(1993);
    // Differs from the 0x30 of the field, so a test can tell whether get_string put the entry
    // attribute back.
    con.set_attribute(0x1B);
  }
  void TearDown() override {
    platform::set_fixed_clock(std::nullopt);
    platform::reset_globals();
  }
  // Sets the platform clock and the calendar's own today together, so both name the same year. The
  // two calls take the last two numbers in opposite order.
  static void use_year(int year) {
    platform::set_fixed_local_date(year, 3, 1);
    set_today({static_cast<std::int16_t>(year), 1, 3});
  }
  // Only queues the keys; nothing reads them until get_string runs. Successive calls add to the
  // same script.
  void push(const std::vector<int>& keys) {
    for (int k : keys) backend.push_key(k);
  }
  // The field's cells as code page 437 bytes.
  std::string field_on_screen(int width) const {
    std::string cells;
    // Code page bytes from 0x80 up become the same char values as the "\x82" escapes in the
    // expected strings, so the two compare equal.
    for (int i = 0; i < width; ++i) cells += static_cast<char>(con.char_at(kColumn + i, kRow));
    return cells;
  }
  // Counts the tones since the fixture was built, not since the last get_string, so a test with
  // several calls must expect the running total or take a difference.
  int beeps() const { return static_cast<int>(backend.tones().size()); }
};

// Keys given as text are typed one by one; everything else is a KeyCode.
struct Script {
  // Becomes part of the test's name, so it must be unique in the table and hold letters and digits
  // only.
  const char* name;
  int kind;
  int width;
  const char* initial;
  // Nonzero starts with an empty field whatever initial holds. It also makes F2 beep instead of
  // restoring, and makes a year refuse a leading zero.
  int fresh;
  std::vector<int> keys;
  // 1 when Enter ended the entry, 0 when Esc did.
  int result;
  // The caller's buffer afterwards: trimmed after Enter, untouched after Esc. The cells in shown
  // keep their blanks up to the full width.
  const char* stored;
  const char* shown;  // the field on the screen at the end
  int beeps;
};

// The cast to unsigned char keeps bytes from 0x80 up positive; a signed char would turn them into
// negative key codes.
std::vector<int> typed(const char* text) {
  std::vector<int> keys;
  for (const char* p = text; *p != '\0'; ++p) keys.push_back(static_cast<unsigned char>(*p));
  return keys;
}

// Takes a by value, so the append changes a copy and the caller's list stays as it was.
std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// When fresh is 0 the cursor starts behind the text, or on the last cell of a full field, and
// typing overwrites until Ins. YearDigitByDigit1993 shows the digit check: 2 is refused, 1 taken,
// 7 refused, 9 and 9 taken, 4 refused because 1994 is past 1993, and 3 taken, which makes three
// beeps. F2RestoresTheCallersText shows that F2 brings back the trimmed text with the cursor on
// its first cell: " abc" returns as "abc" and z then gives "zbc".
const std::vector<Script> kScripts = {
    {"DaysOverwriteRefuses55Takes35",
     field_days,
     2,
     "45",
     0,
     {kHome, '5', '3', kEnter},
     1,
     "35",
     "35",
     1},
    {"DaysInsertRefuses49",
     field_days,
     2,
     "9",
     0,
     {kHome, kIns, '4', '3', kEnter},
     1,
     "39",
     "39",
     1},
    {"DaysRefuseLetters", field_days, 2, "", 0, {'a', '7', kEnter}, 1, "7", "7 ", 1},
    {"DaysOverwriteSecondDigit", field_days, 2, "4", 0, {'6', '5', kEnter}, 1, "45", "45", 1},
    {"YearDigitByDigit1993", field_year, 4, "", 1, typed("2179943") + std::vector<int>{kEnter}, 1,
     "1993", "1993", 3},
    {"YearSecondDigitAfterOne", field_year, 4, "", 1, typed("1078") + std::vector<int>{kEnter}, 1,
     "18", "18  ", 2},
    {"YearFreshRefusesLeadingZero", field_year, 4, "", 1, {'0', kEnter}, 1, "", "    ", 1},
    {"YearNotFreshTakesLeadingZero", field_year, 4, "", 0, {'0', kEnter}, 1, "0", "0   ", 0},
    {"InsertIntoFullFieldBeeps",
     field_description,
     5,
     "abcde",
     0,
     {kHome, kIns, 'x', kEnter},
     1,
     "abcde",
     "abcde",
     1},
    {"InsertShiftsRight",
     field_description,
     5,
     "ace",
     0,
     {kHome, kRight, kIns, 'b', kEnter},
     1,
     "abce",
     "abce ",
     0},
    // Accented letters arrive as their code page 437 byte; a character the
    // page lacks is refused with the beep, and a date takes ASCII only.
    {"DescriptionTakesAccentedLetters", field_description, 9, "", 1,
     {'C', 'a', 'f', 0x82, ' ', 0x9C, '5', 0xE1, kEnter}, 1, "Caf\x82 \x9C" "5\xE1",
     "Caf\x82 \x9C" "5\xE1 ", 0},
    {"CharacterThePageLacksBeeps", field_description, 4, "", 1, {'a', kNoGlyph, 'b', kEnter}, 1,
     "ab", "ab  ", 1},
    {"SearchTakesAccentedLetters", field_search, 4, "", 1, {'M', 0x81, kNoGlyph, kEnter}, 1,
     "M\x81", "M\x81  ", 1},
    {"DateRefusesAccentedLetters", field_date, 3, "", 1, {0x82, '1', kEnter}, 1, "1", "1  ", 1},
    {"OverwriteStaysOnLastCell", field_date, 3, "ab", 0, {'c', 'd', kEnter}, 1, "abd", "abd", 0},
    {"BackspaceOnFirstCellBeeps",
     field_search,
     5,
     "abc",
     0,
     {kHome, kBackspace, kEnter},
     1,
     "abc",
     "abc  ",
     1},
    {"BackspaceJoins",
     field_search,
     5,
     "abcd",
     0,
     {kLeft, kBackspace, kEnter},
     1,
     "abd",
     "abd  ",
     0},
    {"DelOnLastCellBlanksIt",
     field_search,
     5,
     "abcde",
     0,
     {kEnd, kDel, kEnter},
     1,
     "abcd",
     "abcd ",
     0},
    {"DelInTheMiddle", field_search, 5, "abcde", 0, {kHome, kDel, kEnter}, 1, "bcde", "bcde ", 0},
    {"LeftOnFirstRightOnLastBeep",
     field_search,
     3,
     "abc",
     0,
     {kRight, kHome, kLeft, kEnter},
     1,
     "abc",
     "abc",
     2},
    {"EscLeavesTheCallersText", field_description, 10, "keep", 0,
     typed("xyz") + std::vector<int>{kEsc}, 0, "keep", "keepxyz   ", 0},
    {"EnterStoresTheWordAlone",
     field_description,
     10,
     "  word  ",
     0,
     {kEnter},
     1,
     "word",
     "  word    ",
     0},
    {"DescriptionRefusesWildcards",
     field_description,
     10,
     "",
     0,
     {'*', '?', 'a', kEnter},
     1,
     "a",
     "a         ",
     2},
    {"DateTakesWildcards", field_date, 10, "", 0, {'*', '?', kEnter}, 1, "*?", "*?        ", 0},
    {"UnknownFunctionKeysTypeNothing",
     field_date,
     10,
     "",
     0,
     {kF4, kPgUp, kUp, kEnter},
     1,
     "",
     "          ",
     3},
    {"F1Clears", field_search, 5, "abc", 0, {kF1, 'x', kEnter}, 1, "x", "x    ", 0},
    {"CtrlXAndCtrlYClear",
     field_search,
     5,
     "abc",
     0,
     {kCtrlX, 'a', kCtrlY, kEnter},
     1,
     "",
     "     ",
     0},
    {"F2RestoresTheCallersText",
     field_search,
     5,
     " abc",
     0,
     {kF1, 'x', kF2, 'z', kEnter},
     1,
     "zbc",
     "zbc  ",
     0},
    {"F2RefusedWhenFresh", field_search, 5, "abc", 1, {'x', kF2, kEnter}, 1, "x", "x    ", 1},
    {"F3ClearsToTheEnd",
     field_search,
     5,
     "abcde",
     0,
     {kHome, kRight, kF3, kEnter},
     1,
     "a",
     "a    ",
     0},
    {"FreshStartsEmpty", field_search, 5, "abc", 1, {kEnter}, 1, "", "     ", 0},
    {"LongerCallerTextIsCut", field_search, 4, "abcdefgh", 0, {kEnter}, 1, "abcd", "abcd", 0},
};

// Joins the fixture's console and clock to the table, so each row runs as a test of its own with a
// new backend and a beep count from zero.
class GetStringScript : public EditorFixture, public ::testing::WithParamInterface<Script> {};

TEST_P(GetStringScript, ResultTextScreenAndBeeps) {
  const Script& s = GetParam();
  // strcpy checks no bounds, so the buffer must stay larger than the longest initial text and the
  // widest field in the table.
  char text[96];
  std::strcpy(text, s.initial);
  push(s.keys);
  // With nullptr there are no exit keys, so in these scripts only Enter or Esc can end the call.
  EXPECT_EQ(get_string(text, s.width, s.fresh, kColumn, kRow, s.kind, nullptr), s.result);
  EXPECT_STREQ(text, s.stored);
  EXPECT_EQ(field_on_screen(s.width), s.shown);
  EXPECT_EQ(beeps(), s.beeps);
  // Fails when the editor returned early and left keys unread, which the other checks could miss.
  EXPECT_TRUE(backend.script_done());
}

INSTANTIATE_TEST_SUITE_P(Table, GetStringScript, ::testing::ValuesIn(kScripts),
                         [](const auto& p) { return std::string(p.param.name); });

// A paste (the decoder has dropped its line ends and controls) is typed
// into the field as letters: never an exit key, Enter or Esc, and no more
// than the field holds, with one beep for what it refuses.
TEST_F(EditorFixture, APasteIsTypedAsLetters) {
  // The list ends with 0. It holds '?' and 'q' on purpose: if pasted letters were compared with
  // the exit keys, "q?a" would return 'q' instead of 1.
  const KeyCode exits[] = {'?', 'q', kF8, 0};
  const struct Case {
    const char* name;
    int kind, width;
    const char* initial;
    // Pastes; "\r" is Enter typed, "H" Home, "I" Ins, "" a pasted character
    // the code page lacks.
    std::vector<std::string> steps;
    const char* stored;
    int beeps;
  } cases[] = {
      {"the issue's paste, controls gone", field_date, 17, "", {"3/3Pastedy", "\r"}, "3/3Pastedy", 0},
      {"exit keys and hot letters are text", field_search, 10, "", {"q?a", "\r"}, "q?a", 0},
      {"no more than the field holds", field_search, 5, "", {"abcdefgh", "\r"}, "abcde", 1},
      {"refused letters beep once a paste", field_days, 2, "", {"3x/4", "\r"}, "34", 1},
      {"each paste beeps on its own after a key", field_days, 2, "", {"x", "H", "y", "\r"}, "", 2},
      {"insert mode shifts the rest", field_description, 10, "ad", {"H", "I", "xy", "\r"}, "xyad", 0},
      {"overwrite mode writes over", field_description, 10, "abcd", {"H", "XY", "\r"}, "XYcd", 0},
      {"a letter the page lacks", field_search, 10, "", {"a", "", "b", "\r"}, "ab", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The recorder runs on through all the cases, so each case counts from here.
    const int beeps_before = beeps();
    for (const std::string& step : c.steps) {
      // The markers are compared as whole steps, so a paste of just "H" or "I" cannot be written
      // in this table, while longer pastes may contain those letters.
      if (step == "\r") backend.push_key(kEnter);
      else if (step == "H") backend.push_key(kHome);
      else if (step == "I") backend.push_key(kIns);
      else if (step.empty()) backend.push_pasted(256);
      else backend.push_paste(step);
    }
    char text[96];
    std::strcpy(text, c.initial);
    // Only the cases with no text start fresh; the insert and overwrite cases need their initial
    // text in the field.
    const bool fresh = c.initial[0] == '\0';
    EXPECT_EQ(get_string(text, c.width, fresh, kColumn, kRow, c.kind, exits), 1);
    EXPECT_STREQ(text, c.stored);
    // "3x/4" in a days field loses both x and / but gives one beep. In the case with "x", Home and
    // "y" the key between the pastes separates them, so there are two.
    EXPECT_EQ(beeps() - beeps_before, c.beeps);
    EXPECT_TRUE(backend.script_done());
  }
}

TEST_F(EditorFixture, YearDigitsFollowTheClock) {
  use_year(2026);
  char text[8] = "";
  // Each refused digit would pass the year 2-0-2-6 at its place.
  push(typed("32103276") + std::vector<int>{kEnter});
  // 3 is refused, 2 taken, 1 refused, 0 taken, 3 refused, 2 taken, 7 refused and 6 taken: four
  // beeps and 2026.
  EXPECT_EQ(get_string(text, 4, 1, kColumn, kRow, field_year, nullptr), 1);
  EXPECT_STREQ(text, "2026");
  EXPECT_EQ(beeps(), 4);
  // A first digit below the current one leaves every later digit free.
  std::strcpy(text, "");
  push(typed("1999") + std::vector<int>{kEnter});
  EXPECT_EQ(get_string(text, 4, 1, kColumn, kRow, field_year, nullptr), 1);
  EXPECT_STREQ(text, "1999");
  EXPECT_EQ(beeps(), 4);
}

TEST_F(EditorFixture, ExitKeysComeFirstAndStoreTheTrimmedText) {
  // kEsc is in the list to show that an exit key is looked up before its usual meaning applies.
  const KeyCode keys[] = {kDown, kEsc, kF8, 0};
  char text[16] = "  a b ";
  push({kDown});
  // An exit key returns its own code rather than 1. The trimmed text goes back into the buffer,
  // and the next call starts from it.
  EXPECT_EQ(get_string(text, 10, 0, kColumn, kRow, field_description, keys), kDown);
  EXPECT_STREQ(text, "a b");
  // Esc taken over by the caller accepts the text instead of abandoning it.
  push(typed("x") + std::vector<int>{kEsc});
  EXPECT_EQ(get_string(text, 10, 0, kColumn, kRow, field_description, keys), kEsc);
  EXPECT_STREQ(text, "a bx");
  // An exit key is never typed and never beeps, even a refused one.
  push({'*', kF8});
  // The '*' is refused by a description and gives the single beep counted below; the three exit
  // keys add none.
  EXPECT_EQ(get_string(text, 10, 0, kColumn, kRow, field_description, keys), kF8);
  EXPECT_STREQ(text, "a bx");
  EXPECT_EQ(beeps(), 1);
}

// End goes to the cell behind the last letter, but no further than the last cell. In five cells
// "ab" gives 2 and "abcde" gives 4 instead of 5. Blanks between letters count, so "a  d" gives 4.
TEST_F(EditorFixture, EndPlacesTheCursor) {
  const KeyCode keys[] = {kF8, 0};
  struct {
    const char* initial;
    int cell;
  } cases[] = {{"ab", 2}, {"abcde", 4}, {"", 0}, {"a  d", 4}};
  for (const auto& c : cases) {
    char text[8];
    std::strcpy(text, c.initial);
    // Home comes just before End, so the place checked is the work of End and not left over from
    // the start or the two Rights.
    push({kRight, kRight, kHome, kEnd, kF8});
    get_string(text, 5, 0, kColumn, kRow, field_search, keys);
    EXPECT_EQ(con.cursor_x_absolute(), kColumn + c.cell) << c.initial;
  }
}

TEST_F(EditorFixture, FieldOnScreenAndCursorWhileTyping) {
  const KeyCode keys[] = {kF8, 0};
  char text[16] = "abc";
  push({'d', kHome, kF8});
  get_string(text, 6, 0, kColumn, kRow, field_search, keys);
  EXPECT_EQ(field_on_screen(6), "abcd  ");
  for (int x = kColumn; x < kColumn + 6; ++x) EXPECT_EQ(con.attr_at(x, kRow), 0x30);
  // The first cell behind the field keeps its old attribute, so exactly six cells were painted.
  EXPECT_EQ(con.attr_at(kColumn + 6, kRow), 0x07);
  EXPECT_EQ(con.cursor_x_absolute(), kColumn);
  // The entry attribute is back and the cursor shows.
  TextInfo info{};
  con.query_text_info(info);
  EXPECT_EQ(info.attribute, 0x1B);
  // A start line of 0x20 or more means a hidden cursor.
  EXPECT_LT(con.cursor_start(), 0x20);

  // Not fresh: the cursor starts after the text, or on the last cell.
  std::strcpy(text, "abcdef");
  push({kF8});
  get_string(text, 6, 0, kColumn, kRow, field_search, keys);
  // Six letters fill the field, so the cursor stands on the sixth cell, at offset 5, and not
  // behind it.
  EXPECT_EQ(con.cursor_x_absolute(), kColumn + 5);
}

TEST_F(EditorFixture, MonochromeFieldIsBlackOnLightGrey) {
  color_display = 0;
  char text[8] = "ab";
  push({kEnter});
  get_string(text, 4, 0, kColumn, kRow, field_search, nullptr);
  EXPECT_EQ(con.attr_at(kColumn, kRow), 0x70);
  // The last cell lies behind the text "ab": the blanks of the field are painted too.
  EXPECT_EQ(con.attr_at(kColumn + 3, kRow), 0x70);
}

TEST_F(EditorFixture, InsertAndOverwriteCursorShapes) {
  const KeyCode keys[] = {kF8, 0};
  cursor_mode(0);  // the screens remember the normal shape first
  cursor_mode(1);  // and show it before a prompt
  char text[8] = "";
  // The third Ins leaves insert mode on when F8 exits, so the check at the end shows that the
  // normal shape returns even then.
  push({'a', kIns, 'b', kIns, 'c', kIns, kF8});
  get_string(text, 4, 0, kColumn, kRow, field_search, keys);
  // While editing: overwrite the normal underline, insert the lower half.
  const std::pair<int, int> overwrite{6, 7}, insert{3, 7};
  // One entry for each of the seven keys, holding the shape on show while that key was awaited. A
  // change made by Ins therefore appears one entry later, at the key after it.
  const std::pair<int, int> expected[] = {overwrite, overwrite, insert, insert,
                                          overwrite, overwrite, insert};
  // The sizes must match before the loop indexes both lists, so a mismatch stops the test here.
  ASSERT_EQ(backend.cursors.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i)
    EXPECT_EQ(std::make_pair(backend.cursors[i].start, backend.cursors[i].end), expected[i])
        << "at key " << i;
  // Leaving the editor shows the normal cursor again, whatever the mode.
  EXPECT_EQ(con.cursor_start(), 6);
  EXPECT_EQ(con.cursor_end(), 7);
}

// Date and year erase a message on the field's own row, search and description one two rows
// higher, and days and any erase nothing. Enter alone is enough to count as the first key.
TEST_F(EditorFixture, FirstKeyErasesTheKindsMessageArea) {
  struct {
    int kind;
    int column;
    int row;  // where the message stood
    bool erased;
  } cases[] = {
      {field_date, 50, kRow, true},       {field_year, 61, kRow, true},
      {field_search, 49, kRow - 2, true}, {field_description, 49, kRow - 2, true},
      {field_days, 50, kRow, false},      {field_any, 50, kRow, false},
  };
  for (const auto& c : cases) {
    // Removes the message and the X of the case before, which would otherwise still be on the
    // screen.
    con.clear_window();
    con.set_attribute(0x9F);
    con.move_cursor(c.column, c.row);
    con.write_string("Message");
    con.move_cursor(c.column - 1, c.row);
    con.write_string("X");  // just left of the area: stays
    con.set_attribute(0x1B);
    char text[8] = "";
    push({kEnter});
    get_string(text, 2, 0, kColumn, kRow, c.kind, nullptr);
    std::string row = con.row_text(c.row);
    // Columns count from 1 but the string from 0, so the X in column - 1 is at index column - 2
    // and the message starts at column - 1.
    EXPECT_EQ(row.substr(static_cast<std::size_t>(c.column - 2), 1), "X") << c.kind;
    EXPECT_EQ(row.substr(static_cast<std::size_t>(c.column - 1), 7),
              c.erased ? "       " : "Message")
        << c.kind;
    if (c.erased) {
      // The mask keeps the background colour only, which must be the blue of the entry attribute
      // 0x1B.
      EXPECT_EQ(con.attr_at(c.column, c.row) & 0x70, 0x10) << c.kind;
    }
  }
}

// The exit keys are looked up before the message area is erased, so a caller that leaves by such a
// key finds its message still there.
TEST_F(EditorFixture, ExitKeyLeavesTheMessageStanding) {
  const KeyCode keys[] = {kDown, 0};
  con.move_cursor(50, kRow);
  con.write_string("Invalid Date");
  char text[8] = "";
  push({kDown});
  get_string(text, 4, 0, kColumn, kRow, field_date, keys);
  EXPECT_EQ(con.row_text(kRow).substr(49, 12), "Invalid Date");
}

TEST_F(EditorFixture, MouseButtons) {
  mouse_present = 3;
  char text[8] = "abc";
  // Button 0 accepts the text as Enter does. The click is at 1,1, well away from the field, so the
  // position does not matter.
  backend.push_click(0, 1, 1);
  EXPECT_EQ(get_string(text, 5, 0, kColumn, kRow, field_search, nullptr), 1);
  backend.push_keys("x");
  // Button 1 abandons the entry as Esc does: the x typed before it does not reach the caller's
  // text.
  backend.push_click(1, 1, 1);
  EXPECT_EQ(get_string(text, 5, 0, kColumn, kRow, field_search, nullptr), 0);
  EXPECT_STREQ(text, "abc");
  // Button 2 empties the field and editing goes on, so z is the only letter left when Enter comes.
  backend.push_click(2, 1, 1);
  backend.push_idle(5);  // a waiting key would come before the button
  backend.push_keys("z");
  backend.push_key(kEnter);
  EXPECT_EQ(get_string(text, 5, 0, kColumn, kRow, field_search, nullptr), 1);
  EXPECT_STREQ(text, "z");
}

TEST(EditorHelpers, DeleteShowAndRestore) {
  char field[16] = "abcde";
  // The letters behind the deleted one move left and a blank fills the end, so the string keeps
  // its length of five.
  delete_char(field, 1);
  EXPECT_STREQ(field, "acde ");
  delete_char(field, 4);
  EXPECT_STREQ(field, "acde ");

  // This test has no fixture, so it installs a console of its own and must take it out again at
  // the end.
  platform::MemoryConsole backend;
  Console con{backend};
  install_console(&con);
  char shown[16] = "ab";
  show_field(shown, 4, 3, 2);
  // show_field pads the buffer itself up to the width, not just the screen, so the buffer needs
  // room for the width and the final zero.
  EXPECT_STREQ(shown, "ab  ");
  EXPECT_EQ(con.row_text(2).substr(2, 5), "ab   ");

  // Blanks, tabs and line ends are trimmed from both sides before the text is padded to five. The
  // cursor lands behind xyz, at 3 + 3 = 6.
  restore_field(field, "\t xyz \r\n", 0, 5, 3, 2);
  EXPECT_STREQ(field, "xyz  ");
  EXPECT_EQ(con.cursor_x_absolute(), 6);
  restore_field(field, "abcdefg", 0, 5, 3, 2);
  EXPECT_STREQ(field, "abcde");
  EXPECT_EQ(con.cursor_x_absolute(), 7);  // on the last cell
  // With 1 as the third argument the cursor goes to the first cell, column 3, instead of behind
  // the text.
  restore_field(field, "xy", 1, 5, 3, 2);
  EXPECT_EQ(con.cursor_x_absolute(), 3);
  // con is a local variable, so it must be uninstalled before it is destroyed, or the installed
  // pointer would dangle.
  install_console(nullptr);
}

}  // namespace
