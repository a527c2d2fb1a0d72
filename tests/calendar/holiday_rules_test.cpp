#include "calendar/holiday_rules.h"

#include <string>

#include "calendar_fixture.h"

using namespace calendar;

namespace {

std::string framed(const char* name) { return "\x11\x11\x11 " + std::string(name) + " \x10\x10\x10"; }

class HolidayRules : public FixedToday {};

TEST_F(HolidayRules, RuleByName) {
  const DayNumber from = day_number(6, 1, 1995);
  EXPECT_EQ(holiday_rule_by_name("xx Thanksgiving Day yy", 1995, from), day_number(11, 23, 1995));
  EXPECT_EQ(holiday_rule_by_name(framed("Christmas Day").c_str(), 1995, from), 0);
  EXPECT_EQ(holiday_rule_by_name("thanksgiving day", 1995, from), 0);  // case counts
  // From a year already over for the rule, the next one on or after the day.
  EXPECT_EQ(holiday_rule_by_name(framed("Election Day").c_str(), 1990, from), day_number(11, 7, 1995));
  EXPECT_EQ(holiday_rule_by_name(framed("Thanksgiving Day").c_str(), 2069, day_number(12, 1, 2069)), 0);
}

// The export looks every holiday up by its framed name, fixed dates too.
TEST_F(HolidayRules, AnyHolidayByItsFramedName) {
  for (const HolidayRule& rule : holiday_table) {
    EXPECT_EQ(holiday_of(framed(rule.name).c_str()), &rule) << rule.name;
    EXPECT_EQ(holiday_of(rule.name), nullptr) << rule.name;  // not framed: an ordinary event
  }
  EXPECT_EQ(holiday_of("\x11\x11\x11 Birthday \x10\x10\x10"), nullptr);
  EXPECT_EQ(holiday_of(""), nullptr);
}

}  // namespace
