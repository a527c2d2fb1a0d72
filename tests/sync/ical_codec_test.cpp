// The server's items as the sync reads them back: what the list can hold,
// and the repeats it must leave alone even on events it wrote itself.
#include "sync/ical_codec.h"

#include <gtest/gtest.h>

#include <string>

#include "calendar/day_number.h"
#include "calendar/holiday_rules.h"
#include "calendar/settings.h"
#include "tests/support/event_builder.h"

namespace {

class IcalCodecTest : public ::testing::Test {
 protected:
  void SetUp() override { set_today({2026, 16, 12}); }

  // The list's own item with one more line in its VEVENT.
  std::string own_with(const EventRecord& e, const std::string& line) {
    std::string text = codec.encode(e, "velmor-1", false);
    if (!line.empty()) text.insert(text.find("END:VEVENT"), line + "\r\n");
    return text;
  }

  caldav::IcalCodec codec;
};

TEST_F(IcalCodecTest, TheListsOwnEventMadeToRepeatOtherwiseIsLeftAlone) {
  const EventRecord alpha = make_event("Alpha", day_number(1, 10, 2030), 3);
  struct Case {
    const char* line;
    bool held;
  } cases[] = {
      {"", true},
      {"RRULE:FREQ=YEARLY", true},
      {"RRULE:FREQ=WEEKLY", false},
      {"RRULE:FREQ=YEARLY;INTERVAL=2", false},
      {"RDATE;VALUE=DATE:20300210", false},
  };
  for (const Case& c : cases) {
    caldav::DecodedItem item = codec.decode(own_with(alpha, c.line));
    EXPECT_EQ(item.kind == caldav::DecodedItem::kHeld, c.held) << c.line;
    if (c.held) EXPECT_EQ(item.record.remind_date, alpha.remind_date) << c.line;
    else EXPECT_EQ(item.reason, "repeats other than yearly") << c.line;
  }
}

TEST_F(IcalCodecTest, HolidaysOfTheFillKeepTheirOwnRules) {
  // Easter goes out as one date per year; a weekday rule as a yearly rule.
  for (const char* name : {"Easter Sunday", "Mother's Day"}) {
    char text[description_size];
    holiday_description(name, text, sizeof text);
    const DayNumber date = holiday_rule_by_name(text, 2027);
    ASSERT_NE(date, 0) << name;
    caldav::DecodedItem item = codec.decode(codec.encode(make_event(text, date, 10), "h", false));
    ASSERT_EQ(item.kind, caldav::DecodedItem::kHeld) << name << ": " << item.reason;
    EXPECT_EQ(item.record.remind_date, date) << name;
  }
}

}  // namespace
