/*
 * Checks the calendar arithmetic in which a date is a day number: 1 is 1 January 1970, 36525 is 31
 * December 2069, and 0 means no date. Sweeps compare the conversions and next-occurrence rules
 * with std::chrono or an Easter table over those hundred years, while fixed anchors pin the
 * numbers themselves. The clock-dependent tests use a fixture whose today is 16 December 2026 and
 * share globals such as today_day and european_order. Argument order differs: day_number takes the
 * month first, date_to_day the day first.
 */
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "calendar/day_number.h"
#include "calendar_fixture.h"
#include "tests/support/day_oracle.h"

using namespace calendar;

namespace {

using namespace std::chrono;

using test_support::date_of;
using test_support::day_of;

std::int16_t y16(year_month_day ymd) { return static_cast<std::int16_t>(int(ymd.year())); }
std::int16_t m16(year_month_day ymd) { return static_cast<std::int16_t>(unsigned(ymd.month())); }
std::int16_t d16(year_month_day ymd) { return static_cast<std::int16_t>(unsigned(ymd.day())); }

TEST(DayNumberSweep, EveryDayOf1970To2069AgreesWithChrono) {
  // Ties the range to chrono before the loop relies on it: 100 years of 365 days plus the 25 leap
  // days from 1972 to 2068 make 36525.
  ASSERT_EQ(day_of(2069y / December / 31), last_valid_day);
  for (DayNumber n = 1; n <= last_valid_day; ++n) {
    const year_month_day ymd = date_of(n);
    ASSERT_EQ(day_number(m16(ymd), d16(ymd), y16(ymd)), n);
    ASSERT_TRUE(valid_date(m16(ymd), d16(ymd), y16(ymd))) << n;
    ASSERT_EQ(weekday_of(n), weekday{sys_days{date_of(n)}}.c_encoding()) << n;
    CalendarDate date{};
    ASSERT_EQ(split_day(n, date), 1);
    ASSERT_EQ(date.month, m16(ymd)) << n;
    ASSERT_EQ(date.day, d16(ymd)) << n;
    ASSERT_EQ(date.year, y16(ymd)) << n;
    ASSERT_EQ(date.weekday, weekday_of(n)) << n;
    ASSERT_EQ(year_difference(n, 1800), y16(ymd) - 1800) << n;
    ASSERT_EQ(date_to_day(d16(ymd), m16(ymd), y16(ymd)), n);
  }
}

TEST(DayNumberSweep, ValidDateRefusesWhatChronoRefusesAndTheYearsOutside) {
  for (int y = 1968; y <= 2071; ++y) {
    for (int m = -1; m <= 14; ++m) {
      for (int d = -1; d <= 33; ++d) {
        // The range tests come first so that && stops before a negative month or day is cast to
        // unsigned; ok() then settles the month lengths and 29 February.
        const bool expected = y >= 1970 && y <= 2069 && m >= 1 && m <= 12 && d >= 1 &&
                              year_month_day{year{y}, month{unsigned(m)}, day{unsigned(d)}}.ok();
        ASSERT_EQ(valid_date(m, d, y), expected) << m << "/" << d << "/" << y;
        if (!expected) {
          ASSERT_EQ(date_to_day(d, m, y), 0) << m << "/" << d << "/" << y;
        }
      }
    }
  }
}

TEST(DayNumber, Anchors) {
  EXPECT_EQ(day_number(1, 1, 1970), 1);
  // 23 years of 365 days, the 6 leap days from 1972 to 1992 and 6 days of January: 8395 + 6 + 6 =
  // 8407.
  EXPECT_EQ(day_number(1, 6, 1993), 8407);
  EXPECT_EQ(date_to_day(29, 2, 1996), 9556);
  EXPECT_EQ(date_to_day(31, 12, 2030), 22280);
  EXPECT_EQ(date_to_day(31, 12, 2069), 36525);
  EXPECT_EQ(weekday_of(1), 4);
  CalendarDate date{};
  split_day(10958, date);
  EXPECT_EQ((std::vector<int>{date.month, date.day, date.year, date.weekday}),
            (std::vector<int>{1, 1, 2000, 6}));
  split_day(11017, date);
  EXPECT_EQ((std::vector<int>{date.month, date.day, date.year}), (std::vector<int>{2, 29, 2000}));
  split_day(22280, date);
  EXPECT_EQ((std::vector<int>{date.month, date.day, date.year, date.weekday}),
            (std::vector<int>{12, 31, 2030, 2}));
  split_day(36525, date);
  EXPECT_EQ((std::vector<int>{date.month, date.day, date.year, date.weekday}),
            (std::vector<int>{12, 31, 2069, 2}));
}

TEST(DayNumber, FullYearAndTwoDigitYears) {
  // The rows sit on the borders: 69 becomes 2069 but 70 becomes 1970, 100 and 1969 give -1, and
  // 1970 comes back as it is. Even 2070 passes through full_year; date_to_day is what turns it
  // down below.
  const struct { int in, out; } cases[] = {
      {0, 2000}, {5, 2005}, {69, 2069}, {70, 1970}, {99, 1999},
      {100, -1}, {150, -1}, {1969, -1}, {1970, 1970}, {2031, 2031}, {2070, 2070},
  };
  for (const auto& c : cases) EXPECT_EQ(full_year(c.in), c.out) << c.in;
  EXPECT_EQ(date_to_day(1, 1, 69), day_number(1, 1, 2069));
  EXPECT_EQ(date_to_day(1, 1, 70), 1);
  EXPECT_EQ(date_to_day(1, 1, 2031), day_number(1, 1, 2031));
  EXPECT_EQ(date_to_day(1, 1, 2070), 0);
  EXPECT_EQ(date_to_day(1, 1, 1969), 0);
  EXPECT_EQ(date_to_day(1, 1, 150), 0);
  EXPECT_EQ(date_to_day(29, 2, 1995), 0);
  EXPECT_EQ(date_to_day(31, 4, 2001), 0);
}

class CheckDate : public FixedToday {};

TEST_F(CheckDate, InferYearKeepsTodayInThisYearBothWays) {
  // The third argument picks the direction, 1 for the coming date and 0 for the latest one gone
  // by. Seen from 16 December 2026, the 15th ahead falls in 2027 and the 17th behind in 2025;
  // today itself counts both ways.
  EXPECT_EQ(infer_year(12, 16, 1), 2026);
  EXPECT_EQ(infer_year(12, 16, 0), 2026);
  EXPECT_EQ(infer_year(12, 15, 1), 2027);
  EXPECT_EQ(infer_year(12, 17, 0), 2025);
  EXPECT_EQ(infer_year(1, 1, 1), 2027);
  EXPECT_EQ(infer_year(1, 1, 0), 2026);
  EXPECT_EQ(mdy_to_day(12, 15, -1, -1), day_number(12, 15, 2027));
}

TEST_F(CheckDate, WindowAgainstTheClockNotTodayDay) {
  std::int16_t m = 12, d = 16, y = 2026;
  std::uint16_t found = 9;
  // The ninth and tenth arguments bound the window behind and ahead of today: -1 sets no bound, 0
  // allows no day on that side. With no text to read, found goes from 9 to 0.
  EXPECT_EQ(check_date(nullptr, 1, 1, 0, m, d, y, 0, 0, -1, 0, 0, found), today_day);
  EXPECT_EQ(found, 0);
  d = 15;
  EXPECT_EQ(check_date(nullptr, 1, 1, 0, m, d, y, 0, 0, -1, 0, 0, found), 0);
  d = 17;
  EXPECT_EQ(check_date(nullptr, 1, 1, 0, m, d, y, 0, -1, 0, 0, 0, found), 0);
  d = 16;
  EXPECT_EQ(check_date(nullptr, 1, 1, 0, m, d, y, 0, -1, 0, 0, 0, found), today_day);

  // The clock has passed midnight since start-up: yesterday's today_day
  // does not widen the window.
  platform::set_fixed_local_date(2026, 12, 17);
  d = 16;
  EXPECT_EQ(mdy_to_day(m, d, y, 0), 0);
  EXPECT_EQ(text_to_day("12/16/26", 0), 0);
  EXPECT_EQ(text_to_day("12/17/26", 0), today_day + 1);
}

TEST_F(CheckDate, RewritesTheTextBeforeTheWindowAndLeavesInputsOnFailure) {
  char text[21] = "12/25";
  // These starting values are no real input; they show that m, d and y stay untouched when the
  // window refuses 25 December, although the text has already been rewritten in format 8.
  std::int16_t m = 7, d = 8, y = 9;
  std::uint16_t found = 0;
  EXPECT_EQ(check_date(text, 1, 1, 0, m, d, y, 8, -1, 0, 1, 1, found), 0);
  EXPECT_STREQ(text, "DEC 25, 2026");
  EXPECT_EQ(found, 5);
  EXPECT_EQ((std::vector<int>{m, d, y}), (std::vector<int>{7, 8, 9}));

  // Reads the text the previous call wrote, so the order of the two matters. With no bound ahead
  // the date is accepted, and found comes back as 8, the format it was written in.
  EXPECT_EQ(check_date(text, 1, 1, 0, m, d, y, 6, -1, -1, 0, 0, found),
            day_number(12, 25, 2026));
  EXPECT_STREQ(text, "25/12/26");
  EXPECT_EQ(found, 8);
  EXPECT_EQ((std::vector<int>{m, d, y}), (std::vector<int>{12, 25, 2026}));

  char invalid[21] = "2/30/27";
  EXPECT_EQ(check_date(invalid, 1, 1, 0, m, d, y, 8, -1, -1, 0, 0, found), 0);
  EXPECT_STREQ(invalid, "2/30/27");
}

// --- next-occurrence rules -------------------------------------------------

TEST_F(CheckDate, TheWrappersReadTheUsersOrder) {
  EXPECT_EQ(text_to_day("12/25/26", -1), day_number(12, 25, 2026));
  EXPECT_EQ(text_to_day("25/12/26", -1), 0);
  european_order = 1;
  EXPECT_EQ(text_to_day("25/12/26", -1), day_number(12, 25, 2026));
  EXPECT_EQ(text_to_day("12/25/26", -1), 0);
  EXPECT_EQ(date_to_day(25, 12, 2026), day_number(12, 25, 2026));
}

class NextOccurrence : public FixedToday {
 protected:
  // Runs rule(y, from) from the day before, on and after the oracle's date;
  // the program's today_day stays as the fixture set it and counts for nothing.
  template <typename Rule, typename Oracle>
  void sweep(Rule rule, Oracle oracle, const char* what) {
    for (int y = 1970; y <= 2069; ++y) {
      const DayNumber expected = day_of(oracle(y));
      const DayNumber next_year = y == 2069 ? 0 : day_of(oracle(y + 1));
      // from can be 0 here: the first Thursday of January 1970 is day 1, so the day before it is
      // no valid day, yet the rule must still find day 1.
      ASSERT_EQ(rule(y, expected - 1), expected) << what << " " << y << " before";
      ASSERT_EQ(rule(y, expected), expected) << what << " " << y << " on";
      ASSERT_EQ(rule(y, expected + 1), next_year) << what << " " << y << " after";
    }
  }
};

TEST_F(NextOccurrence, NthWeekdayEveryMonthWeekdayAndYear) {
  // n stops at 4 because some months have no fifth occurrence of a weekday, which would leave
  // chrono without a date to compare.
  for (unsigned n = 1; n <= 4; ++n)
    for (unsigned w = 0; w < 7; ++w)
      for (unsigned m = 1; m <= 12; ++m)
        sweep([&](int y, DayNumber from) { return nth_weekday(n, w, m, y, from); },
              [&](int y) {
                return year_month_day{year_month_weekday{year{y}, month{m}, weekday{w}[n]}};
              },
              "nth_weekday");
}

TEST_F(NextOccurrence, LastWeekdayEveryMonthWeekdayAndYear) {
  for (unsigned w = 0; w < 7; ++w)
    for (unsigned m = 1; m <= 12; ++m)
      sweep([&](int y, DayNumber from) { return last_weekday(w, m, y, from); },
            [&](int y) {
              return year_month_day{
                  year_month_weekday_last{year{y}, month{m}, weekday_last{weekday{w}}}};
            },
            "last_weekday");
}

TEST_F(NextOccurrence, EasterAgainstTheTable) {
  const std::string table = VELMOR_SOURCE_DIR "/tests/calendar/easter-1970-2069.txt";
  std::ifstream file(table);
  ASSERT_TRUE(file) << "easter table not found: " << table;
  std::vector<year_month_day> easter;
  for (std::string line; std::getline(file, line);) {
    if (line.empty() || line[0] == '#') continue;
    easter.push_back(year{std::stoi(line.substr(0, 4))} /
                     month{unsigned(std::stoi(line.substr(5, 2)))} /
                     day{unsigned(std::stoi(line.substr(8, 2)))});
  }
  // The oracle below indexes by y - 1970, so the table needs one line a year in rising order. A
  // short table stops here, before the sweep could read past its end.
  ASSERT_EQ(easter.size(), 100u);
  sweep([](int y, DayNumber from) { return easter_sunday(y, from); },
        [&](int y) { return easter[y - 1970]; }, "easter_sunday");
  // 1981 and 2049 are the years in this range where Gauss's Easter formula needs its exceptions,
  // which bring 26 April back to the 19th and 25 April to the 18th.
  EXPECT_EQ(easter_sunday(1981, 1), date_to_day(19, 4, 1981));
  EXPECT_EQ(easter_sunday(2000, 1), date_to_day(23, 4, 2000));
  EXPECT_EQ(easter_sunday(2008, 1), date_to_day(23, 3, 2008));
  EXPECT_EQ(easter_sunday(2049, 1), date_to_day(18, 4, 2049));
}

TEST_F(NextOccurrence, AnEarlierStartingYearStillFindsThisYearsDate) {
  // The starting year is only a lower limit: each rule moves on to its first date on or after
  // from, six years on for Easter 2020.
  const DayNumber from = date_to_day(10, 1, 2026);
  EXPECT_EQ(easter_sunday(2020, from), date_to_day(5, 4, 2026));
  EXPECT_EQ(nth_weekday(4, 4, 11, 1995, from), date_to_day(26, 11, 2026));
  EXPECT_EQ(last_weekday(1, 5, 2001, from), date_to_day(25, 5, 2026));
}

TEST_F(NextOccurrence, PastTheLastYearOrWithNonsenseArgumentsIsNoDate) {
  // By 1 December these first three dates of 2069 are over and 2070 is out of range, so the answer
  // is 0. The last Sunday of December is still to come and is found.
  const DayNumber late = date_to_day(1, 12, 2069);
  EXPECT_EQ(easter_sunday(2069, late), 0);
  EXPECT_EQ(nth_weekday(1, 1, 9, 2069, late), 0);
  EXPECT_EQ(last_weekday(0, 10, 2069, late), 0);
  EXPECT_EQ(last_weekday(0, 12, 2069, late), date_to_day(29, 12, 2069));
  const DayNumber from = date_to_day(16, 12, 2026);
  EXPECT_EQ(nth_weekday(1, 7, 9, 2027, from), 0);
  EXPECT_EQ(nth_weekday(1, 1, 13, 2027, from), 0);
  EXPECT_EQ(nth_weekday(0, 1, 9, 2027, from), 0);
  EXPECT_EQ(last_weekday(1, 5, 2070, from), 0);
  EXPECT_EQ(easter_sunday(1969, from), 0);
}

}  // namespace

