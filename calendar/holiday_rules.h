#pragma once
// The re-occurring holidays: their table and the dates their rules give for
// a year. No list and no screen here: the fill and the interchange formats
// both build on these.
#include <cstdint>
#include <string_view>

#include "calendar/day_number.h"

namespace calendar {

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

// The holiday's next occurrence on or after the day `from`, from year on; 0
// when it lies past 2069.
DayNumber holiday_date(const HolidayRule& rule, std::int16_t year, DayNumber from);

// Holiday description: the name framed by three characters 17 and 16.
void holiday_description(const char* name, char* buffer, int size);
// The one test of a holiday event, for every layer: a description that
// begins with character 17, whether or not its name is one of the table's.
bool is_holiday(const char* description);
// The description without that frame, as other programs show a holiday;
// any other text as it is.
std::string_view without_holiday_frame(std::string_view description);

// The rule-based holiday named in the description applied from year on (on
// or after from), or 0 when no rule-based name is found (or its date lies
// past 2069).
DayNumber holiday_rule_by_name(const char* description, std::int16_t year, DayNumber from);
// The rule-based holiday named in the description, or null; fixed-date
// holidays are not looked up.
const HolidayRule* holiday_rule_of(const char* description);
// Any holiday of the table, fixed or rule-based, whose framed name the
// description holds; null for an ordinary event and for a holiday event of
// a name the table does not know. For the holiday's rule, not as the test.
const HolidayRule* holiday_of(const char* description);

}  // namespace calendar
