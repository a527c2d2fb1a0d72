/*
 * Checks what the vCard reader makes of address book exports. Card text, built in place or loaded
 * from a sample file, goes through read_vcards, and the birthdays and anniversaries it yields are
 * compared in file order. A broken file must fail as a whole with a line number, while a date or
 * card that merely cannot be used becomes a skipped entry with its reason. Dates are the next ones
 * from the fixture's today, 16 December 2026.
 */
#include "interop/vcard_file.h"

#include "interop_fixture.h"

using namespace calendar;
using namespace store;

namespace {

using namespace interop;

class Vcard : public InteropTest {};

// Holds a bare pointer to the description, so text that is not a literal must outlive the
// expectation.
struct Expected {
  const char* description;
  DayNumber date;
  int reference_year;
};

// Takes readings that are all held; a test that expects skipped ones has to remove them first.
void expect_events(const FileReading& read, const std::vector<Expected>& expected) {
  ASSERT_EQ(read.status.reason(), "") << "line " << read.error_line;
  ASSERT_EQ(read.events.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].description);
    ASSERT_TRUE(read.events[i].held) << read.events[i].skipped;
    const EventRecord& e = read.events[i].record;
    EXPECT_STREQ(e.description, expected[i].description);
    EXPECT_EQ(e.remind_date, expected[i].date);
    EXPECT_EQ(e.reference_year, expected[i].reference_year);
    // These readings share a fixed notice of 10 days, so it is checked here instead of being
    // listed per event.
    EXPECT_EQ(e.advance_days, 10);
    EXPECT_EQ(e.notify_date, e.remind_date - 10);
  }
}

TEST_F(Vcard, CardsAsExportersWriteThemGiveBirthdaysAndAnniversaries) {
  // Folded lines, TYPE= parameters, a group prefix, escapes, quoted-printable
  // Latin-1 in an old card, a year-less 4.0 date, a card without dates.
  const std::string file =
      "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann\\, M\xC3\xBCller-Lehmann von der Ob\r\n erf\xC3\xA4hre\r\n"
      "N:M\xC3\xBCller;Ann;;;\r\nTEL;TYPE=CELL,VOICE:+49 30 1234\r\n"
      "item1.BDAY;TYPE=x;VALUE=date:1990-04-15\r\nitem1.X-ABLabel:born\r\nEND:VCARD\r\n"
      "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:M=FCller;J=\r\n"
      "=F6rg\r\nBDAY:19920229\r\nX-ANNIVERSARY:2001-06-02\r\nEND:VCARD\r\n"
      "BEGIN:VCARD\nVERSION:4.0\nFN:Bo\nBDAY:--0415\nANNIVERSARY:20300101\nEND:VCARD\n"
      "BEGIN:VCARD\nVERSION:4.0\nFN:Cy\nBDAY:19800101T000000Z\nEND:VCARD\n"
      "BEGIN:VCARD\nVERSION:4.0\nFN:Eve\nBDAY:19900415\nEND:VCARD\n"
      "BEGIN:VCARD\nVERSION:3.0\nFN:No Date\nEMAIL:x@example.org\nEND:VCARD\n"
      "BEGIN:VCARD\nVERSION:3.0\nFN:D\\\xC3\xBC\nBDAY:1980-02-01\nEND:VCARD\n";  // no escape
  // The fold joins "Ob" and "erfähre" without a gap, and "=" at a line's end joins J and F6 to
  // "Jörg". With no FN, the name comes from N with the given name put first. 29 February waits for
  // 2028, and a date without a year gives -1. The card without dates adds nothing, and the
  // backslash before ü stays because that pair is no escape.
  expect_events(read_vcards(file),
                {{"Birthday: Ann, M\x81ller-Lehmann von der Oberf\x84hre", on(2027, 4, 15), 1990},
                 {"Birthday: J\x94rg M\x81ller", on(2028, 2, 29), 1992},
                 {"Anniversary: J\x94rg M\x81ller", on(2027, 6, 2), 2001},
                 {"Birthday: Bo", on(2027, 4, 15), -1},
                 {"Anniversary: Bo", on(2027, 1, 1), -1},  // 2030 is no reference year yet
                 {"Birthday: Cy", on(2027, 1, 1), 1980},
                 {"Birthday: Eve", on(2027, 4, 15), 1990},
                 {"Birthday: D\\\x81", on(2027, 2, 1), 1980}});
}

TEST_F(Vcard, AByteOrderMarkIsSkipped) {
  // The literal is split after \xBF because the B of BEGIN is a hex digit and would be read as
  // part of the escape.
  expect_events(read_vcards("\xEF\xBB\xBF" "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann\r\nBDAY:1990-04-15\r\nEND:VCARD\r\n"),
                {{"Birthday: Ann", on(2027, 4, 15), 1990}});
}

