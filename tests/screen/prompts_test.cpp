/*
 * Runs the entry prompts and the change_ functions against an in-memory console and checks what
 * they return, what they store, what they leave on the screen and how they beep and pause. A
 * prompt keeps reading until it ends, so each test queues its keys before the call and looks at
 * the screen after it. A message that the next key erases is gone by then, so the console also
 * notes a chosen region at each key read. Today's date, the date order, the colour flag and the
 * changed flag are globals, which is why SetUp begins with a reset.
 */
#include "screen/prompts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "calendar/day_number.h"
#include "calendar/settings.h"
#include "platform/clock.h"
#include "platform/terminal/memory_console.h"
#include "platform/start_state.h"
#include "screen/console.h"
#include "screen/keys.h"
#include "screen/settings.h"
#include "screen/windows.h"
#include "tests/support/recording_console.h"
#include "store/data_file.h"

using namespace calendar;
using namespace store;
using namespace screen;

namespace {

constexpr int kRow = 8;
constexpr const char* kEditingKeys =
    "F1 - Clear    F2 - Restore Previous   F3 - Clear to end of line";

// Records what a region of the screen shows each time a key is read, so a
// message that the next key erases can still be seen.
struct WatchingConsole : RecordingConsole {
  // Column and row count from 1. A length of 0 switches the recording off, so a test that does not
  // call watch() records nothing.
  int column = 0, row = 0, length = 0;
  std::vector<std::string> seen;
  std::vector<int> attributes;
  // The region is noted before the key is handed over, so an entry shows the screen as it stood
  // while the prompt was waiting. What a key does to the screen turns up only at the next read.
  int read_key_byte() override {
    if (length > 0) {
      seen.push_back(console().row_text(row).substr(static_cast<std::size_t>(column - 1),
                                                    static_cast<std::size_t>(length)));
      // Only the first cell's attribute is kept, one for each text, so the two vectors stay the
      // same length.
      attributes.push_back(console().attr_at(column, row));
    }
    return RecordingConsole::read_key_byte();
  }
};

// Members are built in the order they are declared. con takes a reference to backend, so backend
// has to come first.
struct PromptFixture : ::testing::Test {
  WatchingConsole backend;
  Console con{backend};

  void watch(int column, int row, int length) {
    backend.column = column;
    backend.row = row;
    backend.length = length;
  }
  // Text and attribute have to match in the same read; a right text in one read and a right colour
  // in another do not count.
  bool was_seen(const std::string& text, int attribute) const {
    for (std::size_t i = 0; i < backend.seen.size(); ++i)
      if (backend.seen[i] == text && backend.attributes[i] == attribute) return true;
    return false;
  }

