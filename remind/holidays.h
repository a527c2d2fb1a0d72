#pragma once
// The re-occurring holidays: their table, the fill that adds or moves them
// in the event list, and the rule lookup that "next year" uses for them.
#include <cstdint>

#include "calendar/day_number.h"

struct HolidayRule {
  const char* name;
  std::int16_t advance_days;
  // Fixed dates: month and day. Rule dates: kind, n, weekday, month.
  enum Kind : std::int8_t { kFixed, kNth, kLast, kEaster, kElection } kind;
  std::int8_t n;
  std::int8_t weekday;
  std::int8_t month;
  std::int8_t day;
};

constexpr int holiday_count = 22;
extern const HolidayRule holiday_table[holiday_count];

// The holiday's next occurrence on or after today_day, from year on; 0 when
// it lies past 2069.
DayNumber holiday_date(const HolidayRule& rule, std::int16_t year);

// Holiday description: the name framed by three characters 17 and 16.
void holiday_description(const char* name, char* buffer, int size);

// Adds the holiday or moves its entry to n (keeping the entry's own advance
// days); 1 when added or moved, 0 when it already stood on n.
int add_or_update_holiday(DayNumber n, std::int16_t advance, const char* name, int interactive);

// interactive 1: with the update screen that lists each change and waits
// for a key at the end. Holidays whose next date lies past 2069 are left
// alone.
void fill_holidays(int interactive);

// The rule-based holiday named in the description applied from year on, or
// 0 when no rule-based name is found (or its date lies past 2069).
DayNumber holiday_rule_by_name(const char* description, std::int16_t year);
// The rule-based holiday named in the description, or null; fixed-date
// holidays are not looked up.
const HolidayRule* holiday_rule_of(const char* description);