TEST_F(Vcard, FiveHundredCards) {
  std::string file;
  std::vector<Expected> expected;
  std::vector<std::string> names;  // filled first: expected points into it
  for (int i = 0; i < 500; ++i) names.push_back("Birthday: Person " + std::to_string(i));
  for (int i = 0; i < 500; ++i) {
    // Days stop at 28, so every month has them.
    const int month = 1 + i % 12, day = 1 + i % 28;
    char bday[16];
    std::snprintf(bday, sizeof bday, "%d-%02d-%02d", 1950 + i % 50, month, day);
    file += "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Person " + std::to_string(i) + "\r\nBDAY:" + bday +
            "\r\nEND:VCARD\r\n";
    DayNumber n = on(2026, month, day);
    // A birthday already past this year moves to the next, while one that falls today would stay.
    // Person 0, born on 1 January, gets 2027; person 23, on 24 December, still gets 2026.
    if (n < today_day) n = on(2027, month, day);
    expected.push_back({names[static_cast<std::size_t>(i)].c_str(), n, 1950 + i % 50});
  }
  expect_events(read_vcards(file), expected);
}

TEST_F(Vcard, AFaultyFileNamesItsLineAndGivesNoEvents) {
  const std::string good = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:A\r\nBDAY:1990-04-15\r\nEND:VCARD\r\n";
  struct Case {
    const char* what;
    std::string text;
    int line;
  };
  const Case cases[] = {
      {"truncated", good.substr(0, 30), 1},
      {"BEGIN without END", good + "BEGIN:VCARD\r\nFN:B\r\n", 6},
      {"END without BEGIN", "END:VCARD\r\n", 1},
      {"2027-02-30", good + "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:B\r\nBDAY:2027-02-30\r\nEND:VCARD\r\n", 9},
      {"10,000 characters of no content line",
       "BEGIN:VCARD\r\n" + std::string(10000, 'x') + "\r\nEND:VCARD\r\n", 2},
      {"binary bytes", "BEGIN:VCARD\r\nFN:\x01\x02\r\nEND:VCARD\r\n", 2},
      {"a name that is not UTF-8", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:\xFF\xFE\r\nBDAY:1990-04-15\r\nEND:VCARD\r\n", 3},
      {"empty", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FileReading read = read_vcards(c.text);
    EXPECT_FALSE(read.status);
    EXPECT_EQ(read.error_line, c.line) << read.status.reason();
    EXPECT_TRUE(read.events.empty());
  }
}

// A BDAY declared as text costs only its own entry, unlike 2027-02-30 in the test above, which
// rejects the file. The status stays good, and the skipped entry carries the line of its BDAY,
// here 4.
TEST_F(Vcard, DatesThatAreNoDatesAreSkippedWithWhy) {
  const FileReading read = read_vcards(
      "BEGIN:VCARD\nVERSION:4.0\nFN:A\nBDAY;VALUE=text:circa 1800\nEND:VCARD\n"
      "BEGIN:VCARD\nVERSION:3.0\nBDAY:1990-04-15\nEND:VCARD\n");
  ASSERT_EQ(read.status.reason(), "");
  ASSERT_EQ(read.events.size(), 2u);
  EXPECT_EQ(read.events[0].skipped, "BDAY is no date");
  EXPECT_EQ(read.events[0].line, 4);
  EXPECT_EQ(read.events[1].skipped, "a card without a name");
}

// Each address book's own way to give an anniversary; other labelled
// dates are skipped with their label.
TEST_F(Vcard, AnniversariesOfEveryAddressBook) {
  // The events are those that must be held; skipped lists the reasons of the rest.
  struct Case {
    const char* file;
    std::vector<Expected> events;
    std::vector<std::string> skipped;
  };
  const Case cases[] = {
      {"apple.vcf",
       {{"Birthday: Jos\x82 Silva", on(2027, 4, 15), -1}, {"Anniversary: Jos\x82 Silva", on(2027, 6, 2), 2001}},
       {"a date labelled Other", "a date labelled Graduation"}},
      {"google.vcf",  // names in Latin letters: two people born on one day stay two
       {{"Birthday: Wang Fang", on(2027, 10, 2), 1988},
        {"Anniversary: Wang Fang", on(2027, 8, 18), 2012},
        {"Birthday: Li Na", on(2027, 10, 2), 1990},
        {"Birthday: Elene Pappa", on(2028, 2, 29), -1}},
       {}},
      {"outlook.vcf",
       {{"Birthday: Lukasz Nowak", on(2027, 7, 10), 1985}, {"Anniversary: Lukasz Nowak", on(2027, 6, 12), 2010}},
       {}},
      {"evolution.vcf",
       {{"Birthday: Kim Lee", on(2027, 11, 30), 1979}, {"Anniversary: Kim Lee", on(2027, 5, 14), 2004}},
       {}},
      {"kaddressbook.vcf",
       {{"Birthday: Anna Berg", on(2027, 3, 14), 1993}, {"Anniversary: Anna Berg", on(2027, 7, 21), 2018}},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    FileReading read = read_vcards(app_file(c.file));
    std::vector<std::string> skipped;
    // Takes the reasons of the skipped entries while removing them, because expect_events wants
    // held readings only and compares their number.
    std::erase_if(read.events, [&](const VeventReading& r) {
      if (!r.held) skipped.push_back(r.skipped);
      return !r.held;
    });
    expect_events(read, c.events);
    EXPECT_EQ(skipped, c.skipped);
    // Birthdays and anniversaries must be marked yearly even where the card gives no year.
    for (const VeventReading& r : read.events) EXPECT_TRUE(r.yearly);
  }
}

}  // namespace