  void SetUp() override {
    platform::reset_globals();
    install_console(&con);
    platform::set_fixed_local_date(1993, 3, 1);
    // set_today takes year, day, month, while the clock above takes year, month, day: both lines
    // mean 1 March 1993. The date tests rest on it, since 02/01/93 has to lie in the past.
    set_today({1993, 1, 3});
    con.set_attribute(0x1F);  // the screens' white on blue
  }
  void TearDown() override {
    // The fixed date is not part of the fixture object, so it has to be lifted here or it would
    // carry over into later tests.
    platform::set_fixed_clock(std::nullopt);
    platform::reset_globals();
  }
  void type(const std::string& text) { backend.push_keys(text); }
  void key(int code) { backend.push_key(code); }
  // Screen columns count from 1 and string positions from 0, hence the column - 1.
  std::string at(int column, int row, std::size_t length) const {
    return con.row_text(row).substr(static_cast<std::size_t>(column - 1), length);
  }
  // The low four bits of an attribute are the text colour: 0x1B gives 11, light cyan.
  int foreground(int column, int row) const { return con.attr_at(column, row) & 0x0F; }
  int beeps() const { return static_cast<int>(backend.tones().size()); }
  bool paused(int ms) const {
    const auto& p = backend.pauses();
    return std::find(p.begin(), p.end(), ms) != p.end();
  }
};

TEST_F(PromptFixture, DateLayout) {
  DayNumber day = day_number(12, 25, 1993);
  key(kEsc);
  // Esc ends the prompt but leaves what it drew, so the layout can be read after the call. The
  // label takes columns 6-18, which puts the field at 19.
  EXPECT_FALSE(prompt_date(day, kRow));
  EXPECT_EQ(at(6, kRow, 13), "Enter Date:  ");
  EXPECT_EQ(foreground(6, kRow), 11);
  EXPECT_EQ(at(19, kRow, 17), "12/25/93         ");
  EXPECT_EQ(con.attr_at(19, kRow), 0x30);
  EXPECT_EQ(at(14, 20, 54), "Enter date as m/d/yy or m/d (current year is assumed).");
  EXPECT_EQ(foreground(14, 20), 11);
  EXPECT_EQ(at(10, 22, 63), kEditingKeys);
  EXPECT_EQ(foreground(10, 22), 3);

  european_order = 1;
  key(kEsc);
  prompt_date(day, kRow);
  EXPECT_EQ(at(19, kRow, 8), "25/12/93");
  EXPECT_EQ(at(14, 20, 27), "Enter date as d/m/yy or d/m");
}

// Down on an empty field does not end the prompt. Had it done so, the Enter would still be queued
// and script_done() would be false.
TEST_F(PromptFixture, DateEmptyFieldEnterEndsDownAsksAgain) {
  DayNumber day = 0;
  key(kDown);
  key(kEnter);
  EXPECT_FALSE(prompt_date(day, kRow));
  EXPECT_EQ(day, 0);
  EXPECT_TRUE(backend.script_done());
  EXPECT_EQ(beeps(), 0);
}

// 1 February lies before today's 1 March, so Enter beeps once and the prompt goes on asking. F1
// empties the field for the second date, which Down accepts.
TEST_F(PromptFixture, DateBeforeTodayIsInvalidUntilAValidOne) {
  DayNumber day = 0;
  type("02/01/93");
  key(kEnter);
  key(kF1);
  type("12/25/93");
  key(kDown);
  EXPECT_TRUE(prompt_date(day, kRow));
  EXPECT_EQ(day, day_number(12, 25, 1993));
  EXPECT_EQ(beeps(), 1);
  EXPECT_TRUE(paused(30));
  // The message went at the next attempt's first key; the long form is shown.
  EXPECT_EQ(at(50, kRow, 12), "            ");
  EXPECT_EQ(at(19, kRow, 30), "Saturday, December 25th, 1993 ");
  EXPECT_EQ(con.attr_at(19, kRow), 0x1E);
  // The mask 0x70 keeps the background bits alone, without the blink bit 0x80 and the text colour;
  // 0x10 is blue.
  EXPECT_EQ(con.attr_at(60, kRow) & 0x70, 0x10);
}

// A rejected date is stored as 0 before the prompt asks again, so Esc afterwards does not bring
// the old day back. The message can be seen only in the read that fetches Esc; 0x9F is white on
// blue with the blink bit set.
TEST_F(PromptFixture, InvalidDateMessageAndDayZero) {
  DayNumber day = day_number(12, 25, 1993);
  watch(50, kRow, 12);
  key(kF1);
  type("13/45/93");
  key(kEnter);
  key(kEsc);
  EXPECT_FALSE(prompt_date(day, kRow));
  EXPECT_EQ(day, 0);
  EXPECT_TRUE(was_seen("Invalid Date", 0x9F));
  EXPECT_EQ(at(50, kRow, 12), "            ");  // Esc, a first key, erased it
}

// For a new event an empty field means the default of 10. The result tells the caller how the
// field was left: 1 for Enter, the key itself for Up or Down, 0 for Esc.
TEST_F(PromptFixture, DaysForANewEvent) {
  struct {
    std::vector<int> keys;
    int result;
    int days;
  } cases[] = {
      {{kEnter}, 1, 10},
      {{'7', kEnter}, 1, 7},
      {{'4', '5', kDown}, kDown, 45},
      {{'4', kUp}, kUp, 4},
      {{'3', kEsc}, 0, -5},
  };
  for (const auto& c : cases) {
    // -5 is outside the 0-45 the prompt can store, so finding it after Esc proves that the
    // variable was not written.
    std::int16_t days = -5;
    for (int k : c.keys) key(k);
    EXPECT_EQ(prompt_days(days, 10, 0), c.result);
    EXPECT_EQ(days, c.days);
  }
  EXPECT_EQ(at(6, 10, 13), "Enter Days:  ");
  EXPECT_EQ(at(21, 10, 29), "      (0 - 45, Default = 10) ");
  EXPECT_EQ(at(10, 20, 64), "Enter number of days to notify you in advance of the above date.");
}

// With 1 as the last argument the field starts with the present value and there is no default: an
// emptied field returns 0 and keeps the 20.
TEST_F(PromptFixture, DaysWhenChanging) {
  std::int16_t days = 20;
  key(kF1);
  key(kEnter);
  EXPECT_EQ(prompt_days(days, 17, 1), 0);
  EXPECT_EQ(days, 20);
  EXPECT_EQ(at(6, 17, 13), "Enter Days:  ");
  EXPECT_EQ(at(21, 17, 15), "      (0 - 45) ");
  // Del takes the last digit of 20 and the 5 goes behind what is left, giving 25.
  key(kDel);
  type("5");
  key(kEnter);
  EXPECT_EQ(prompt_days(days, 17, 1), 1);
  EXPECT_EQ(days, 25);
  EXPECT_EQ(at(19, 17, 2), "25");
}

// When adding, a year may be skipped: Enter on an empty field counts as success and stores -1 for
// no year. The 1950 put in beforehand shows that the -1 is really written.
TEST_F(PromptFixture, YearWhenAdding) {
  platform::set_fixed_local_date(2026, 3, 1);
  today_date = {2026, 1, 3};
  std::int16_t year = 1950;
  key(kEnter);
  EXPECT_EQ(prompt_year(year, 12, 1), 1);
  EXPECT_EQ(year, -1);
  EXPECT_EQ(at(6, 12, 40), std::string(40, ' '));  // the row is cleared

  // 1799 is refused at the end; 2027 digit by digit (the 7 beeps), which
  // leaves 202, refused at the end too.
  type("1799");
  key(kEnter);
  key(kF1);
  type("2027");
  key(kEnter);
  key(kF1);
  type("1950");
  key(kEnter);
  EXPECT_EQ(prompt_year(year, 12, 1), 1);
  EXPECT_EQ(year, 1950);
  // One beep for 1799, one for the refused digit 7 and one for 202.
  EXPECT_EQ(beeps(), 3);
  EXPECT_TRUE(paused(30));
  EXPECT_EQ(at(6, 12, 17), "Enter Year:  1950");
  EXPECT_EQ(foreground(19, 12), 14);
  EXPECT_EQ(at(27, 12, 40), std::string(40, ' '));
  EXPECT_EQ(at(9, 20, 65), "Enter a reference year for this event, or press <return> to skip.");
}

TEST_F(PromptFixture, YearsFrom1800ToThisYearItselfAreTaken) {
  platform::set_fixed_local_date(2026, 3, 1);
  set_today({2026, 1, 3});
  struct Case {
    const char* typed;
    int result, year, beeps;
  };
  // Both ends of the range are inside it: 1800 and the current year pass, 1799 does not. A refused
  // year leaves the prompt open, so that case needs an Esc to return.
  const Case cases[] = {
      {"2026", 1, 2026, 0}, {"1800", 1, 1800, 0}, {"1799", 0, -1, 1}, {"2025", 1, 2025, 0}};
  for (const Case& c : cases) {
    // Tones pile up in the backend over the whole test, so each case counts from where the last
    // one stopped.
    const int beeps_before = beeps();
    std::int16_t year = -1;
    type(c.typed);
    key(kEnter);
    if (c.result == 0) key(kEsc);  // still asking: leave
    EXPECT_EQ(prompt_year(year, 12, 1), c.result) << c.typed;
    EXPECT_EQ(year, c.year) << c.typed;
    EXPECT_EQ(beeps() - beeps_before, c.beeps) << c.typed;
  }
  type("2026");
  key(kEnter);
  std::int16_t year = -1;
  ASSERT_EQ(prompt_year(year, 12, 1), 1);
  // The picture is taken from the backend, so con is flushed first. Behind each row stand its
  // attribute runs, hex value times cells, adding up to 80: on row 12, 5 + 13 + 4 + 4 + 54.
  con.flush();
  // Rows 1-11 blank, the prompt on 12, its help on 20 and the keys on 22:
  // the label light cyan and the year yellow on blue, the rest of the
  // prompt's rows cleared in blue.
  EXPECT_SCREEN(backend.snapshot(), R"(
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
|     Enter Year:  2026                                                          | 07*5 1B*13 1E*4 1B*4 13*54
|                                                                                | 07*80
|                                                                                | 07*80
|                                                                                | 07*80
|                                                                                | 07*80
|                                                                                | 07*80
|                                                                                | 07*80
|                                                                                | 07*80
|        Enter a reference year for this event, or press <return> to skip.       | 07*2 1B*78
|                                                                                | 07*80
|         F1 - Clear    F2 - Restore Previous   F3 - Clear to end of line        | 07*9 13*63 07*8
|                                                                                | 07*80
|                                                                                | 07*80
|                                                                                | 07*80
cursor 23,12 shown lines 6-7
)");
}

TEST_F(PromptFixture, InvalidYearMessage) {
  std::int16_t year = -1;
  watch(61, 12, 12);
  type("1799");  // with 1993 the 7 is refused: 199
  key(kEnter);
  key(kEsc);
  EXPECT_EQ(prompt_year(year, 12, 1), 0);
  EXPECT_EQ(year, -1);
  // One beep when the 7 is typed, the other when Enter offers 199.
  EXPECT_EQ(beeps(), 2);
  EXPECT_EQ(at(23, 12, 21), "       (1800 - 1993) ");
  EXPECT_TRUE(was_seen("Invalid Year", 0x9F));
}

// When changing, a typed 0 asks for the year to be cleared and returns -1 with year 0. Leaving by
// Esc or with an emptied field returns 0 and sets year to -1, so unlike prompt_days the old value
// is lost and the caller must hold its own copy. Down returns a plain 1 here.
TEST_F(PromptFixture, YearWhenChanging) {
  struct {
    std::vector<int> keys;
    int result;
    int year;
  } cases[] = {
      {{kF1, '0', kEnter}, -1, 0},
      {{kF1, kEnter}, 0, -1},
      {{kDel, '1', kDown}, 1, 1951},
      {{kEsc}, 0, -1},
  };
  for (const auto& c : cases) {
    std::int16_t year = 1950;
    for (int k : c.keys) key(k);
    EXPECT_EQ(prompt_year(year, 18, 0), c.result);
    EXPECT_EQ(year, c.year);
  }
  EXPECT_EQ(at(23, 18, 33), "       (1800 - 1993)  0 to Clear ");
}

// The field starts empty whatever text holds, so the two Enters are refused, without a beep.
// Blanks at both ends of the entry are dropped before it is stored. The field is two rows below
// its label.
TEST_F(PromptFixture, DescriptionNeedsAnEntry) {
  char text[description_size] = "old";
  key(kEnter);
  key(kEnter);
  type("  Birthday ");
  key(kEnter);
  EXPECT_TRUE(prompt_description(text, 14, 20));
  EXPECT_STREQ(text, "Birthday");
  EXPECT_EQ(beeps(), 0);
  EXPECT_EQ(at(6, 14, 23), "Enter Event Description");
  EXPECT_EQ(at(19, 20, 43), "Enter a Description of the Important Event.");
  EXPECT_EQ(at(6, 16, 9), "Birthday ");
  EXPECT_EQ(foreground(6, 16), 14);
  EXPECT_EQ(con.attr_at(7 + 8, 16) & 0x70, 0x10);  // cleared to the end in blue
  TextInfo info{};
  con.query_text_info(info);
  // The prompt leaves light grey as the text colour, not the white that SetUp chose.
  EXPECT_EQ(info.attribute & 0x0F, 7);
}

TEST_F(PromptFixture, DescriptionMessageAndAbandon) {
  char text[description_size] = "old";
  watch(56, 14, 20);
  key(kEnter);
  key(kEsc);
  EXPECT_FALSE(prompt_description(text, 14, 0));
  EXPECT_STREQ(text, "");  // the empty entry was taken before the message
  EXPECT_TRUE(was_seen("An Entry is Required", 0x9F));
  EXPECT_EQ(at(56, 14, 20), std::string(20, ' '));
  EXPECT_EQ(at(19, 20, 5), "     ");  // no help row asked for
}

// Here the field starts with the old text, so "s" is added to its end. The return value says that
// an entry was taken, not that it differs; only data_changed tells that. Leaving an emptied field
// by Down or Esc returns false and keeps the text.
TEST_F(PromptFixture, ChangeDescriptionMarksOnlyARealChange) {
  std::vector<int> redraws;
  auto redraw = [&](int argument) { redraws.push_back(argument); };
  char text[description_size] = "Birthday";
  con.move_cursor(3, 17);
  con.write_string("old menu");

  key(kEnter);
  EXPECT_TRUE(change_description(text, 18, 17, 23, redraw));
  EXPECT_EQ(event_list.data_changed, 0);
  EXPECT_EQ(at(3, 17, 8), "        ");
  EXPECT_EQ(redraws, std::vector<int>{0});

  type("s");
  key(kEnter);
  EXPECT_TRUE(change_description(text, 18, 17, 23, redraw));
  EXPECT_STREQ(text, "Birthdays");
  EXPECT_EQ(event_list.data_changed, 1);

  event_list.data_changed = 0;
  key(kF1);
  key(kDown);
  EXPECT_FALSE(change_description(text, 18, 17, 23, redraw));
  key(kF1);
  key(kEsc);
  EXPECT_FALSE(change_description(text, 18, 17, 23, redraw));
  EXPECT_STREQ(text, "Birthdays");
  EXPECT_EQ(event_list.data_changed, 0);
  // The redraw runs after each of the four calls, the abandoned ones too.
  EXPECT_EQ(redraws.size(), 4u);
}

TEST_F(PromptFixture, ChangeDescriptionLayout) {
  char text[description_size] = "Birthday";
  key(kEsc);
  // Without a redraw nothing is painted over the rows, so they show what the function itself
  // leaves behind.
  change_description(text, 18, 17, 23, nullptr);
  // The prompt ran in the cleared area; its rows are cleared afterwards.
  EXPECT_EQ(at(3, 18, 30), std::string(30, ' '));
  EXPECT_EQ(at(10, 22, 20), std::string(20, ' '));
}

// Unlike the description, a date confirmed with Enter sets data_changed even when it is the same
// day. Esc returns 0 and sets nothing, but still redraws.
TEST_F(PromptFixture, ChangeDateMarksEvenTheSameDate) {
  int redraws = 0;
  auto redraw = [&](int) { ++redraws; };
  DayNumber day = day_number(12, 25, 1993);
  key(kEsc);
  EXPECT_EQ(change_date(day, 18, 17, 23, redraw), 0);
  EXPECT_EQ(event_list.data_changed, 0);
  key(kEnter);
  EXPECT_EQ(change_date(day, 18, 17, 23, redraw), day);
  EXPECT_EQ(event_list.data_changed, 1);
  EXPECT_EQ(redraws, 2);
  EXPECT_GE(con.cursor_start(), 0x20);  // hidden afterwards
}

// 0 means nothing to store and -1 means clear the year; another result is the new year itself. In
// the last case Del turns 1950 into 195 and the 1 makes it 1951.
TEST_F(PromptFixture, ChangeYear) {
  struct {
    std::vector<int> keys;
    int result;
    int changed;
  } cases[] = {
      {{kEnter}, 0, 0},                   // same year
      {{kF1, '0', kEnter}, -1, 0},        // clear: the view screen marks it
      {{kF1, kEnter}, 0, 0},              // emptied: kept
      {{kDel, '1', kEnter}, 1951, 1},
  };
  for (const auto& c : cases) {
    event_list.data_changed = 0;
    for (int k : c.keys) key(k);
    EXPECT_EQ(change_year(1950, nullptr), c.result);
    EXPECT_EQ(event_list.data_changed, c.changed);
  }
}

// 100 stands for no new value, as 0 is a valid number of days. The two functions differ on Enter
// over an unchanged 12: the view returns 100, the search 12. The last argument is passed on to
// redraw as it is.
TEST_F(PromptFixture, ChangeDays) {
  std::vector<int> redraws;
  auto redraw = [&](int argument) { redraws.push_back(argument); };
  key(kEnter);
  EXPECT_EQ(change_days_view(12, 18, 0x11, redraw), 100);  // unchanged
  key(kEsc);
  EXPECT_EQ(change_days_view(12, 18, 0x11, redraw), 100);
  EXPECT_EQ(event_list.data_changed, 0);
  key(kF1);
  type("1");
  key(kEnter);
  EXPECT_EQ(change_days_view(12, 18, 0x11, redraw), 1);
  EXPECT_EQ(event_list.data_changed, 1);

  event_list.data_changed = 0;
  key(kEnter);
  EXPECT_EQ(change_days_search(12, 17, 'B', redraw), 12);
  key(kF1);
  key(kEnter);
  EXPECT_EQ(change_days_search(12, 17, 'B', redraw), 100);
  EXPECT_EQ(event_list.data_changed, 0);  // the search marks its own changes
  EXPECT_EQ(redraws, (std::vector<int>{0x11, 0x11, 0x11, 'B', 'B'}));
}

// With color_display at 0 the label and the key help keep the caller's 0x07, and the field is
// marked by reverse video, 0x70, instead of 0x30.
TEST_F(PromptFixture, MonochromeKeepsTheAttribute) {
  color_display = 0;
  con.set_attribute(0x07);
  std::int16_t days = 5;
  key(kEnter);
  prompt_days(days, 10, 1);
  EXPECT_EQ(con.attr_at(6, 10), 0x07);
  EXPECT_EQ(con.attr_at(19, 10), 0x70);
  EXPECT_EQ(con.attr_at(10, 22), 0x07);
}

TEST_F(PromptFixture, ClearRowsLeavesTheFrameColumns) {
  for (int row = 4; row <= 6; ++row) {
    con.move_cursor(1, row);
    // 79 characters fill the row up to one column short of the edge. They are written before the
    // window is narrowed to 77, which they would not fit.
    std::string line = "ab" + std::string(77, 'x');
    con.write_string(line.c_str());
  }
  con.set_window(1, 1, 77, 25);
  // Columns 3-77 are cleared: "ab" in 1-2 and the x in 78-79 stay, and so does row 6.
  clear_rows(4, 5);
  EXPECT_EQ(at(1, 4, 3), "ab ");
  EXPECT_EQ(at(76, 5, 4), "  xx");
  EXPECT_EQ(at(3, 6, 1), "x");
}

}  // namespace
