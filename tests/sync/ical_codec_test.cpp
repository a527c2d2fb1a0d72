// The server's items as the sync reads them back: what the list can hold,
// and the repeats it must leave alone even on events it wrote itself.
#include "sync/ical_codec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "calendar/day_number.h"
#include "calendar/holiday_rules.h"
#include "calendar/settings.h"
#include "tests/support/event_builder.h"

using namespace calendar;
using namespace store;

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
    const DayNumber date = holiday_rule_by_name(text, 2027, today_day);
    ASSERT_NE(date, 0) << name;
    caldav::DecodedItem item = codec.decode(codec.encode(make_event(text, date, 10), "h", false));
    ASSERT_EQ(item.kind, caldav::DecodedItem::kHeld) << name << ": " << item.reason;
    EXPECT_EQ(item.record.remind_date, date) << name;
  }
}

TEST_F(IcalCodecTest, AHolidayEventOfANameTheTableDoesNotKnowComesBackFramed) {
  const EventRecord own = make_event("\x11\x11\x11 St. Patrick's Day \x10\x10\x10", day_number(3, 17, 2027), 20);
  const std::string text = codec.encode(own, "h", false);
  EXPECT_NE(text.find("SUMMARY:St. Patrick's Day\r\n"), std::string::npos);  // other apps see the name
  caldav::DecodedItem item = codec.decode(text);
  ASSERT_EQ(item.kind, caldav::DecodedItem::kHeld) << item.reason;
  EXPECT_STREQ(item.record.description, own.description);
  EXPECT_EQ(item.record.remind_date, own.remind_date);
}

}  // namespace

namespace {

std::string phone_item(const std::string& lines) {
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//phone//EN\r\nBEGIN:VEVENT\r\nUID:p1\r\n"
         "DTSTAMP:20261201T000000Z\r\n" + lines + "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

TEST_F(IcalCodecTest, AChangeOverThePhonesItemKeepsWhatTheListDoesNotHoldOrWritesTheEventWhole) {
  const std::string party = phone_item(
      "DTSTART;VALUE=DATE:20300105\r\nSUMMARY:Party\r\nLOCATION:Boathouse\r\n"
      "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Party\r\nTRIGGER:-P1D\r\nEND:VALARM\r\n");
  caldav::DecodedItem was = codec.decode(party);
  ASSERT_EQ(was.kind, caldav::DecodedItem::kHeld);
  EventRecord moved = was.record;
  moved.remind_date += 2;
  moved.advance_days = 4;
  std::strcpy(moved.description, "Garden party");
  std::string out = codec.encode_over(party, moved, "p1", false);
  EXPECT_NE(out.find("LOCATION:Boathouse"), std::string::npos) << out;
  EXPECT_NE(out.find("DESCRIPTION:Garden party"), std::string::npos) << out;  // the alarm's text
  EXPECT_EQ(out.find(":Party"), std::string::npos) << out;
  EXPECT_NE(out.find("TRIGGER:-P3DT15H"), std::string::npos) << out;  // 09:00 four days before
  EXPECT_EQ(out.find("X-VELMOR-EVENT"), std::string::npos) << out;  // still the phone's
  caldav::DecodedItem now = codec.decode(out);
  EXPECT_EQ(now.record.remind_date, moved.remind_date);
  EXPECT_EQ(now.record.advance_days, 4);

  // A rule by weekday cannot move by a day: the list's event, whole.
  const std::string mothers = phone_item(
      "DTSTART;VALUE=DATE:20000514\r\nRRULE:FREQ=YEARLY;BYMONTH=5;BYDAY=2SU\r\nSUMMARY:Mum\r\nLOCATION:Home\r\n");
  was = codec.decode(mothers);
  ASSERT_EQ(was.kind, caldav::DecodedItem::kHeld);
  moved = was.record;
  moved.remind_date += 1;
  out = codec.encode_over(mothers, moved, "p1", true);
  EXPECT_EQ(out.find("LOCATION"), std::string::npos) << out;
  now = codec.decode(out);
  EXPECT_EQ(now.record.remind_date, moved.remind_date);
  EXPECT_TRUE(now.yearly);
}

// A server's names come in as an import's do: in Latin letters where the
// code page lacks them.
TEST_F(IcalCodecTest, NamesInOtherScriptsComeInLatinLetters) {
  const caldav::DecodedItem item = codec.decode(
      phone_item("DTSTART;VALUE=DATE:20301002\r\nSUMMARY:Birthday: \xE7\x8E\x8B\xE8\x8A\xB3\r\n"));
  ASSERT_EQ(item.kind, caldav::DecodedItem::kHeld) << item.reason;
  EXPECT_STREQ(item.record.description, "Birthday: Wang Fang");
}

// A line break at either end of a phone's summary becomes a blank, which
// the calendar format cannot carry back: it is left out, so the event reads
// the same from its own copy on the server.
TEST_F(IcalCodecTest, ASummaryEndingInALineBreakReadsTheSameFromItsOwnCopy) {
  for (const char* summary : {"Dentist\\n", "Dentist \\n\\n", "Dentist\t", "\\nDentist", "\\d Dentist"}) {
    const caldav::DecodedItem item = codec.decode(phone_item(std::string("DTSTART;VALUE=DATE:20301002\r\nSUMMARY:") +
                                                             summary + "\r\n"));
    ASSERT_EQ(item.kind, caldav::DecodedItem::kHeld) << summary << item.reason;
    EXPECT_STREQ(item.record.description, "Dentist") << summary;
    const caldav::DecodedItem back = codec.decode(codec.encode(item.record, "u1", item.yearly));
    EXPECT_STREQ(back.record.description, item.record.description) << summary;
  }
}

}  // namespace

namespace {

// A phone's item is one day or several by the same rule as an imported
// file's: a timed event of 24 hours or less belongs to its start day.
TEST_F(IcalCodecTest, ATimedEventPastMidnightIsOneDayAsOnImport) {
  struct Case {
    const char* lines;
    bool held;
  } cases[] = {
      {"DTSTART:20300105T233000\r\nDTEND:20300106T003000\r\n", true},
      {"DTSTART:20300105T100000\r\nDTEND:20300106T100000\r\n", true},
      {"DTSTART:20300105T100000\r\nDTEND:20300106T100100\r\n", false},
      {"DTSTART;VALUE=DATE:20300105\r\nDTEND;VALUE=DATE:20300107\r\n", false},
  };
  for (const Case& c : cases) {
    caldav::DecodedItem item = codec.decode(phone_item(std::string(c.lines) + "SUMMARY:Late show\r\n"));
    EXPECT_EQ(item.kind == caldav::DecodedItem::kHeld, c.held) << c.lines << item.reason;
    if (c.held) EXPECT_EQ(item.record.remind_date, day_number(1, 5, 2030)) << c.lines;
    else EXPECT_EQ(item.reason, "lasts several days") << c.lines;
  }
}

}  // namespace