namespace {

TEST_F(FixedToday, SetTodayGivesItsDayNumberAndItsTextInTheDateOrder) {
  struct Case {
    TodayDate date;
    std::int16_t european;
    bool in_range;
    DayNumber day;
    const char* text;
  };
  // TodayDate is filled as year, day, month. The last two rows lie one day outside the range:
  // set_today returns false and today_day becomes 0, yet the date and its text are still set.
  const Case cases[] = {
      {{1970, 1, 1}, 0, true, 1, "01/01/70"},       {{2026, 16, 12}, 0, true, 20804, "12/16/26"},
      {{2026, 16, 12}, 1, true, 20804, "16/12/26"}, {{2069, 31, 12}, 1, true, 36525, "31/12/69"},
      {{1969, 31, 12}, 0, false, 0, "12/31/69"},    {{2070, 1, 1}, 0, false, 0, "01/01/70"},
  };
  for (const Case& c : cases) {
    european_order = c.european;
    EXPECT_EQ(calendar::set_today(c.date), c.in_range) << c.text;
    EXPECT_EQ(today_day, c.day) << c.text;
    EXPECT_EQ(today_date.year, c.date.year) << c.text;
    EXPECT_STREQ(today_text, c.text);
  }
  // The order chosen after the date: the text follows it.
  european_order = 0;
  calendar::set_today({2026, 16, 12});
  european_order = 1;
  format_today_text();
  EXPECT_STREQ(today_text, "16/12/26");
}

}  // namespace
