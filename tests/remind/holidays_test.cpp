/*
 * Checks the fill that puts 22 yearly holidays into the event list, against dates worked out
 * separately with std::chrono. A test sets today or inserts events first, runs fill_holidays, then
 * reads the records, the event count and the data_changed flag. The fill looks for an entry under
 * its framed name, moves it if its date is over and adds it if there is none. Argument 0 fills
 * silently; argument 1 also draws a screen and waits for a key, which must be queued before the
 * call.
 */
#include "remind/holidays.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "tests/support/remind_fixture.h"

using namespace calendar;
using namespace store;
using namespace remind;

namespace {

using namespace std::chrono;
using Ymd = year_month_day;

// Easter Sunday by the anonymous Gregorian computus, another algorithm than
// the one the calendar uses.
Ymd gregorian_easter(int y) {
  // For 2026: a = 12, b = 20, c = 26, d = 5, e = 0, f = 1, g = 6, h = 12, i = 6, k = 2, l = 2 and
  // m = 0. The sum 12 + 2 + 114 = 128 is 4 * 31 + 4, which gives month 4 and day 5: April 5th.
  int a = y % 19, b = y / 100, c = y % 100, d = b / 4, e = b % 4, f = (b + 8) / 25;
  int g = (b - f + 1) / 3, h = (19 * a + b - d - g + 15) % 30, i = c / 4, k = c % 4;
  int l = (32 + 2 * e + 2 * i - h - k) % 7, m = (a + 11 * h + 22 * l) / 451;
  int month = (h + l - 7 * m + 114) / 31, day = (h + l - 7 * m + 114) % 31 + 1;
  return year{y} / month / day;
}

// Going through sys_days turns "the n-th weekday of a month" into a plain date. An n of 5 can run
// into the next month; the callers here use 1 to 4.
Ymd nth(int y, month m, weekday w, unsigned n) { return Ymd{sys_days{year{y} / m / w[n]}}; }
// The constant is written with its namespace because this function's own name hides it here.
Ymd last(int y, month m, weekday w) { return Ymd{sys_days{year{y} / m / w[std::chrono::last]}}; }
// Election day is the Tuesday after the first Monday, so a Tuesday on the 1st is too early. In
// 2022 the first Tuesday is November 1st and the result is November 8th.
Ymd election(int y) {
  Ymd first = nth(y, November, Tuesday, 1);
  return first.day() == day{1} ? Ymd{sys_days{first} + days{7}} : first;
}

// One holiday as the fill should produce it: the name without its frame, the days of advance
// notice, and a rule giving its date in a year.
struct Expected {
  const char* name;
  int advance;
  std::function<Ymd(int)> date;
};

// The clock changes follow one rule for every year, the first Sunday in April and the last in
// October, whatever the law of that year says. A change to a rule or notice in the fill has to be
// repeated here.
const std::vector<Expected> kHolidays = {
    {"New Year's Day", 1, [](int y) { return year{y} / January / 1; }},
    {"Ground Hog Day", 0, [](int y) { return year{y} / February / 2; }},
    {"Valentine's Day", 10, [](int y) { return year{y} / February / 14; }},
    {"President's Day", 1, [](int y) { return nth(y, February, Monday, 3); }},
    {"First Day of Spring", 1, [](int y) { return year{y} / March / 21; }},
    {"April Fool's Day", 1, [](int y) { return year{y} / April / 1; }},
    {"Begin Daylight Savings Time/Set Clocks Ahead", 2,
     [](int y) { return nth(y, April, Sunday, 1); }},
    {"Income Tax Due", 30, [](int y) { return year{y} / April / 15; }},
    {"Easter Sunday", 10, gregorian_easter},
    {"Mother's Day", 10, [](int y) { return nth(y, May, Sunday, 2); }},
    {"Memorial Day (Observed)", 10, [](int y) { return last(y, May, Monday); }},
    {"Father's Day", 10, [](int y) { return nth(y, June, Sunday, 3); }},
    {"First Day of Summer", 1, [](int y) { return year{y} / June / 21; }},
    {"Independence Day", 1, [](int y) { return year{y} / July / 4; }},
    {"Labor Day (Observed)", 1, [](int y) { return nth(y, September, Monday, 1); }},
    {"First Day of Autumn", 1, [](int y) { return year{y} / September / 23; }},
    {"End Daylight Savings Time/Set Clocks Back", 2,
     [](int y) { return last(y, October, Sunday); }},
    {"Halloween", 1, [](int y) { return year{y} / October / 31; }},
    {"Election Day", 7, election},
    {"Thanksgiving Day", 1, [](int y) { return nth(y, November, Thursday, 4); }},
    {"First Day of Winter", 1, [](int y) { return year{y} / December / 22; }},
    {"Christmas Day", 10, [](int y) { return year{y} / December / 25; }},
};

// The frame is part of the name the fill searches for: three marker bytes and a space on each
// side. An entry whose framed text differs is not taken for the holiday.
std::string framed(const char* name) { return "\x11\x11\x11 " + std::string(name) + " \x10\x10\x10"; }

using HolidayFill = RemindFixture;

// Each holiday's own date as today, and the days either side of it: before
// and on it the fill takes this year's date, after it next year's (none
// past 2069). 2022 has 1 November on a Tuesday, 2025 1 September on a
// Monday, 2049 the second Easter exception.
TEST_F(HolidayFill, EveryHolidayAroundItsDateAgainstChrono) {
  for (int y : {1970, 1995, 2022, 2025, 2026, 2049, 2069}) {
    for (const Expected& h : kHolidays) {
      const DayNumber own = day_of(h.date(y));
      for (int offset : {-1, 0, 1}) {
        // Today is never set to a day number below 1, which the day before an early date could
        // have.
        if (own + offset < 1) continue;
        set_today(date_of(own + offset));
        // Emptying the list and the flag for each case makes a data_changed of 1 the work of this
        // fill alone.
        event_list.clear();
        event_list.data_changed = 0;
        fill_holidays(0);
        SCOPED_TRACE(std::string(h.name) + " " + std::to_string(y) + " offset " +
                     std::to_string(offset));
        EventNode* node = find(framed(h.name));
        if (offset == 1 && y == 2069) {
          EXPECT_EQ(node, nullptr);
          continue;
        }
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(event_list.data_changed, 1);
        const EventRecord& r = node->record;
        EXPECT_STREQ(r.description, framed(h.name).c_str());
        // The day after its date, a holiday belongs to the next year, worked out afresh by its
        // rule: Easter does not simply move by 365 days.
        EXPECT_EQ(r.remind_date, offset == 1 ? day_of(h.date(y + 1)) : own);
        EXPECT_EQ(r.advance_days, h.advance);
        EXPECT_EQ(r.notify_date, r.remind_date - h.advance);
        EXPECT_EQ(r.reference_year, -1);
        EXPECT_EQ(r.handled, 1);
      }
    }
  }
}

TEST_F(HolidayFill, EmptyListGetsAllTwentyTwoInDateOrderAndASecondFillChangesNothing) {
  fill_holidays(0);
  EXPECT_EQ(event_list.event_count, 22);
  DayNumber previous = 0;
  // The list starts with a head node that holds no event, so the walk begins at its successor.
  for (EventNode* node = event_list.list_head->next; node; node = node->next) {
    EXPECT_GE(node->record.remind_date, previous);
    EXPECT_GE(node->record.remind_date, today_day);
    previous = node->record.remind_date;
  }
  const auto before = listing();
  event_list.data_changed = 0;
  fill_holidays(0);
  EXPECT_EQ(event_list.data_changed, 0);
  EXPECT_EQ(listing(), before);
  EXPECT_EQ(event_list.event_count, 22);
}

TEST_F(HolidayFill, MovedEntryKeepsItsAdvanceDaysAndLosesItsYear) {
  // An old entry with 3 days' notice and a year of its own. The fill's usual 10 days must not
  // replace the 3, so the new notify date is December 22nd.
  event_list.insert(event(framed("Christmas Day").c_str(), day_of(2025y / December / 25), 3, 1990));
  event_list.insert(event("Dentist", day_of(2026y / December / 20), 2));
  fill_holidays(0);
  EXPECT_EQ(count_of("Christmas Day"), 1);
  const EventRecord& r = find("Christmas Day")->record;
  EXPECT_EQ(r.remind_date, day_of(2026y / December / 25));
  EXPECT_EQ(r.advance_days, 3);
  EXPECT_EQ(r.notify_date, r.remind_date - 3);
  EXPECT_EQ(r.reference_year, -1);
  // Re-filed: it now stands after the dentist.
  const auto order = listing();
  EXPECT_LT(std::find_if(order.begin(), order.end(), [](auto& s) { return s.starts_with("Dentist"); }),
            std::find_if(order.begin(), order.end(),
                         [](auto& s) { return s.find("Christmas") != std::string::npos; }));
  EXPECT_EQ(event_list.event_count, 23);
}

TEST_F(HolidayFill, RenamedEntryIsNotFoundAndTheHolidayIsAddedBesideIt) {
  event_list.insert(event("\x11\x11\x11 Christmas Day party \x10\x10\x10", day_of(2026y / December / 25), 5));
  fill_holidays(0);
  // Searching for the bare name matches both entries; searching with the frame matches the added
  // one alone.
  EXPECT_EQ(count_of("Christmas Day"), 2);
  EXPECT_EQ(count_of(framed("Christmas Day")), 1);
  EXPECT_EQ(event_list.event_count, 23);
}

TEST_F(HolidayFill, HolidayWhoseNextDateLiesPast2069IsLeftAlone) {
  set_today(2069y / December / 26);
  const DayNumber old = day_of(2068y / December / 25);
  event_list.insert(event(framed("Christmas Day").c_str(), old, 10));
  fill_holidays(0);
  EXPECT_EQ(find("Christmas Day")->record.remind_date, old);
  EXPECT_EQ(find("New Year's Day"), nullptr);
  EXPECT_EQ(event_list.event_count, 1);  // every other holiday of 2069 is over as well
}

// Leaves the bytes of a deep stack frame non-zero, where the fill's own
// frames will stand next.
[[gnu::noinline]] void dirty_stack() {
  // The writes are volatile because nothing reads the array and they could otherwise be left out.
  // Not being inlined gives it a frame of its own, released before the fill runs.
  volatile unsigned char junk[8192];
  for (std::size_t i = 0; i < sizeof junk; ++i) junk[i] = 0xA5;
}

// The list is written to disk as it stands in memory: nothing of the
// program's memory may travel behind a holiday's name.
TEST_F(HolidayFill, NothingButZerosFollowsAHolidaysName) {
  dirty_stack();
  fill_holidays(0);
  ASSERT_EQ(event_list.event_count, 22);
  for (EventNode* node = event_list.list_head->next; node; node = node->next) {
    const char* description = node->record.description;
    const std::size_t length = std::strlen(description);
    // Checks from the end of the name to the end of the fixed-size field, including the
    // terminating zero.
    EXPECT_TRUE(std::all_of(description + length, description + description_size,
                            [](char c) { return c == 0; }))
        << description;
  }
}

TEST_F(HolidayFill, InteractiveScreenListsEachChangeInItsColour) {
  event_list.insert(event(framed("Christmas Day").c_str(), day_of(2025y / December / 25), 10));
  key('x');
  fill_holidays(1);
  EXPECT_EQ(text(16, 2, 51), "VELMOR Re-Occurring Important Event Update Utility.");
  // 22 lines in a window of 21 rows: the first has scrolled away. Christmas
  // was moved (light green), the others added (light cyan).
  EXPECT_EQ(text(6, 24, 38), "Fri  12/25/2026  \x11\x11\x11 Christmas Day \x10\x10\x10");
  EXPECT_EQ(con.attr_at(6, 24), 10);
  EXPECT_EQ(text(6, 23, 16), "Tue  12/22/2026 ");
  EXPECT_EQ(con.attr_at(6, 23), 11);
  EXPECT_EQ(text(28, 25, 27), " Press Any Key To Continue ");
  EXPECT_EQ(con.attr_at(28, 25), 0x20);

  // The first fill has brought the list up to date, so the second shows a single message in light
  // red instead of a list, and still waits for its key.
  key('x');
  fill_holidays(1);
  EXPECT_EQ(text(23, 13, 38), "The VELMOR file is already UP-TO-DATE.");
  EXPECT_EQ(con.attr_at(23, 13), 12);
  EXPECT_TRUE(backend.script_done());
}

}  // namespace
