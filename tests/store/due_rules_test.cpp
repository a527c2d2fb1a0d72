/*
 * Checks the date arithmetic and wording of reminders with event records built in memory around a
 * fixed today. An event carries a remind date and an advance notice in days, and the notify date
 * is the first minus the second; dueness, screen texts and colours, and edits to the notice are
 * all tested against that relation. Texts and moves to a later week, month or year run from
 * tables, one row per case. The moves take today as an argument, so their rows choose their own
 * dates instead of using the fixture's.
 */
#include "store/due_rules.h"

#include "tests/support/remind_fixture.h"

using namespace calendar;
using namespace store;

namespace {

using namespace std::chrono;

struct DueRules : RemindFixture {
  void SetUp() override {
    RemindFixture::SetUp();
    // The year matters as well as the day: the expected ages in the text table are counted from
    // 1993, so a moving clock would break them.
    set_today(1993y / May / 12);
  }
};

TEST_F(DueRules, DueFromTheNotifyDateOn) {
  // Notice of 3 days on an event 3 days off puts the notify date on today, which already counts as
  // due; one day further off does not.
  EXPECT_TRUE(is_due(event("x", today_day + 3, 3)));
  EXPECT_FALSE(is_due(event("x", today_day + 4, 3)));
  EXPECT_TRUE(is_due(event("x", today_day, 0)));
  EXPECT_FALSE(is_due(event("x", today_day + 1, 0)));
  EXPECT_TRUE(is_due(event("x", today_day - 400, 0)));  // overdue stays due
  // Asked about another day, that day counts, not the program's today.
  EXPECT_TRUE(is_due(event("x", today_day + 40, 3), today_day + 37));
  EXPECT_FALSE(is_due(event("x", today_day + 40, 3), today_day + 36));
  EXPECT_FALSE(is_due(event("x", today_day, 0), today_day - 1));
}

struct TextCase {
  const char* description;
  // A reference_year of -1 means no year is known, and the age text is then empty. Otherwise the
  // age is the event's year minus this one: 1993 - 1950 gives 43, and an event 365 days on falls
  // in 1994, so 1992 gives 2. Zero or negative results give no text.
  std::int16_t advance, reference_year;
  int d;  // remind_date - today
  const char* search;
  int search_color;
  const char* browse;
  // Unlike the search colour, this depends on the notice: a coming event is 11 before its notify
  // date and 14 once due, as with 2 days left and 5 days' notice. From 365 days on it is -1.
  int browse_color;
  const char* age;
};

// Event dates around 12 May 1993.
const TextCase kTextCases[] = {
    {"Dentist", 0, -1, 0, "Today!", 10, "Today!", 10, ""},
    {"Dentist", 0, -1, -1, "1 Day OVERDUE!", 142, "1 Day OVERDUE!", 143, ""},
    {"Dentist", 0, -1, -10, "10 Days OVERDUE!", 142, "10 Days OVERDUE!", 143, ""},
    {"Dentist", 0, -1, 1, "1 Day Advance Notice.", 3, "1 Day Away.", 11, ""},
    {"Dentist", 5, -1, 2, "2 Days Advance Notice.", 3, "2 Days Away.", 14, ""},
    {"Dentist", 0, -1, 364, "364 Days Advance Notice.", 3, "364 Days Away.", 11, ""},
    {"Dentist", 0, -1, 365, "365 Days Advance Notice.", 3, "Over 1 year to go.", -1, ""},
    {"Mom's Birthday", 0, 1950, 0, "Today!", 10, "Today!", 10, "43 Years Old."},
    {"Wedding Anniversary", 0, 1968, 0, "Today!", 10, "Today!", 10, "25th Anniversary"},
    {"Moved to Town", 0, 1992, 0, "Today!", 10, "Today!", 10, "1 Year Ago."},
    {"Moved to Town", 0, 1993, 0, "Today!", 10, "Today!", 10, ""},
    {"Moved to Town", 0, 1994, 0, "Today!", 10, "Today!", 10, ""},
    {"Moved to Town", 0, 1992, 365, "365 Days Advance Notice.", 3, "Over 1 year to go.", -1,
     "2 Years Ago."},
    {"BIRTHDAY and anniversary", 0, 1992, 0, "Today!", 10, "Today!", 10, "1 Year Old."},
    {"anniversary", 0, 1992, 0, "Today!", 10, "Today!", 10, "1st Anniversary"},
    {"Anniver.", 0, 1991, 0, "Today!", 10, "Today!", 10, "2nd Anniversary"},
    {"club anniver", 0, 1990, 0, "Today!", 10, "Today!", 10, "3rd Anniversary"},
    {"club ANNIVERSARY", 0, 1982, 0, "Today!", 10, "Today!", 10, "11th Anniversary"},
};

TEST_F(DueRules, DistanceAndAgeTexts) {
  for (const TextCase& c : kTextCases) {
    SCOPED_TRACE(std::string(c.description) + " d=" + std::to_string(c.d));
    EventRecord e = event(c.description, today_day + c.d, c.advance, c.reference_year);
    char text[40];
    EXPECT_EQ(distance_text(e, DistanceScreen::search, text, sizeof text, true), c.search_color);
    EXPECT_STREQ(text, c.search);
    EXPECT_EQ(distance_text(e, DistanceScreen::browse, text, sizeof text, true), c.browse_color);
    EXPECT_STREQ(text, c.browse);
    // The buffer still holds the browse text here, so rows without an age also prove that age_text
    // empties it when returning false.
    EXPECT_EQ(age_text(e, text, sizeof text), c.age[0] != '\0');
    EXPECT_STREQ(text, c.age);
  }
}

// The same kind of event that gives 14 in the table, 2 days off and already due, gives 11 when the
// last argument is false.
TEST_F(DueRules, BrowseMarksADueEventOnlyInColour) {
  char text[40];
  EXPECT_EQ(distance_text(event("x", today_day + 2, 5), DistanceScreen::browse, text, sizeof text,
                          false),
            11);
}

// A failing move prints this as a number, so the order gives 0 for week, 1 for month and 2 for
// year.
enum class Move { week, month, year };

struct MoveCase {
  year_month_day today, remind;
  const char* description;
  Move move;
  year_month_day expected;  // 1969-12-31 stands for 0: refused
};

// day_of turns this into the 0 returned for a refusal, so refused rows share the ordinary equality
// check. They are the moves that would land after 2069, such as 28 December 2069 plus a week.
constexpr year_month_day kRefused = 1969y / December / 31;

// Weeks step by 7 until strictly after today: from 28 April, 5 May is past and 12 May is today, so
// the answer is 19 May. Months and years may stop on today. A month move clamps to the month's end
// and keeps the clamped day, so 31 January 1996 passes 29 February and reaches 29 March. A yearly
// 29 February waits for the next leap year. The space after \x11 ends the escape; without it the C
// of Christmas would be read as a hex digit.
const MoveCase kMoves[] = {
    {1993y / May / 12, 1993y / May / 12, "x", Move::week, 1993y / May / 19},
    {1993y / May / 12, 1993y / May / 2, "x", Move::week, 1993y / May / 16},  // 10 days overdue
    {1993y / May / 12, 1993y / April / 28, "x", Move::week, 1993y / May / 19},
    {2069y / December / 28, 2069y / December / 28, "x", Move::week, kRefused},
    {1996y / February / 1, 1996y / January / 31, "x", Move::month, 1996y / February / 29},
    {1996y / March / 1, 1996y / January / 31, "x", Move::month, 1996y / March / 29},
    {1993y / May / 12, 1993y / May / 12, "x", Move::month, 1993y / June / 12},
    {1993y / January / 31, 1993y / January / 31, "x", Move::month, 1993y / February / 28},
    {1993y / December / 31, 1993y / December / 31, "x", Move::month, 1994y / January / 31},
    {2069y / December / 15, 2069y / December / 15, "x", Move::month, kRefused},
    // An overdue event whose next date is today lands on today.
    {1993y / May / 12, 1993y / April / 12, "x", Move::month, 1993y / May / 12},
    {1993y / February / 28, 1993y / January / 31, "x", Move::month, 1993y / February / 28},
    {1993y / May / 12, 1993y / May / 12, "x", Move::year, 1994y / May / 12},
    {1993y / May / 12, 1992y / May / 12, "x", Move::year, 1993y / May / 12},
    {1996y / February / 29, 1992y / February / 29, "x", Move::year, 1996y / February / 29},
    {1996y / March / 1, 1996y / February / 29, "x", Move::year, 2000y / February / 29},
    {1993y / May / 12, 1990y / June / 1, "x", Move::year, 1993y / June / 1},
    {1995y / November / 23, 1995y / November / 23, "\x11\x11\x11 Thanksgiving Day \x10\x10\x10",
     Move::year, 1996y / November / 28},
    {1995y / December / 25, 1995y / December / 25, "\x11\x11\x11 Christmas Day \x10\x10\x10",
     Move::year, 1996y / December / 25},
    // Only a description beginning with the marker is looked up.
    {1995y / November / 23, 1995y / November / 23, "Thanksgiving Day dinner", Move::year,
     1996y / November / 23},
    {2069y / March / 1, 2069y / March / 1, "x", Move::year, kRefused},
    {2069y / November / 28, 2069y / November / 28, "\x11\x11\x11 Thanksgiving Day \x10\x10\x10",
     Move::year, kRefused},
};

TEST_F(DueRules, Moves) {
  for (const MoveCase& c : kMoves) {
    const DayNumber today = day_of(c.today), r = day_of(c.remind);
    // Only the yearly move takes the description, because a marked holiday can change its date
    // from year to year: Thanksgiving goes from 23 to 28 November.
    DayNumber got = c.move == Move::week    ? next_week(r, today)
                    : c.move == Move::month ? next_month(r, today)
                                            : next_year(r, c.description, today);
    EXPECT_EQ(got, day_of(c.expected))
        << c.description << " from " << static_cast<int>(c.remind.year()) << "-"
        << static_cast<unsigned>(c.remind.month()) << "-" << static_cast<unsigned>(c.remind.day())
        << " move " << static_cast<int>(c.move);
  }
}

TEST_F(DueRules, SetRemindDateAndLowerAdvance) {
  EventRecord e = event("x", today_day + 5, 10);
  // Neither a longer nor an equal notice counts as lowering, so both calls return false and the
  // notify date stays at 5 - 10 = -5 days from today.
  EXPECT_FALSE(lower_advance(e, 12, today_day));
  EXPECT_FALSE(lower_advance(e, 10, today_day));
  EXPECT_EQ(e.notify_date, today_day - 5);
  EXPECT_TRUE(lower_advance(e, 3, today_day));
  EXPECT_EQ(e.advance_days, 3);
  EXPECT_EQ(e.notify_date, today_day + 2);

  EventRecord due_today = event("x", today_day, 10);
  EXPECT_FALSE(lower_advance(due_today, 3, today_day));
  EventRecord overdue = event("x", today_day - 1, 10);
  EXPECT_FALSE(lower_advance(overdue, 3, today_day));
  EXPECT_EQ(overdue.advance_days, 10);
  // The day given decides: on the event's own date nothing is lowered.
  EventRecord later = event("x", today_day + 5, 10);
  EXPECT_FALSE(lower_advance(later, 3, today_day + 5));
  EXPECT_EQ(later.advance_days, 10);

  // The notice of 3 days set above survives the new date, so the notify date follows it to 30 - 3
  // = 27 days ahead.
  set_remind_date(e, today_day + 30);
  EXPECT_EQ(e.remind_date, today_day + 30);
  EXPECT_EQ(e.notify_date, today_day + 27);
  // A new notice moves the notice's first day, never the date.
  set_advance_days(e, 45);
  EXPECT_EQ(e.remind_date, today_day + 30);
  EXPECT_EQ(e.notify_date, today_day - 15);
  set_advance_days(e, 0);
  EXPECT_EQ(e.notify_date, e.remind_date);
}

}  // namespace
