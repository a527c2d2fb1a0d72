/*
 * Checks how dates become text: the numbered short forms, the long form with or without a weekday,
 * and the ISO form, along with the ordinal endings and capital letters of words. Most tests walk a
 * table of inputs and expected texts, writing into a caller's buffer and comparing the pointer
 * that comes back. The long date also reports early years through a hook, which its test sets,
 * reads through a shared list and removes again.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "calendar/date_format.h"
#include "calendar/day_number.h"

using namespace calendar;

namespace {

TEST(WriteDateForm, EveryFormInBothOrders) {
  // The date is 6 January 1993. Only forms 10 and 11 follow the european flag; the others fix
  // their own order. Form numbers outside 1 to 12 leave the buffer as it was.
  const struct { int form; const char* month_first; const char* day_first; } cases[] = {
      {1, "010693", "010693"},           {2, "060193", "060193"},
      {3, "930106", "930106"},           {4, "930601", "930601"},
      {5, "01/06/93", "01/06/93"},       {6, "06/01/93", "06/01/93"},
      {7, "06-JAN-93", "06-JAN-93"},     {8, "JAN 06, 1993", "JAN 06, 1993"},
      {9, "January 6th, 1993", "January 6th, 1993"},
      {10, "01/06/93", "06/01/93"},      {11, "01/06/93", "06/01/93"},
      {12, "1 6 93", "1 6 93"},          {0, "untouched", "untouched"},
      {13, "untouched", "untouched"},    {-1, "untouched", "untouched"},
  };
  for (const auto& c : cases) {
    for (int european = 0; european <= 1; ++european) {
      char buffer[21] = "untouched";
      EXPECT_STREQ(write_date_form(buffer, c.form, 1, 6, 1993, european),
                   european ? c.day_first : c.month_first)
          << "form " << c.form << " european " << european;
    }
  }
  // "September 30th, 2030" has 20 characters and with its ending zero fills the 21 bytes exactly.
  // The two-digit forms keep a leading zero, so 2000 is "00".
  const struct { int form, month, day, year; const char* text; } dates[] = {
      {5, 2, 29, 2000, "02/29/00"},
      {8, 5, 5, 2005, "MAY 05, 2005"},
      {9, 3, 22, 1994, "March 22nd, 1994"},
      {9, 9, 30, 2030, "September 30th, 2030"},
      {7, 12, 31, 2069, "31-DEC-69"},
  };
  for (const auto& d : dates) {
    char buffer[21] = "";
    EXPECT_STREQ(write_date_form(buffer, d.form, d.month, d.day, d.year, 0), d.text);
  }
}

TEST(WriteDateForm, OddValuesStayWithinTheTwentyOneBytes) {
  char buffer[32];
  // The filler shows where writing stopped: the text is cut to 20 characters, the zero goes to
  // index 20, and index 21 must still hold '#'.
  std::memset(buffer, '#', sizeof buffer);
  write_date_form(buffer, 9, 9, -32768, -32768, 0);
  EXPECT_EQ(std::strlen(buffer), 20u);
  EXPECT_EQ(buffer[21], '#');
  char untouched[21] = "kept";
  // There is no month 13 to name, so nothing is written.
  EXPECT_STREQ(write_date_form(untouched, 8, 13, 1, 2000, 0), "kept");
}

// Filled by the hook with the message and its milliseconds; cleared before each case, so that one
// case's warning can't count for the next.
std::vector<std::string> warnings;
void record_warning(const char* text, int ms) {
  warnings.push_back(std::string(text) + " " + std::to_string(ms));
}

TEST(LongDate, FormsAndTheWarningBelowNineteenNinety) {
  // Day 1 is 1 January 1970, which makes 7305 the last day of 1989 and 7306 the first of 1990, the
  // edge of the warning. date_to_day takes the day before the month.
  const struct { DayNumber n; int with_weekday; const char* text; bool warned; } cases[] = {
      {8407, 1, "Wednesday, January 6th, 1993", false},
      {8407, 0, "January 6th, 1993", false},
      {7306, 1, "Monday, January 1st, 1990", false},
      {7305, 1, "Sunday, December 31st, 1989", true},
      {date_to_day(30, 9, 2030), 1, "Monday, September 30th, 2030", false},
      {date_to_day(26, 9, 2029), 1, "Wednesday, September 26th, 2029", false},
      {36525, 1, "Tuesday, December 31st, 2069", false},
  };
  set_date_warning_hook(record_warning);
  for (const auto& c : cases) {
    warnings.clear();
    char buffer[32];
    EXPECT_STREQ(long_date(c.n, buffer, c.with_weekday), c.text);
    EXPECT_EQ(warnings, c.warned ? std::vector<std::string>{"bad date calculation ???, "
                                                            "contact programmer asap 3000"}
                                 : std::vector<std::string>{})
        << c.n;
  }
  // Takes the hook away, so later long dates no longer write to the list.
  set_date_warning_hook(nullptr);
  char buffer[32];
  warnings.clear();
  EXPECT_STREQ(long_date(7305, buffer, 0), "December 31st, 1989");
  EXPECT_TRUE(warnings.empty());
}

TEST(OrdinalSuffix, Table) {
  // The last two digits decide first: 11, 12 and 13 take "th" even in 111, while 121 goes by its
  // 1. Negative numbers go by their size. INT32_MIN has no positive counterpart, so simply
  // negating it would overflow.
  const struct { std::int32_t n; const char* suffix; } cases[] = {
      {0, "th"},   {1, "st"},   {2, "nd"},   {3, "rd"},   {4, "th"},   {11, "th"},
      {12, "th"},  {13, "th"},  {20, "th"},  {21, "st"},  {22, "nd"},  {23, "rd"},
      {101, "st"}, {111, "th"}, {112, "th"}, {121, "st"}, {-2, "nd"},  {-11, "th"},
      {INT32_MIN, "th"},
  };
  for (const auto& c : cases) EXPECT_STREQ(ordinal_suffix(c.n), c.suffix) << c.n;
}

TEST(CapitalizeWords, Table) {
  // Only a space starts a new word: the letter after a tab or an apostrophe stays small. Runs of
  // spaces are kept.
  const struct { const char* in; const char* out; } cases[] = {
      {"  sePTEMBER", "  September"},
      {"new  year", "New  Year"},
      {"NEW YEAR'S DAY", "New Year's Day"},
      {"tab\tsplits nothing", "Tab\tsplits Nothing"},
      {"", ""},
      {"   ", "   "},
  };
  for (const auto& c : cases) {
    char buffer[32];
    // The function changes its text in place, so it gets a copy and not the literal.
    std::snprintf(buffer, sizeof buffer, "%s", c.in);
    EXPECT_STREQ(capitalize_words(buffer), c.out) << '"' << c.in << '"';
  }
}

TEST(IsoDate, FirstAndLastDayAndALeapDay) {
  char text[16];
  EXPECT_STREQ(iso_date(1, text), "1970-01-01");
  EXPECT_STREQ(iso_date(date_to_day(29, 2, 2028), text), "2028-02-29");
  EXPECT_STREQ(iso_date(last_valid_day, text), "2069-12-31");
}

}  // namespace
