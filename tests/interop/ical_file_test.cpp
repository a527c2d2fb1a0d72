/*
 * Checks the iCalendar writer and reader against each other, and the reader against text shaped as
 * other apps write it. Records go through write_icalendar and back through read_icalendar, or a
 * test builds VEVENT text or loads a sample file and reads that. The status is looked at first;
 * with no fault there, the result holds one reading per VEVENT, either held with a record or
 * skipped with a reason. Expected dates hang on the fixture's today, 16 December 2026, and in the
 * zone tests on TZ, which those tests change for the whole process.
 */
#include "interop/ical_file.h"

#include <cstdlib>
#include <ctime>
#include <set>

#include "calendar/holiday_rules.h"
#include "interop_fixture.h"

using namespace calendar;
using namespace store;

namespace {

using namespace interop;

class Ical : public InteropTest {};

// Builds the list that the round trip and the UID test share. The table's holidays come first, in
// table order, and the hand-made events follow, so an index into the list leans on both orders.
// Descriptions are raw bytes; a literal is broken after an escape such as \xA4 where the next
// character, an "a", would otherwise be read as one more hex digit.
std::vector<EventRecord> every_kind_of_event() {
  std::vector<EventRecord> list;
  const std::int16_t year = 2026;
  for (const HolidayRule& rule : holiday_table) {
    char text[description_size];
    holiday_description(rule.name, text, sizeof text);
    list.push_back(make_event(text, holiday_date(rule, year, today_day), rule.advance_days));
  }
  // A holiday event of a name the table does not know keeps its frame too.
  list.push_back(make_event("\x11\x11\x11 St. Patrick's Day \x10\x10\x10", date_to_day(17, 3, 2027), 20));
  // The last argument is the year the event counts from. The round trip expects it in the file as
  // "Born 1990" for the birthday and "Since 2001" for the anniversary.
  list.push_back(make_event("Birthday: Ann", date_to_day(15, 4, 2027), 0, 1990));
  list.push_back(make_event("Wedding anniversary", date_to_day(2, 6, 2027), 45, 2001));
  // 1 December 2026 is already past on the fixture's 16 December, so this is an event whose date
  // lies behind today.
  list.push_back(make_event("Overdue bill", date_to_day(1, 12, 2026), 3));
  // 82h 81h A4h E1h 86h 9Ch: é ü ñ ß å £
  list.push_back(make_event("Caf\x82 M\x81ller Pe\xA4" "a Stra\xE1" "e \x86 \x9C" "5", date_to_day(3, 3, 2027), 10));
  // Seventy characters and the eight of "SUMMARY:" would come to 78 octets, over the limit of 75,
  // so this line has to be folded on the way out and joined again on the way in.
  list.push_back(make_event(std::string(70, 'x').c_str(), date_to_day(1, 1, 2069), 7));
  // 1970 and 2069 are the outermost years the reader takes: the table of foreign events further
  // down has 1969 skipped as "before 1970" and 2070 as "after 2069".
  list.push_back(make_event("Last day", date_to_day(31, 12, 2069), 1));
  // One day of notice before 1 January 1970 falls in 1969, so the notice day may lie outside the
  // range that binds the event's own date.
  list.push_back(make_event("First day", date_to_day(1, 1, 1970), 1));
  return list;
}

// Checks the written text line by line, then reads it back and compares by index, so the order of
// the events counts as well as their content. Nothing may come back as approximated.
TEST_F(Ical, EveryKindOfEventComesBackExactly) {
  const std::vector<EventRecord> list = every_kind_of_event();
  const std::string text = write_icalendar(list);
  // CRLF lines of at most 75 octets, as RFC 5545 has them.
  for (std::size_t at = 0, end; at < text.size(); at = end + 2) {
    // Without a CRLF ahead this gives npos, and the test stops before end - at is used as a
    // length. The last line must therefore end in CRLF too; the loop's step of two skips that
    // pair.
    end = text.find("\r\n", at);
    ASSERT_NE(end, std::string::npos);
    EXPECT_LE(end - at, 75u) << text.substr(at, end - at);
    // The piece was cut at a CRLF, so an LF found inside it would be one without its CR.
    EXPECT_EQ(text.substr(at, end - at).find('\n'), std::string::npos);
  }
  EXPECT_NE(text.find("PRODID:-//VELMOR//velmor-cal "), std::string::npos);
  EXPECT_NE(text.find("DESCRIPTION:Born 1990\r\n"), std::string::npos);
  EXPECT_NE(text.find("DESCRIPTION:Since 2001\r\n"), std::string::npos);
  const IcalRead read = read_icalendar(text);
  // Comparing the reason with an empty text, instead of testing the status, puts the reason itself
  // into the failure message.
  ASSERT_EQ(read.status.reason(), "");
  ASSERT_EQ(read.events.size(), list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    SCOPED_TRACE(show(list[i]));
    ASSERT_TRUE(read.events[i].held) << read.events[i].skipped;
    EXPECT_TRUE(same_event_and_notice(read.events[i].record, list[i])) << show(read.events[i].record);
    EXPECT_FALSE(read.events[i].approximated);
  }
}

TEST_F(Ical, UidsStayAcrossExportsAndDifferBetweenEvents) {
  std::vector<EventRecord> list = every_kind_of_event();
  list.push_back(list.back());  // the same event twice gets a UID of its own
  const std::vector<std::string> uids = event_uids(list);
  // The set drops repeats, so it has as many entries as the list only if no two UIDs are equal.
  EXPECT_EQ(std::set<std::string>(uids.begin(), uids.end()).size(), list.size());
  // The copy stands right behind its original. The first of the pair keeps the plain UID and the
  // second gets the same one with "-2" added, so the order of the list decides which is which.
  EXPECT_EQ(uids.back(), uids[uids.size() - 2] + "-2");

  // A date moved by a year, or a holiday moved by its rule, keeps its UID.
  EventRecord birthday = make_event("Birthday: Ann", on(2027, 4, 15), 0, 1990);
  // The year moves by one and the notice goes from 0 to 5 days, yet the UID must stay: neither may
  // feed into it. The name must, as the comparison with Bob shows.
  EventRecord next = make_event("Birthday: Ann", on(2028, 4, 15), 5, 1990);
  EXPECT_EQ(event_uid(birthday), event_uid(next));
  // Index 19 counts from the start of the list, which the holiday table fills first, so a change
  // in that table's order changes the event picked here.
  EventRecord thanksgiving = list[19], moved = list[19];
  // 364 days are 52 whole weeks, so the moved date keeps its weekday, as a holiday tied to a
  // weekday does from one year to the next.
  moved.remind_date += 364;
  EXPECT_EQ(event_uid(thanksgiving), event_uid(moved));
  EXPECT_NE(event_uid(birthday), event_uid(make_event("Birthday: Bob", on(2027, 4, 15), 0, 1990)));
}

// With today at 16 December 2026, a yearly event from 15 April 1990 comes next on 15 April 2027
// and keeps 1990 as its reference year. An event without an alarm is expected to get 10 days of
// notice, and -1 stands for no reference year.
TEST_F(Ical, EventsFromOtherCalendarsTakeTheirNextDateNoticeAndYear) {
  struct Case {
    const char* what;
    const char* body;  // the VEVENT's lines
    // Empty for an event that is held, otherwise the exact reason. With a reason given, the fields
    // after it are fillers that the loop does not compare.
    const char* skipped;
    const char* description;
    DayNumber date;
    int advance, reference_year;
  };
  // Alarms become whole days before the event: 90 minutes before 09:30 is 08:00 on the same day,
  // so 0; 60 days are cut to 45; an alarm after the start counts as 0. COUNT=3 from 2000 has its
  // last date in 2002, hence "ended".
  const Case cases[] = {
      {"yearly birthday", "SUMMARY:Ann\nDTSTART;VALUE=DATE:19900415\nRRULE:FREQ=YEARLY\n", "", "Ann",
       on(2027, 4, 15), 10, 1990},
      {"yearly from before 1800 has no reference year",
       "SUMMARY:Old\nDTSTART;VALUE=DATE:17000101\nRRULE:FREQ=YEARLY\n", "", "Old", on(2027, 1, 1),
       10, -1},
      {"yearly due today stays today", "SUMMARY:Now\nDTSTART;VALUE=DATE:20201216\nRRULE:FREQ=YEARLY\n",
       "", "Now", on(2026, 12, 16), 10, 2020},
      {"timed with an alarm 90 minutes before: the same day",
       "SUMMARY:Dentist\nDTSTART;TZID=Europe/Berlin:20270105T093000\n"
       "BEGIN:VALARM\nACTION:DISPLAY\nDESCRIPTION:x\nTRIGGER:-PT90M\nEND:VALARM\n",
       "", "Dentist", on(2027, 1, 5), 0, -1},
      {"alarm 60 days before is capped",
       "SUMMARY:Far\nDTSTART;VALUE=DATE:20270301\n"
       "BEGIN:VALARM\nACTION:DISPLAY\nDESCRIPTION:x\nTRIGGER:-P60D\nEND:VALARM\n",
       "", "Far", on(2027, 3, 1), 45, -1},
      {"alarm after the start", "SUMMARY:Late\nDTSTART;VALUE=DATE:20270301\n"
       "BEGIN:VALARM\nACTION:DISPLAY\nDESCRIPTION:x\nTRIGGER:PT1H\nEND:VALARM\n",
       "", "Late", on(2027, 3, 1), 0, -1},
      {"past single event is kept overdue", "SUMMARY:Gone\nDTSTART;VALUE=DATE:20201216\n", "",
       "Gone", on(2020, 12, 16), 10, -1},
      {"before 1970", "SUMMARY:Moon\nDTSTART;VALUE=DATE:19690720\n", "before 1970", "", 0, 0, 0},
      {"after 2069", "SUMMARY:Far\nDTSTART;VALUE=DATE:20700101\n", "after 2069", "", 0, 0, 0},
      {"weekly", "SUMMARY:Gym\nDTSTART;VALUE=DATE:20270104\nRRULE:FREQ=WEEKLY\n",
       "repeats other than yearly", "", 0, 0, 0},
      {"every other year", "SUMMARY:Gym\nDTSTART;VALUE=DATE:20270104\nRRULE:FREQ=YEARLY;INTERVAL=2\n",
       "repeats other than yearly", "", 0, 0, 0},
      {"yearly that ended", "SUMMARY:Club\nDTSTART;VALUE=DATE:20000104\nRRULE:FREQ=YEARLY;COUNT=3\n",
       "ended", "", 0, 0, 0},
      {"no summary", "DTSTART;VALUE=DATE:20270104\n", "no summary", "", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The frame supplies what the cases leave out, so a body needs only the lines it is about. Its
    // lines end in a bare LF, unlike the writer's CRLF, and must be read all the same.
    const std::string file = std::string("BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//x//y//EN\n"
                                         "BEGIN:VEVENT\nUID:1\nDTSTAMP:20260101T000000Z\n") +
                             c.body + "END:VEVENT\nEND:VCALENDAR\n";
    const IcalRead read = read_icalendar(file);
    ASSERT_EQ(read.status.reason(), "");
    ASSERT_EQ(read.events.size(), 1u);
    const VeventReading& r = read.events[0];
    EXPECT_EQ(r.skipped, c.skipped);
    if (c.skipped[0]) {
      EXPECT_FALSE(r.held);
      continue;
    }
    ASSERT_TRUE(r.held);
    EXPECT_STREQ(r.record.description, c.description);
    EXPECT_EQ(r.record.remind_date, c.date);
    EXPECT_EQ(r.record.advance_days, c.advance);
    // The notice day follows from the capped value, not from the alarm in the file: for the 60-day
    // alarm it is 1 March less 45 days, 15 January 2027.
    EXPECT_EQ(r.record.notify_date, c.date - c.advance);
    EXPECT_EQ(r.record.reference_year, c.reference_year);
  }
}

// A time in UTC is the date it has in the machine's zone: 20:00 UTC on
// 1 March is still 1 March five hours west, and 2 March thirteen hours
// east; an alarm at a UTC time counts its days from that local date too.
TEST_F(Ical, AUtcTimeTakesTheDateOfTheLocalZone) {
  const char* saved = std::getenv("TZ");
  // Copied because the setenv calls below may invalidate the pointer that getenv returned.
  const std::string old_tz = saved ? saved : "";
  struct Case {
    const char* tz;  // POSIX form: the offset west of UTC
    DayNumber date;
    int advance;
  };
  // Five hours west the call is at 15:00 on 1 March and the alarm at 01:00 on 27 February, 2 days
  // apart. Thirteen hours east they are at 09:00 on 2 March and 19:00 on 27 February, 3 days
  // apart.
  for (const Case& c : {Case{"WEST+5", on(2027, 3, 1), 2}, Case{"EAST-13", on(2027, 3, 2), 3}}) {
    SCOPED_TRACE(c.tz);
    setenv("TZ", c.tz, 1);
    // Makes the C library take up the new TZ before the reader converts any time.
    tzset();
    const IcalRead read = read_icalendar(
        "BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//x//y//EN\nBEGIN:VEVENT\nUID:1\n"
        "DTSTAMP:20260101T000000Z\nSUMMARY:Call\nDTSTART:20270301T200000Z\n"
        "BEGIN:VALARM\nACTION:DISPLAY\nDESCRIPTION:x\nTRIGGER;VALUE=DATE-TIME:20270227T060000Z\n"
        "END:VALARM\nEND:VEVENT\nEND:VCALENDAR\n");
    ASSERT_EQ(read.status.reason(), "");
    ASSERT_EQ(read.events.size(), 1u);
    ASSERT_TRUE(read.events[0].held) << read.events[0].skipped;
    EXPECT_EQ(read.events[0].record.remind_date, c.date);
    EXPECT_EQ(read.events[0].record.advance_days, c.advance);
  }
  // An empty TZ is not the same as none, so a variable that was not set before is removed instead
  // of being set to the empty copy.
  if (saved) setenv("TZ", old_tz.c_str(), 1);
  else unsetenv("TZ");
  tzset();
}

// A fault rejects the file as a whole, unlike an event that is merely skipped: the status fails,
// the line is named and no events are handed out, not even good ones read before the fault.
TEST_F(Ical, AFaultyFileNamesItsLineAndGivesNoEvents) {
  const std::string good = write_icalendar({make_event("a", on(2027, 1, 1), 1)});
  struct Case {
    const char* what;
    std::string text;
    int line;
  };
  std::string long_line = good;
  // Goes in ahead of the event, as a line with neither a name nor a colon to make it a property.
  long_line.insert(long_line.find("BEGIN:VEVENT"), std::string(10000, 'A') + "\r\n");
  std::string binary = good;
  // The 8 is the length of "SUMMARY:", so the two bytes become the start of the value.
  binary.insert(binary.find("SUMMARY:") + 8, "\x01\xff");
  std::string bad_date = good;
  // The 19 is the length of "DTSTART;VALUE=DATE:". Eight digits replace eight, so only the date
  // changes: 30 February, well formed but no day.
  bad_date.replace(bad_date.find("DTSTART;VALUE=DATE:") + 19, 8, "20270230");
  const std::string second_event =
      good.substr(0, good.find("END:VCALENDAR")) +
      "BEGIN:VEVENT\r\nUID:x\r\nSUMMARY:b\r\nDTSTART;VALUE=DATE:20270230\r\nEND:VEVENT\r\n"
      "END:VCALENDAR\r\n";
  const auto line_of = [](const std::string& text, const char* what, std::size_t from = 0) {
    const std::size_t at = text.find(what, from);
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
  };
  const Case cases[] = {
      {"truncated", good.substr(0, good.size() / 2), line_of(good, "BEGIN:VEVENT")},
      {"BEGIN without END", good.substr(0, good.find("END:VCALENDAR")), 1},
      {"10,000 characters of no content line", long_line, line_of(long_line, "AAAA")},
      {"binary bytes", binary, line_of(binary, "SUMMARY")},
      {"2027-02-30", bad_date, line_of(bad_date, "DTSTART")},
      {"a bad date in the second event", second_event,
       line_of(second_event, "DTSTART", second_event.find("UID:x"))},
      {"empty", "", 0},
      {"not a calendar", "hello\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const IcalRead read = read_icalendar(c.text);
    EXPECT_FALSE(read.status);
    EXPECT_EQ(read.error_line, c.line) << read.status.reason();
    EXPECT_TRUE(read.events.empty());
  }
}

// What apps write and the library flags without harm: empty properties,
// a byte order mark, a fold between the bytes of one character.
TEST_F(Ical, FilesAsAppsWriteThemAreReadWhole) {
  const IcalRead google = read_icalendar(app_file("google.ics"));
  ASSERT_EQ(google.status.reason(), "") << google.error_line;
  ASSERT_EQ(google.events.size(), 6u);
  EXPECT_TRUE(google.events[0].held) << google.events[0].skipped;
  EXPECT_STREQ(google.events[0].record.description, "Jos\x82's birthday");

  // The head leaves the VEVENT open and already holds its date; the tail closes it. A case adds
  // only the lines it is about in between.
  const std::string head = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\nBEGIN:VEVENT\r\nUID:1\r\n"
                           "DTSTAMP:20260101T000000Z\r\nDTSTART;VALUE=DATE:20270301\r\n";
  const std::string tail = "END:VEVENT\r\nEND:VCALENDAR\r\n";
  struct Case {
    const char* what;
    std::string text;
    const char* description;
  };
  // In the fold case CRLF and a space part C3 from A9, the two bytes of one é. They must be joined
  // before the text is decoded; decoding line by line would find two broken characters.
  const Case cases[] = {
      {"byte order mark", "\xEF\xBB\xBF" + head + "SUMMARY:Caf\xC3\xA9\r\n" + tail, "Caf\x82"},
      {"fold inside a character", head + "SUMMARY:Caf\xC3\r\n \xA9 au lait\r\n" + tail, "Caf\x82 au lait"},
      {"empty private property", head + "SUMMARY:x\r\nX-ALT-DESC;FMTTYPE=text/html:\r\n" + tail, "x"},
      {"unreadable private property", head + "SUMMARY:x\r\nX-APP;VALUE=DATE:soon\r\n" + tail, "x"},
      {"empty alarm trigger", head + "SUMMARY:x\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:\r\n"
                                 "END:VALARM\r\n" + tail, "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const IcalRead read = read_icalendar(c.text);
    ASSERT_EQ(read.status.reason(), "") << read.error_line;
    ASSERT_EQ(read.events.size(), 1u);
    ASSERT_TRUE(read.events[0].held) << read.events[0].skipped;
    EXPECT_STREQ(read.events[0].record.description, c.description);
  }
  // What leaves no day stays a fault of the file: an empty DTSTART, a
  // character cut by the file's end.
  EXPECT_FALSE(read_icalendar(head.substr(0, head.find("DTSTART")) + "DTSTART:\r\nSUMMARY:x\r\n" + tail).status);
  // No space follows this CRLF, so it ends the line instead of folding it, and C3 never gets its
  // second byte.
  EXPECT_EQ(read_icalendar(head + "SUMMARY:Caf\xC3\r\n" + tail).status.reason(), "bytes that are not UTF-8 text");
}

}  // namespace

namespace {

using namespace interop;

class IcalLarge : public InteropTest {};

// A large calendar is parsed in parts: the events come back in file order,
// and a fault in a later part still names its own line.
TEST_F(IcalLarge, ReadsBackInOrderAndNamesTheLineOfAFaultInAnyPart) {
  std::vector<EventRecord> list;
  // Notice runs through 0 to 45 days, and every seventh event has a reference year from 1900 to
  // 1999. Dates repeat after 3000 events, but the number in the text keeps the events apart, so
  // one out of place fails the comparison.
  for (int i = 0; i < 5000; ++i) {
    const std::string text = "Event " + std::to_string(i);
    list.push_back(make_event(text.c_str(), on(2027, 1, 1) + i % 3000, static_cast<std::int16_t>(i % 46),
                              i % 7 == 0 ? static_cast<std::int16_t>(1900 + i % 100) : -1));
  }
  const std::string text = write_icalendar(list);
  const IcalRead read = read_icalendar(text);
  ASSERT_EQ(read.status.reason(), "");
  ASSERT_EQ(read.events.size(), list.size());
  for (std::size_t i = 0; i < list.size(); ++i)
    ASSERT_TRUE(same_event_and_notice(read.events[i].record, list[i])) << i << ": " << show(read.events[i].record);

  std::string bad = text;
  std::size_t at = 0;
  // Starting at 0, the loop makes 4322 finds and stops at the date of the event with index 4321.
  // Searching from at + 1 keeps it from finding the same place again.
  for (int k = 0; k <= 4321; ++k) at = bad.find("DTSTART;VALUE=DATE:", at + 1);
  bad.replace(at + 19, 8, "20270230");
  const IcalRead faulty = read_icalendar(bad);
  EXPECT_EQ(faulty.status.reason(), "not a date: 20270230");
  // The line is counted over the whole text, so a number relative to the part that holds the fault
  // would not match.
  EXPECT_EQ(faulty.error_line,
            1 + static_cast<int>(std::count(bad.begin(), bad.begin() + static_cast<long>(at), '\n')));
  EXPECT_TRUE(faulty.events.empty());
}

// Each part carries the calendar's own lines, wherever they stand: before,
// between or after the events. A fault in one of them is found, and named
// by its line, from any of those places.
TEST_F(IcalLarge, TheCalendarsOwnLinesAroundTheEventsAreReadWithEveryPart) {
  std::vector<EventRecord> list;
  for (int i = 0; i < 2600; ++i)
    list.push_back(make_event(("Event " + std::to_string(i)).c_str(), on(2027, 1, 1) + i, 5));
  const std::string text = write_icalendar(list);
  // The first event that begins in the second half of the text; a line put in front of it stands
  // between two events and inside neither.
  const std::size_t middle = text.find("BEGIN:VEVENT", text.size() / 2);
  const std::size_t end = text.rfind("END:VCALENDAR");
  const std::string good_line = "REFRESH-INTERVAL;VALUE=DURATION:P1D\r\n";
  const std::string bad_line = "REFRESH-INTERVAL;VALUE=DURATION:hello\r\n";
  // The later place is filled first. Inserting at the middle shifts what follows, and would leave
  // the offset in end pointing too early.
  const auto with = [&](const std::string& at_middle, const std::string& at_end) {
    std::string t = text;
    t.insert(end, at_end);
    t.insert(middle, at_middle);
    return t;
  };
  const IcalRead read = read_icalendar(with(good_line, good_line));
  ASSERT_EQ(read.status.reason(), "");
  ASSERT_EQ(read.events.size(), list.size());
  for (std::size_t i = 0; i < list.size(); ++i)
    ASSERT_TRUE(same_event_and_notice(read.events[i].record, list[i])) << i << ": " << show(read.events[i].record);

  for (const bool in_middle : {true, false}) {
    SCOPED_TRACE(in_middle ? "between the events" : "after them");
    // Just one of the two places gets the bad line, so the search below finds the one whose line
    // number must be reported.
    const std::string t = in_middle ? with(bad_line, good_line) : with(good_line, bad_line);
    const std::size_t at = t.find(bad_line);
    const IcalRead faulty = read_icalendar(t);
    EXPECT_NE(faulty.status.reason().find("DURATION"), std::string::npos) << faulty.status.reason();
    EXPECT_EQ(faulty.error_line,
              1 + static_cast<int>(std::count(t.begin(), t.begin() + static_cast<long>(at), '\n')));
    EXPECT_TRUE(faulty.events.empty());
  }
}

}  // namespace

namespace {

using namespace interop;

// The calendars of four apps as their users mean them, read by a user in
// New York: a timed event's day is its day there, whatever zone it is
// written in.
class AppCalendars : public InteropTest {
 protected:
  // The old TZ is copied before it is overwritten, with a flag that tells an empty value from
  // none.
  void SetUp() override {
    InteropTest::SetUp();
    const char* tz = std::getenv("TZ");
    saved_tz_ = tz ? tz : "";
    had_tz_ = tz != nullptr;
    ::setenv("TZ", "America/New_York", 1);
    ::tzset();
  }
  // Runs after a failed assertion in the test body too, so the zone does not leak into later
  // tests.
  void TearDown() override {
    if (had_tz_) ::setenv("TZ", saved_tz_.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
    InteropTest::TearDown();
  }

  // A skipped event needs only the text and false; the other fields are compared for held events
  // alone. The defaults mean no reference year and not past.
  struct Expected {
    const char* text;  // the description, or why it is skipped
    bool held;
    DayNumber date = 0;
    int advance = 0, reference_year = -1;
    bool past = false;
  };
  // Compares readings with expectations in file order, skipped events included, so those need an
  // entry of their own. not_events is the count the reader reports beside its events. The function
  // returns void because the fatal assertions require it.
  static void expect(const IcalRead& read, const std::vector<Expected>& expected, int not_events = 0) {
    ASSERT_EQ(read.status.reason(), "") << "line " << read.error_line;
    EXPECT_EQ(read.not_events, not_events);
    ASSERT_EQ(read.events.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const Expected& x = expected[i];
      const VeventReading& r = read.events[i];
      SCOPED_TRACE(x.text);
      ASSERT_EQ(r.held, x.held) << r.skipped;
      if (!x.held) {
        EXPECT_EQ(r.skipped, x.text);
        continue;
      }
      EXPECT_STREQ(r.record.description, x.text);
      EXPECT_EQ(r.record.remind_date, x.date) << r.record.remind_date - x.date << " days off";
      EXPECT_EQ(r.record.advance_days, x.advance);
      EXPECT_EQ(r.record.notify_date, x.date - x.advance);
      EXPECT_EQ(r.record.reference_year, x.reference_year);
      EXPECT_EQ(r.past, x.past);
    }
  }

 private:
  std::string saved_tz_;
  bool had_tz_ = false;
};

// Haircut is a single event of 2021: it is held with its old date and marked past, not moved
// forward. Ten days is the notice that the earlier table expects without an alarm.
TEST_F(AppCalendars, Google) {
  expect(read_icalendar(app_file("google.ics")),
         {{"Jos\x82's birthday", true, on(2027, 4, 15), 1, 1990},  // 09:00 the day before
          {"Dentist", true, on(2027, 1, 5), 0},                     // 30 minutes before
          {"Night train", true, on(2027, 1, 10), 10},               // 23:30 UTC: 18:30 here
          {"lasts several days", false},
          {"Haircut", true, on(2021, 6, 14), 10, -1, true},
          {"cancelled", false}});
}

// Leo was born on 29 February 1996, so the next date is in 2028 and 2027 is passed over.
// Thanksgiving moves as well, but is held because it matches a holiday of the list; the other
// moving event is skipped.
TEST_F(AppCalendars, Apple) {
  const IcalRead read = read_icalendar(app_file("apple.ics"));
  expect(read, {{"Wedding anniversary", true, on(2027, 3, 2), 1, 1988},  // past the placeholder alarm
                {"Parents' evening", true, on(2027, 1, 14), 0},
                {"Thanksgiving", true, on(2027, 11, 25), 10},            // the list's own rule
                {"yearly on a day that moves, not one fixed day a year", false},
                {"Birthday: Leo", true, on(2028, 2, 29), 10, 1996}});
  // The matched holiday is reported under the list's name, which differs from the file's
  // "Thanksgiving".
  EXPECT_STREQ(read.events[2].holiday, "Thanksgiving Day");
  EXPECT_TRUE(read.events[4].leap_day);
  EXPECT_TRUE(read.events[0].yearly);
  EXPECT_FALSE(read.events[1].yearly);
}

// Midnight in Berlin is 18:00 the day before in New York, which turns 1 February into 31 January.
TEST_F(AppCalendars, Outlook) {
  expect(read_icalendar(app_file("outlook.ics")),
         {{"Budget review", true, on(2027, 1, 31), 0},  // midnight in Berlin: the evening before here
          {"Kick-off meeting", true, on(2019, 3, 12), 10, -1, true},
          {"Birthday: Sam", true, on(2027, 7, 10), 1, 1985},  // 18 hours before: 06:00 the day before
          {"cancelled", false},
          {"lasts several days", false}});
}

// The final 1 is the expected number of entries that are not events; the other app files expect
// none.
TEST_F(AppCalendars, Thunderbird) {
  expect(read_icalendar(app_file("thunderbird.ics")),
         {{"Call with Lee", true, on(2027, 1, 5), 0},  // 23:00 in Los Angeles: 02:00 here
          {"Club dinner", true, on(2028, 1, 20), 10, 2020},  // 2027 is an EXDATE
          {"Mum's birthday dinner", true, on(2027, 3, 13), 0, 2015},  // moved; 09:00 on its day
          {"ended", false}},
         1);
}

// One moment in any of its forms is one day; a yearly rule's COUNT,
// UNTIL, RDATE and months are honoured.
TEST_F(AppCalendars, OneMomentInEveryFormAndTheRulesParts) {
  struct Case {
    const char* what;
    const char* body;
    const char* skipped;
    DayNumber date;
  };
  // 03:00 UTC on 5 January is 22:00 on the 4th in New York, and so are 19:00 in Los Angeles and
  // noon in Tokyo. A floating time has no zone to convert from and stays on the 5th. COUNT=3 from
  // 2025 still reaches March 2027, while COUNT=2 stops in March 2026, before today.
  const Case cases[] = {
      {"UTC", "DTSTART:20270105T030000Z\n", "", on(2027, 1, 4)},
      {"a zone libical knows", "DTSTART;TZID=America/Los_Angeles:20270104T190000\n", "", on(2027, 1, 4)},
      {"a zone libical knows, later", "DTSTART;TZID=Asia/Tokyo:20270105T120000\n", "", on(2027, 1, 4)},
      {"floating", "DTSTART:20270105T030000\n", "", on(2027, 1, 5)},
      {"COUNT=3 from 2025", "DTSTART;VALUE=DATE:20250301\nRRULE:FREQ=YEARLY;COUNT=3\n", "", on(2027, 3, 1)},
      {"COUNT=2 from 2025", "DTSTART;VALUE=DATE:20250301\nRRULE:FREQ=YEARLY;COUNT=2\n", "ended", 0},
      {"UNTIL", "DTSTART;VALUE=DATE:20200301\nRRULE:FREQ=YEARLY;UNTIL=20261231\n", "ended", 0},
      {"RDATE moves a year", "DTSTART;VALUE=DATE:20200101\nRRULE:FREQ=YEARLY\nEXDATE;VALUE=DATE:20270101\n"
       "RDATE;VALUE=DATE:20270102\n", "", on(2027, 1, 2)},
      {"BYMONTH and BYMONTHDAY of its day", "DTSTART;VALUE=DATE:20200301\n"
       "RRULE:FREQ=YEARLY;BYMONTH=3;BYMONTHDAY=1\n", "", on(2027, 3, 1)},
      {"two months", "DTSTART;VALUE=DATE:20200101\nRRULE:FREQ=YEARLY;BYMONTH=1,7\n",
       "yearly on more than one day", 0},
      {"monthly", "DTSTART;VALUE=DATE:20200101\nRRULE:FREQ=MONTHLY\n", "repeats other than yearly", 0},
      {"only RDATEs", "DTSTART;VALUE=DATE:20200101\nRDATE;VALUE=DATE:20270101\n", "repeats other than yearly", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const IcalRead read = read_icalendar(std::string("BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:x\nBEGIN:VEVENT\n"
                                                     "UID:1\nDTSTAMP:20260101T000000Z\nSUMMARY:x\n") +
                                         c.body + "END:VEVENT\nEND:VCALENDAR\n");
    ASSERT_EQ(read.status.reason(), "");
    ASSERT_EQ(read.events.size(), 1u);
    EXPECT_EQ(read.events[0].skipped, c.skipped);
    if (!c.skipped[0]) EXPECT_EQ(read.events[0].record.remind_date, c.date);
  }
}

}  // namespace
