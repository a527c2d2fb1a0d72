// velmor-cal month: the grid as cal draws it (checked against ncal, BSD
// cal's own program), the days with events marked and the events listed.
#include "calendar/holiday_rules.h"
#include "tests/cal/cal_fixture.h"
#include "tests/support/session_bus.h"

#include <nlohmann/json.hpp>

using namespace calendar;
using namespace store;

namespace {

using Month = CalProgram;

// The output's months: blocks apart by an empty line.
std::vector<std::string> blocks(const std::string& text) {
  // Cuts at each "\n\n" but keeps the first of the two newlines, so "a\n\nb\n" gives "a\n" and
  // "b\n", each ending as a program's own output does. A grid row made only of spaces is no empty
  // line and doesn't split. What follows the last cut is added even when empty, so empty text
  // gives one empty block.
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\n\n", start)) != std::string::npos; start = end + 2)
    out.push_back(text.substr(start, end - start + 1));
  out.push_back(text.substr(start));
  return out;
}

TEST_F(Month, TwentyFourMonthsDrawnAsCalDrawsThemFromSundayOrMonday) {
  // Sets the month that a bare "month" must draw further down: November 2027.
  set_today(2027, 11, 20);
  for (const bool monday : {false, true}) {
    std::vector<std::string> args = {"month", "2027-11", "--months", "24"};
    if (monday) args.push_back("--monday");
    const Run result = run(args);
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> months = blocks(result.out);
    ASSERT_EQ(months.size(), 24u);
    for (int i = 0; i < 24; ++i) {
      // The sum counts months from January 2027 as 0, so November is 10. With i = 0 that gives
      // 11/2027, i = 2 gives 12 % 12 + 1 = 1 in 2028, and i = 23 gives 10/2029. February 2028, a
      // leap month, is among them.
      const int month = (10 + i) % 12 + 1, year = 2027 + (10 + i) / 12;
      int status = -1;
      const std::string expected = test_support::output_of(
          {"ncal", monday ? "-bM" : "-b", std::to_string(month), std::to_string(year)}, &status);
      ASSERT_EQ(status, 0);
      EXPECT_EQ(months[static_cast<std::size_t>(i)], expected) << year << "-" << month << (monday ? " -e" : "");
    }
  }
  // This month unless one is given; -e is --monday.
  EXPECT_EQ(run({"month"}).out, test_support::output_of({"ncal", "-b", "11", "2027"}));
  EXPECT_EQ(run({"month", "-e", "2069-12"}).out, test_support::output_of({"ncal", "-bM", "12", "2069"}));
}

TEST_F(Month, BadMonthsAreRefused) {
  // In order: no such month, a year before 1970, a month of one digit, a stray character after the
  // month, a range that runs past the last year, and no months at all. December 2069 by itself is
  // drawn in the test above, so here the second month is what gets refused.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"2027-13"}, {"1969-12"}, {"2027-1"}, {"2027-01x"},
                                             {"2069-12", "--months", "2"}, {"2027-01", "--months", "0"}}) {
    std::vector<std::string> words = {"month"};
    words.insert(words.end(), args.begin(), args.end());
    const Run result = run(words);
    EXPECT_EQ(result.status, 2) << args[0];
    // Nothing may be drawn before the refusal, not even the valid first month of a range.
    EXPECT_EQ(result.out, "") << args[0];
  }
}

TEST_F(Month, TheDaysWithEventsAreMarkedAndTheMonthsEventsListedUnderIt) {
  // The event is stored with the text holiday_description builds, while the output below shows the
  // plain name and "(holiday)".
  char christmas[description_size];
  holiday_description("Christmas Day", christmas, sizeof christmas);
  write_list({make_event("Dentist", on(2026, 12, 16), 0), make_event(christmas, on(2026, 12, 25), 10),
              make_event("Birthday: Ann", on(2026, 12, 31), 5, 1990),
              make_event("Party", on(2026, 12, 31), 0), make_event("Later", on(2027, 1, 5), 3)});
  const Run plain = run({"month", "2026-12", "--months", "2"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  // Today is the 16th, so the 25th is 9 days off and 5 January is 15 + 5 = 20. "Later" is listed
  // although its notice is only 3 days: the listing goes by month, not by what is due. The star
  // takes one of the two spaces after a day, which keeps the columns in line.
  EXPECT_EQ(plain.out,
            "   December 2026      \n"
            "Su Mo Tu We Th Fr Sa  \n"
            "       1  2  3  4  5  \n"
            " 6  7  8  9 10 11 12  \n"
            "13 14 15 16*17 18 19  \n"
            "20 21 22 23 24 25*26  \n"
            "27 28 29 30 31*       \n"
            "                      \n"
            "2026-12-16 Wed  today            Dentist\n"
            "2026-12-25 Fri  in 9 days        Christmas Day  (holiday)\n"
            "2026-12-31 Thu  in 15 days       Birthday: Ann  (36 Years Old)\n"
            "2026-12-31 Thu  in 15 days       Party\n"
            "\n"
            "    January 2027      \n"
            "Su Mo Tu We Th Fr Sa  \n"
            "                1  2  \n"
            " 3  4  5* 6  7  8  9  \n"
            "10 11 12 13 14 15 16  \n"
            "17 18 19 20 21 22 23  \n"
            "24 25 26 27 28 29 30  \n"
            "31                    \n"
            "\n"  // a month of six weeks: its events still stand apart
            "2027-01-05 Tue  in 20 days       Later\n");

  const Run json = run({"month", "2026-12", "--monday", "--json"});
  ASSERT_EQ(json.status, 0) << json.err;
  const auto months = nlohmann::json::parse(json.out);
  ASSERT_EQ(months.size(), 1u);
  const auto& december = months[0];
  EXPECT_EQ(december["month"], "2026-12");
  EXPECT_EQ(december["week_starts"], "Monday");
  ASSERT_EQ(december["weeks"].size(), 5u);
  // 1 December 2026 is a Tuesday, so a week from Monday opens with one null.
  EXPECT_EQ(december["weeks"][0], nlohmann::json::parse("[null, 1, 2, 3, 4, 5, 6]"));
  EXPECT_EQ(december["weeks"][4], nlohmann::json::parse("[28, 29, 30, 31, null, null, null]"));
  EXPECT_EQ(december["today"], 16);
  // The 31st has two events but stands here once; the events array below holds both.
  EXPECT_EQ(december["event_days"], nlohmann::json::parse("[16, 25, 31]"));
  ASSERT_EQ(december["events"].size(), 4u);
  EXPECT_EQ(december["events"][1]["description"], "Christmas Day");
  EXPECT_EQ(december["events"][1]["date"], "2026-12-25");
  const auto january = nlohmann::json::parse(run({"month", "2027-01", "--json"}).out)[0];
  // Today lies in December, so January has none.
  EXPECT_TRUE(january["today"].is_null());
  EXPECT_EQ(january["events"].size(), 1u);
}

}  // namespace
