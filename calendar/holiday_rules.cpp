/*
 * Works out when the table's holidays fall and recognises them in event descriptions. holiday_date
 * picks the calculation by the rule's kind: fixed dates and election day step through the years
 * here, the others use the day-number routines. In the other direction, a description is matched
 * by name to a table entry, whose rule can then be applied. holiday_description builds the framed
 * text that is_holiday, without_holiday_frame and holiday_of look for, so the frame must stay the
 * same in all of them.
 */
#include "calendar/holiday_rules.h"

#include <cstdio>
#include <cstring>

namespace calendar {

namespace {

using R = HolidayRule;

// Rules that the next-occurrence routines do not cover move on by year
// here, the same way: the first date on or after from, from year on.
template <typename Rule>
DayNumber first_from(std::int16_t year, DayNumber from, Rule rule) {
  for (std::int32_t y = year; y <= last_valid_year; ++y) {
    DayNumber n = rule(static_cast<std::int16_t>(y));
    // A year in which the rule gives 0 is passed over, where next_occurrence would stop.
    if (n != 0 && n >= from) return n;
  }
  return 0;
}

}  // namespace

// The names serve as keys: a changed name must also change in kRuleNames, and descriptions holding
// the old one no longer match.
const HolidayRule holiday_table[holiday_count] = {
    {"New Year's Day", 1, R::kFixed, 0, 0, 1, 1},
    {"Ground Hog Day", 0, R::kFixed, 0, 0, 2, 2},
    {"Valentine's Day", 10, R::kFixed, 0, 0, 2, 14},
    {"President's Day", 1, R::kNth, 3, 1, 2, 0},
    {"First Day of Spring", 1, R::kFixed, 0, 0, 3, 21},
    {"April Fool's Day", 1, R::kFixed, 0, 0, 4, 1},
    {"Begin Daylight Savings Time/Set Clocks Ahead", 2, R::kNth, 1, 0, 4, 0},
    {"Income Tax Due", 30, R::kFixed, 0, 0, 4, 15},
    {"Easter Sunday", 10, R::kEaster, 0, 0, 0, 0},
    {"Mother's Day", 10, R::kNth, 2, 0, 5, 0},
    {"Memorial Day (Observed)", 10, R::kLast, 0, 1, 5, 0},
    {"Father's Day", 10, R::kNth, 3, 0, 6, 0},
    {"First Day of Summer", 1, R::kFixed, 0, 0, 6, 21},
    {"Independence Day", 1, R::kFixed, 0, 0, 7, 4},
    {"Labor Day (Observed)", 1, R::kNth, 1, 1, 9, 0},
    {"First Day of Autumn", 1, R::kFixed, 0, 0, 9, 23},
    {"End Daylight Savings Time/Set Clocks Back", 2, R::kLast, 0, 0, 10, 0},
    {"Halloween", 1, R::kFixed, 0, 0, 10, 31},
    {"Election Day", 7, R::kElection, 0, 2, 11, 0},
    {"Thanksgiving Day", 1, R::kNth, 4, 4, 11, 0},
    {"First Day of Winter", 1, R::kFixed, 0, 0, 12, 22},
    {"Christmas Day", 10, R::kFixed, 0, 0, 12, 25},
};

DayNumber holiday_date(const HolidayRule& rule, std::int16_t year, DayNumber from) {
  switch (rule.kind) {
    case R::kFixed:
      // Compared with the day given, not the clock, so that a run past
      // midnight keeps to the day it started on.
      return first_from(year, from, [&](std::int16_t y) { return date_to_day(rule.day, rule.month, y); });
    case R::kNth:
      return nth_weekday(rule.n, rule.weekday, rule.month, year, from);
    case R::kLast:
      return last_weekday(rule.weekday, rule.month, year, from);
    case R::kEaster:
      return easter_sunday(year, from);
    case R::kElection:
      // The first Tuesday after 1 November: 2 to 8 November.
      return first_from(year, from, [&](std::int16_t y) {
        DayNumber second = date_to_day(2, rule.month, y);
        // Without this test the weekday step would turn the 0 for "no date" into a small day
        // number.
        if (second == 0) return DayNumber{0};
        // In 1994 the 2nd is a Wednesday: (2 - 3 + 7) % 7 = 6, so 8 November.
        return second + (rule.weekday - weekday_of(second) + 7) % 7;
      });
  }
  return 0;
}

void holiday_description(const char* name, char* buffer, int size) {
  // The frame and terminator take 9 bytes besides the name; a longer text is cut to fit, so size
  // must be above 0.
  std::snprintf(buffer, static_cast<std::size_t>(size), "%c%c%c %s %c%c%c", 17, 17, 17, name, 16,
                16, 16);
}

bool is_holiday(const char* description) { return description[0] == 17; }

// The name may stand anywhere, framed or not, but its case must match. The result points into
// holiday_table and is not to be freed.
const HolidayRule* holiday_rule_of(const char* description) {
  // The order in which the names are tried decides which one a description
  // holding several names belongs to.
  static const char* const kRuleNames[] = {
      "President's Day",  "Begin Daylight Savings Time/Set Clocks Ahead",
      "Easter Sunday",    "Mother's Day",
      "Father's Day",     "Labor Day (Observed)",
      "Election Day",     "Thanksgiving Day",
      "Memorial Day (Observed)", "End Daylight Savings Time/Set Clocks Back"};
  for (const char* name : kRuleNames) {
    if (!std::strstr(description, name)) continue;
    for (const HolidayRule& rule : holiday_table)
      if (std::strcmp(rule.name, name) == 0) return &rule;
  }
  return nullptr;
}

DayNumber holiday_rule_by_name(const char* description, std::int16_t year, DayNumber from) {
  const HolidayRule* rule = holiday_rule_of(description);
  return rule ? holiday_date(*rule, year, from) : 0;
}

std::string_view without_holiday_frame(std::string_view text) {
  // The size test matters at 7 characters, where both frame halves can share one blank: taking 4
  // from each end would then remove more than there is. The result still refers to the caller's
  // characters.
  if (text.starts_with("\x11\x11\x11 ") && text.ends_with(" \x10\x10\x10") && text.size() >= 8) {
    text.remove_prefix(4);
    text.remove_suffix(4);
  }
  return text;
}

const HolidayRule* holiday_of(const char* description) {
  if (!is_holiday(description)) return nullptr;
  // Rule-based names are tried first and need no complete frame; fixed dates are found only by the
  // loop below.
  if (const HolidayRule* rule = holiday_rule_of(description)) return rule;
  char framed[80];
  for (const HolidayRule& rule : holiday_table) {
    holiday_description(rule.name, framed, sizeof framed);
    // The frame is part of the search, so a longer name that merely contains a table name does not
    // match.
    if (std::strstr(description, framed)) return &rule;
  }
  return nullptr;
}

}  // namespace calendar
