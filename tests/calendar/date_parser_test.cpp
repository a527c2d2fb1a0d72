/*
 * Checks how typed text becomes a date: numbers with or without separators, month names, words
 * such as T or fri, and offsets in days. A fixed clock comes first, since missing years, weekdays
 * and offsets are counted from today. One large table runs through check_date in both day and
 * month orders; smaller tests look at the parser before the calendar check, at text_to_day, and at
 * the edges of the range and of daylight saving. Each test that fixes the clock frees it again at
 * its end.
 */
#include <cstdlib>
#include <ctime>
#include <string>

#include "calendar/date_format.h"
#include "calendar/date_parser.h"
#include "calendar_fixture.h"

using namespace calendar;

namespace {

// The outcome of one reading: the form found and the date, or 0 for refusal
// (found_form still tells which reading was chosen).
struct Reading {
  // Forms 1 to 4 are bare digits, 5 and 6 numbers with separators, 7 and 8 a month by name after
  // or before the day, 10 a word and 11 an offset. Form 0 means that no reading fitted.
  int form, month, day, year;
  bool accepted;
};
constexpr Reading yes(int form, int month, int day, int year) {
  return {form, month, day, year, true};
}
// Keeps the form, because a text can be recognised and still be no date: "1000" reads as month 10,
// day 0, so it is form 1 and refused.
constexpr Reading no(int form) { return {form, 0, 0, 0, false}; }

struct Options {
  // Filled by position in the sets below, so the order of these four matters.
  int prefer_future = 1, digit_form = 1, allow_offset = 1, allow_words = 1;
};
constexpr Options standard{};
// A date without a year is taken from the past: "12/25" on 16 December 2026 means 2025 here and
// 2026 in the standard set.
constexpr Options past{0, 1, 1, 1};
// Puts the year first in six or eight digits, so "930106" is 6 January 1993. Four digits have no
// year and are read as before.
constexpr Options year_first{1, 3, 1, 1};
constexpr Options no_offset{1, 1, 0, 1};
constexpr Options no_words{1, 1, 1, 0};

struct Case {
  const char* text;
  Options options;
  // What the same text gives in each order: "5/1/05" is 1 May or 5 January. In a refused order the
  // other one isn't tried, so "12/25" fails when the day comes first.
  Reading month_first, day_first;
};

// Today is Wednesday, 16 December 2026.
const Case cases[] = {
    {"12/25", standard, yes(5, 12, 25, 2026), no(6)},
    {"12-25-93", standard, yes(5, 12, 25, 1993), no(6)},
    {"12.25.1993", standard, yes(5, 12, 25, 1993), no(6)},
    {"12 25 93", standard, yes(5, 12, 25, 1993), no(6)},
    {"  12 \t 25\r\n93 ", standard, yes(5, 12, 25, 1993), no(6)},
    {"25/12/93", standard, no(5), yes(6, 12, 25, 1993)},
    {"5/1/05", standard, yes(5, 5, 1, 2005), yes(6, 1, 5, 2005)},
    {"1/5/150", standard, no(5), no(6)},
    {"1/5/69", standard, yes(5, 1, 5, 2069), yes(6, 5, 1, 2069)},
    {"12/31/2069", standard, yes(5, 12, 31, 2069), no(6)},
    {"1/1/2070", standard, no(5), no(6)},
    {"12/25", past, yes(5, 12, 25, 2025), no(6)},
    {"Dec 25, 1993", standard, yes(8, 12, 25, 1993), yes(8, 12, 25, 1993)},
    {"Dec,25,1993", standard, yes(8, 12, 25, 1993), yes(8, 12, 25, 1993)},
    {"december 25th 1993", standard, yes(8, 12, 25, 1993), yes(8, 12, 25, 1993)},
    {"September 30th, 2030", standard, yes(8, 9, 30, 2030), yes(8, 9, 30, 2030)},
    {"Monday, September 30th, 2030", standard, no(0), no(0)},
    {"25-DEC-93", standard, yes(7, 12, 25, 1993), yes(7, 12, 25, 1993)},
    {"25 December", standard, yes(7, 12, 25, 2026), yes(7, 12, 25, 2026)},
    {"22ND jan 2030", standard, yes(7, 1, 22, 2030), yes(7, 1, 22, 2030)},
    {"5st May", standard, no(0), no(0)},
    {"1st", standard, no(0), no(0)},
    {"5th of May", standard, no(0), no(0)},
    {"May June 5", standard, no(0), no(0)},
    {"5 5 May", standard, no(0), no(0)},
    {"Sept 5", standard, no(0), no(0)},
    {"1 2 3 4", standard, no(0), no(0)},
    {"12/25/93/", standard, yes(5, 12, 25, 1993), no(6)},
    {"122593", standard, yes(1, 12, 25, 1993), no(2)},
    {"251293", standard, no(1), yes(2, 12, 25, 1993)},
    {"1225", standard, yes(1, 12, 25, 2026), no(2)},
    {"2512", standard, no(1), yes(2, 12, 25, 2026)},
    {"12251993", standard, yes(1, 12, 25, 1993), no(2)},
    {"1000", standard, no(1), no(2)},
    {"0229", standard, no(1), no(2)},  // 2027 is no leap year
    {"12345", standard, no(0), no(0)},
    {"930106", year_first, yes(3, 1, 6, 1993), yes(4, 6, 1, 1993)},
    {"19930106", year_first, yes(3, 1, 6, 1993), yes(4, 6, 1, 1993)},
    {"0106", year_first, yes(1, 1, 6, 2027), yes(2, 6, 1, 2027)},
    {"T", standard, yes(10, 12, 16, 2026), yes(10, 12, 16, 2026)},
    {"n", standard, yes(10, 12, 17, 2026), yes(10, 12, 17, 2026)},
    {"Y", standard, yes(10, 12, 15, 2026), yes(10, 12, 15, 2026)},
    {"fri", standard, yes(10, 12, 18, 2026), yes(10, 12, 18, 2026)},
    {"Friday", standard, yes(10, 12, 18, 2026), yes(10, 12, 18, 2026)},
    {"fri", past, yes(10, 12, 11, 2026), yes(10, 12, 11, 2026)},
    {"TH", standard, yes(10, 12, 17, 2026), yes(10, 12, 17, 2026)},
    {"wed", standard, yes(10, 12, 16, 2026), yes(10, 12, 16, 2026)},
    {"wed", past, yes(10, 12, 16, 2026), yes(10, 12, 16, 2026)},
    {"S", standard, no(0), no(0)},
    {"Fridays", standard, no(0), no(0)},
    {"December", standard, no(0), no(0)},
    {"T", no_words, no(0), no(0)},
    {"30", standard, yes(11, 1, 15, 2027), yes(11, 1, 15, 2027)},
    {"7", standard, yes(11, 12, 23, 2026), yes(11, 12, 23, 2026)},
    {"-7", standard, yes(11, 12, 9, 2026), yes(11, 12, 9, 2026)},
    {"-999", standard, yes(11, 3, 22, 2024), yes(11, 3, 22, 2024)},
    {"999", standard, yes(11, 9, 10, 2029), yes(11, 9, 10, 2029)},
    {"0", standard, yes(11, 12, 16, 2026), yes(11, 12, 16, 2026)},
    {"-", standard, yes(11, 12, 16, 2026), yes(11, 12, 16, 2026)},
    {"+3", standard, no(0), no(0)},
    {"30", no_offset, no(0), no(0)},
    {"7", no_offset, no(0), no(0)},
    {"", standard, no(0), no(0)},
    {" \t\r\n ", standard, no(0), no(0)},
};

TEST(DateTextParser, EveryCaseInBothOrders) {
  // The table's dates hang on this day: "30" is 16 December plus 30 days, 15 January 2027, and
  // "0106" has passed for this year and goes to 2027. "0229" also goes to 2027 and is refused
  // there, not carried on to the next leap year.
  platform::set_fixed_local_date(2026, 12, 16);
  for (const Case& c : cases) {
    for (int european = 0; european <= 1; ++european) {
      const Reading& want = european ? c.day_first : c.month_first;
      char text[64];
      // check_date wants text it could write to, so it gets a copy; the comparison below makes
      // sure it comes back unchanged.
      std::snprintf(text, sizeof text, "%s", c.text);
      // Values no reading gives, so that a field left alone can be told from one that was written.
      // The form must be set even on refusal, while the month must then still be -5.
      std::int16_t m = -5, d = -5, y = -5;
      std::uint16_t found = 77;
      const DayNumber n = check_date(text, c.options.prefer_future, c.options.digit_form,
                                     european, m, d, y, 0, -1, -1, c.options.allow_offset,
                                     c.options.allow_words, found);
      const std::string what = std::string("\"") + c.text + "\" european " +
                               std::to_string(european);
      EXPECT_EQ(found, want.form) << what;
      EXPECT_STREQ(text, c.text) << what;
      if (want.accepted) {
        EXPECT_EQ(n, day_number(want.month, want.day, want.year)) << what;
        EXPECT_EQ(m, want.month) << what;
        EXPECT_EQ(d, want.day) << what;
        EXPECT_EQ(y, want.year) << what;
      } else {
        // 0 stands for no date, since valid days start at 1.
        EXPECT_EQ(n, 0) << what;
        EXPECT_EQ(m, -5) << what;
      }
    }
  }
  platform::set_fixed_clock(std::nullopt);
}

TEST(DateTextParser, FieldsBeforeTheCalendarCheck) {
  platform::set_fixed_local_date(2026, 12, 16);
  std::int16_t m = 0, d = 0, y = 0;
  std::uint16_t found = 0;
  // This step only splits the text and doesn't ask whether the day exists: month 10 with day 0
  // passes here, and check_date refuses it in the table above.
  EXPECT_TRUE(parse_date_text("1000", found, 1, 0, 1, 1, upper_month_names, m, d, y, 1));
  EXPECT_EQ(found, 1);
  EXPECT_EQ(m, 10);
  EXPECT_EQ(d, 0);
  // A long run of digits is held, not wrapped into a plausible year.
  EXPECT_TRUE(parse_date_text("1/1/67506", found, 1, 0, 1, 1, upper_month_names, m, d, y, 1));
  // Wrapped to 16 bits, 67506 would be 67506 - 65536 = 1970, a year that passes for valid.
  EXPECT_EQ(y, 32767);
  platform::set_fixed_clock(std::nullopt);
}

TEST(DateTextParser, LeapDayAndWeekdaysDependOnTheClock) {
  platform::set_fixed_local_date(2027, 12, 16);
  // The next 29 February after December 2027 is in 2028, a leap year, so the text refused in the
  // table is a date here.
  EXPECT_EQ(text_to_day("0229", -1), day_number(2, 29, 2028));
  platform::set_fixed_local_date(2026, 12, 19);  // a Saturday
  // A weekday that is today means today, whether the future or the past is preferred.
  EXPECT_EQ(text_to_day("sat", -1), day_number(12, 19, 2026));
  std::int16_t m = 0, d = 0, y = 0;
  std::uint16_t found = 0;
  // No text at all is refused like an unreadable one.
  EXPECT_EQ(check_date(nullptr, 0, 1, 0, m, d, y, 0, -1, -1, 1, 1, found), 0);
  char sat[] = "sat";
  EXPECT_EQ(check_date(sat, 0, 1, 0, m, d, y, 0, -1, -1, 1, 1, found), day_number(12, 19, 2026));
  platform::set_fixed_local_date(2026, 12, 20);  // a Sunday
  // From a Sunday the two directions part: the coming Saturday is six days ahead, the last one was
  // yesterday.
  EXPECT_EQ(text_to_day("sat", -1), day_number(12, 26, 2026));
  EXPECT_EQ(check_date(sat, 0, 1, 0, m, d, y, 0, -1, -1, 1, 1, found), day_number(12, 19, 2026));
  platform::set_fixed_clock(std::nullopt);
}

TEST(DateTextParser, OffsetsBeforeNineteenSeventyFail) {
  platform::set_fixed_local_date(1970, 1, 5);
  // Today is day 5, so four days back is day 1, the first valid one. Five back would be 0, which
  // is also the answer for a refusal.
  EXPECT_EQ(text_to_day("-4", -1), 1);
  EXPECT_EQ(text_to_day("-5", -1), 0);
  EXPECT_EQ(text_to_day("Y", -1), day_number(1, 4, 1970));
  platform::set_fixed_clock(std::nullopt);
}

// Days move by the calendar: the night after the clocks go forward, a
// 24-hour step back from just after midnight would land two days back.
TEST(DateTextParser, WordsAndOffsetsCrossADaylightSavingChange) {
  // Puts the zone back however the test is left, also by the skip below. The old value is copied
  // because setenv may make getenv's pointer useless; after that the pointer only tells whether TZ
  // was set at all.
  struct ZoneGuard {
    const char* old_tz = std::getenv("TZ");
    const std::string saved = old_tz ? old_tz : "";
    ~ZoneGuard() {
      if (old_tz) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
      tzset();
    }
  } guard;
  setenv("TZ", "America/New_York", 1);
  // Makes the C library read the changed TZ now.
  tzset();
  // Without its zone file the C library quietly keeps UTC, which has no
  // change to cross: say so instead of passing on nothing.
  std::time_t summer = 1782907200;  // 2026-07-01 12:00 UTC
  std::tm local{};
  localtime_r(&summer, &local);
  // New York is four hours behind UTC in summer; any other offset means the zone wasn't loaded.
  if (local.tm_gmtoff != -4 * 3600)
    GTEST_SKIP() << "time zone America/New_York cannot be loaded (install tzdata)";
  // The 8th had only 23 hours, so 24 hours before this midnight is 23:00 on the 7th, while
  // yesterday must be the 8th.
  platform::set_fixed_local_date(2026, 3, 9, 0);  // clocks went forward on the 8th
  EXPECT_EQ(text_to_day("Y", -1), day_number(3, 8, 2026));
  EXPECT_EQ(text_to_day("-1", -1), day_number(3, 8, 2026));
  // A 25-hour day: 24 hours after its midnight is still the same day.
  platform::set_fixed_local_date(2026, 11, 1, 0);
  // 24 hours on from midnight it is 23:00, still the 1st, so adding seconds would give today.
  // Words, offsets and weekday names are each tried.
  EXPECT_EQ(text_to_day("N", -1), day_number(11, 2, 2026));
  EXPECT_EQ(text_to_day("2", -1), day_number(11, 3, 2026));
  EXPECT_EQ(text_to_day("mon", -1), day_number(11, 2, 2026));
  platform::set_fixed_clock(std::nullopt);
}

TEST(Trim, LeftAndRight) {
  // The middle text is for trim_left, the last for trim_right; each leaves the other end and the
  // inner spaces alone. Text of nothing but blanks becomes empty from either side.
  const struct { const char* in; const char* left; const char* right; } trims[] = {
      {"  ab c  ", "ab c  ", "  ab c"},
      {"\t\n x", "x", "\t\n x"},
      {"    ", "", ""},
      {"", "", ""},
      {"abc", "abc", "abc"},
  };
  for (const auto& c : trims) {
    char left[16], right[16];
    // Each function gets its own copy, so that what one does to its text can't change the other's
    // result.
    std::snprintf(left, sizeof left, "%s", c.in);
    std::snprintf(right, sizeof right, "%s", c.in);
    EXPECT_STREQ(trim_left(left, " \t\n"), c.left) << '"' << c.in << '"';
    EXPECT_STREQ(trim_right(right, " \t\n"), c.right) << '"' << c.in << '"';
  }
}

}  // namespace
