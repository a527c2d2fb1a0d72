// velmor-cal as scripts and users run it: round trips through its own
// export, files of other programs, bad input, the agenda and its exit codes.
#include <sys/stat.h>

#include <ctime>
#include <nlohmann/json.hpp>

#include <map>
#include <sstream>

#include "calendar/holiday_rules.h"
#include "cal_fixture.h"
#include "interop/cp437_text.h"

using namespace calendar;
using namespace store;

namespace {

// Every kind of event the list holds, on a list of 16 December 2026.
std::vector<EventRecord> every_kind_of_event() {
  std::vector<EventRecord> list;
  // Each rule gives one event with the framed description, the rule's date as seen from 16
  // December 2026 and the rule's own days of notice. A holiday added to the table therefore joins
  // these tests without a change here.
  for (const HolidayRule& rule : holiday_table) {
    char text[description_size];
    holiday_description(rule.name, text, sizeof text);
    list.push_back(make_event(text, holiday_date(rule, 2026, date_to_day(16, 12, 2026)), rule.advance_days));
  }
  // The fourth argument is the reference year, from which the agenda counts the years. This event
  // has 0 days of notice and the next one 45, so the export has to write alarms both after and
  // before the start of the day.
  list.push_back(make_event("Birthday: Ann", date_to_day(15, 4, 2027), 0, 1990));
  list.push_back(make_event("Our anniversary", date_to_day(2, 6, 2027), 45, 2001));
  list.push_back(make_event("Overdue: pay the bill", date_to_day(1, 12, 2026), 3));
  // The bytes are code page 437, the list's own encoding. The literal is split after \xA4, \xE1
  // and \x9C because a hex escape takes in every hex digit that follows: \xA4 with the next letter
  // a would otherwise be read as one escape.
  list.push_back(make_event("Caf\x82 M\x81ller, Pe\xA4" "a, Stra\xE1" "e, \x86ngstr\x94m, \x9C" "5",
                            date_to_day(3, 3, 2027), 10));
  // The prefix has 9 characters and 61 more follow, which makes a description of 70.
  list.push_back(make_event(("Seventy: " + std::string(61, 'x')).c_str(), date_to_day(1, 1, 2069), 7));
  return list;
}

// Adds nothing to the fixture; it gives the tests below a suite name of their own.
class Cal : public CalProgram {};

// Takes the list out and back in twice. Importing the export into the list it came from must leave
// the file's bytes and time as they were, while importing it into an empty home must rebuild each
// event. A second export, made from the rebuilt list, must then equal the first.
TEST_F(Cal, ExportThenImportGivesTheSameListAndAddsNothingToIt) {
  const std::vector<EventRecord> list = every_kind_of_event();
  write_list(list);

  const Run exported = run({"export", file("list.ics").string()});
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(exported.out + exported.err, "");
  // The export stored the numbers it gave; the import changes nothing more.
  const std::string before = bytes(data_path());
  const auto stamp = fs::last_write_time(data_path());
  // A holiday as other apps show one, its frame kept for the way back; an
  // alarm at 09:00 on the notice day.
  const std::string text = bytes(file("list.ics"));
  // The alarm offsets count from midnight at the start of the event's day. With 1 day of notice,
  // 09:00 on the day before is 24 - 9 = 15 hours earlier, -PT15H; with none it is 9 hours later,
  // PT9H; with 45 days it is 45 days less 9 hours, -P44DT15H.
  for (const char* line : {"SUMMARY:Christmas Day\r\n", "CATEGORIES:Holidays\r\n",
                           "X-VELMOR-DESCRIPTION:\xE2\x97\x84\xE2\x97\x84\xE2\x97\x84 Christmas Day "
                           "\xE2\x96\xBA\xE2\x96\xBA\xE2\x96\xBA\r\n",
                           "TRIGGER:-PT15H\r\n", "TRIGGER:PT9H\r\n", "TRIGGER:-P44DT15H\r\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
  // The frame may appear in the X-VELMOR-DESCRIPTION line alone; a summary that began with it
  // would show the arrows in other apps.
  EXPECT_EQ(text.find("SUMMARY:\xE2\x97\x84"), std::string::npos);

  const Run again = run({"import", file("list.ics").string()});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, "0 events added, " + std::to_string(list.size()) +
                           " already there, 0 skipped\n");
  EXPECT_EQ(bytes(data_path()), before);
  EXPECT_EQ(fs::last_write_time(data_path()), stamp);

  // Only the home changes. The exported file lies in the test's own folder beside the homes, so it
  // can still be read.
  switch_home("empty");
  const Run into_empty = run({"import", file("list.ics").string()});
  ASSERT_EQ(into_empty.status, 0) << into_empty.err;
  const std::vector<EventRecord> back = read_list();
  ASSERT_EQ(back.size(), list.size());
  std::vector<EventRecord> sorted = back;
  for (const EventRecord& e : list) {
    bool found = false;
    // Events are matched wherever they stand, so the order of the rebuilt list is not tested here.
    // The size check above is what notices events the import added beyond those exported.
    for (const EventRecord& b : back) found = found || same_event_and_notice(e, b);
    EXPECT_TRUE(found) << e.description;
  }
  // The export of the imported list is the same export, but for its stamps
  // and the UIDs of the other list's numbers.
  const Run second = run({"export"});
  // getline cuts at the line feed and leaves the carriage return on the line, so the line endings
  // are compared as well. DTSTAMP and UID lines are dropped whole, since they differ between two
  // correct exports.
  auto without_stamps = [](std::string text) {
    std::string out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
      if (!line.starts_with("DTSTAMP:") && !line.starts_with("UID:")) out += line + "\n";
    return out;
  };
  EXPECT_EQ(without_stamps(second.out), without_stamps(bytes(file("list.ics"))));
}

// Reads the export with a Python script, so that a mistake the program's exporter and importer
// share can't cancel itself out. The dates the script derives from each holiday's repeat rule are
// compared with those holiday_date computes.
TEST_F(Cal, ASecondParserReadsTheExportAndItsRulesGiveTheHolidayDates) {
  write_list(every_kind_of_event());
  ASSERT_EQ(run({"export", file("list.ics").string()}).status, 0);
  const std::string script = VELMOR_SOURCE_DIR "/tests/cal/ics_dates.py";
  const std::string listing = file("dates.txt").string();
  // The command passes through a shell, so the paths stand in single quotes. A missing interpreter
  // or a failing script gives a status other than 0 and ends the test here, before an incomplete
  // listing is read.
  ASSERT_EQ(std::system(("/usr/bin/python3 '" + script + "' '" + file("list.ics").string() +
                         "' > '" + listing + "'")
                            .c_str()),
            0);
  std::map<std::string, std::pair<std::string, std::string>> read;  // summary -> notice, dates
  std::istringstream in(bytes(listing));
  for (std::string line; std::getline(in, line);) {
    // A line holds summary, notice and dates with a tab between them. The notice starts at tab1 +
    // 1 and is tab2 - tab1 - 1 characters long; with tabs at 5 and 8 that is 2 characters from
    // position 6.
    const auto tab1 = line.find('\t'), tab2 = line.find('\t', tab1 + 1);
    read[line.substr(0, tab1)] = {line.substr(tab1 + 1, tab2 - tab1 - 1), line.substr(tab2 + 1)};
  }
  // The map keeps one entry for each summary, so this also fails when two events come out under
  // the same name.
  ASSERT_EQ(read.size(), every_kind_of_event().size());
  // Other apps show a holiday by its name alone.
  for (const HolidayRule& holiday : holiday_table) {
    const HolidayRule* rule = &holiday;
    ASSERT_EQ(read.count(rule->name), 1u) << rule->name;
    const auto& found = read[rule->name];
    SCOPED_TRACE(rule->name);
    EXPECT_EQ(found.first, std::to_string(rule->advance_days));
    std::string expected;
    // Both ends are included, which makes 43 dates for each holiday; the script's listing has to
    // cover the same years.
    for (int y = 2027; y <= 2069; ++y) {
      CalendarDate d{};  // the rule's date in year y
      // The first of January goes in as the day to look from, so that the rule gives its date
      // within year y.
      split_day(holiday_date(*rule, static_cast<std::int16_t>(y), on(y, 1, 1)), d);
      char iso[16];
      std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", d.year, d.month, d.day);
      expected += (expected.empty() ? "" : ",") + std::string(iso);
    }
    EXPECT_EQ(found.second, expected);
  }
  EXPECT_EQ(read.count("Birthday: Ann"), 1u);
  EXPECT_EQ(read["Birthday: Ann"].first, "0");
  EXPECT_EQ(read["Our anniversary"].first, "45");
  // The same name as in every_kind_of_event, now in UTF-8: the single byte \x82 has become
  // \xC3\xA9. The literal is split for the same reason as there.
  EXPECT_EQ(read.count("Caf\xC3\xA9 M\xC3\xBCller, Pe\xC3\xB1" "a, Stra\xC3\x9F" "e, \xC3\xA5ngstr\xC3\xB6m, \xC2\xA3" "5"), 1u);
}

TEST_F(Cal, AFileThatCannotBeReadChangesNothingAndNamesFileAndLine) {
  write_list({make_event("kept", on(2027, 1, 1), 1)});
  const std::string before = bytes(data_path());
  // This file is valid and holds an event the list lacks. Named before the bad one, it shows that
  // files are not stored one at a time: an error in the second keeps the first out too.
  const fs::path good = write_file("good.ics",
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\nBEGIN:VEVENT\r\nUID:1\r\n"
      "DTSTAMP:20260101T000000Z\r\nDTSTART;VALUE=DATE:20270301\r\nSUMMARY:new\r\nEND:VEVENT\r\n"
      "END:VCALENDAR\r\n");
  const fs::path bad = write_file("bad.vcf", "BEGIN:VCARD\r\nFN:x\r\nBDAY:2027-02-30\r\nEND:VCARD\r\n");
  const fs::path truncated = write_file("cut.ics", bytes(good).substr(0, 80));
  // The length is given because the text ends in two zero bytes; built from the bare literal, the
  // string would stop before them and have 8 bytes instead of 10.
  const fs::path binary = write_file("photo.ics", std::string("\x89PNG\r\n\x1a\n\0\0", 10));
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  // The last case names the test's own folder, since joining an empty name to a path leaves the
  // folder itself. In each case the output must stay empty and the list unchanged, whatever went
  // wrong.
  const Case cases[] = {
      {{"import", good.string(), bad.string()},
       "velmor-cal: " + bad.string() + ":3: not a date: BDAY:2027-02-30; nothing imported\n"},
      {{"import", truncated.string()},
       "velmor-cal: " + truncated.string() + ":4: BEGIN:VEVENT without its END (the file ends); "
       "nothing imported\n"},
      {{"import", binary.string()},
       "velmor-cal: " + binary.string() + ": neither an iCalendar (BEGIN:VCALENDAR) nor a vCard "
       "(BEGIN:VCARD) file; nothing imported\n"},
      {{"import", file("missing.ics").string()},
       "velmor-cal: can't read " + file("missing.ics").string() + ": No such file or directory\n"},
      {{"import", file("").string()},
       "velmor-cal: can't read " + file("").string() + ": a directory, not a file\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const Run r = run(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, c.error);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(bytes(data_path()), before);
  }
  // Standard input is named as such, not as "-".
  const Run piped = run({"import", "-"}, bad.string());
  EXPECT_EQ(piped.err, "velmor-cal: standard input:3: not a date: BDAY:2027-02-30; nothing imported\n");
  EXPECT_EQ(bytes(data_path()), before);
  // A store that replaces a list leaves the old one in velmor.bak, as the next test checks, so its
  // absence shows that none of these runs stored anything.
  EXPECT_FALSE(fs::exists(data_path().parent_path() / "velmor.bak"));
}

TEST_F(Cal, ImportReportsSkippedAndChangedEventsAndDryRunChangesNothing) {
  // Ann is in the list with 10 days of notice, and her card says nothing of a notice. She still
  // has to count as already there, so a notice the user has chosen doesn't lead to a second
  // birthday.
  write_list({make_event("Birthday: Ann", on(2027, 4, 15), 10, 1990)});
  const fs::path cards = write_file("contacts.vcf",
      "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann\r\nBDAY:1990-04-15\r\nEND:VCARD\r\n"
      "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:\xC5\x81ukasz\r\nBDAY:--0229\r\nEND:VCARD\r\n"
      "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:No birthday\r\nEND:VCARD\r\n");
  const fs::path events = write_file("events.ics",
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\n"
      "BEGIN:VEVENT\r\nUID:1\r\nDTSTAMP:20260101T000000Z\r\nDTSTART;VALUE=DATE:19690720\r\n"
      "SUMMARY:Moon landing\r\nEND:VEVENT\r\n"
      "BEGIN:VEVENT\r\nUID:2\r\nDTSTAMP:20260101T000000Z\r\nDTSTART;VALUE=DATE:20270104\r\n"
      "RRULE:FREQ=WEEKLY\r\nSUMMARY:Gym\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
  const std::string before = bytes(data_path());
  const Run dry = run({"import", "--dry-run", cards.string(), events.string()});
  EXPECT_EQ(dry.status, 0) << dry.err;
  // Five entries go in and four are counted: Lukasz is added, Ann is there, and the moon landing
  // and the gym are skipped. The card without a birthday appears nowhere. The line numbers point
  // to the BDAY line for a card and to BEGIN:VEVENT for a calendar event. The leap day has no
  // year, and the first 29 February after 16 December 2026 is in 2028.
  EXPECT_EQ(dry.out,
            "would add 2028-02-29 Birthday: Lukasz\n"
            "changed " + cards.string() + ":9: \"Birthday: \xC5\x81ukasz\" to \"Birthday: Lukasz\" "
            "(characters code page 437 lacks)\n"
            "leap day " + cards.string() + ":9: \"Birthday: Lukasz\" is reminded in leap years only "
            "(next 2028-02-29)\n"
            "skipped " + events.string() + ":4: before 1970\n"
            "skipped " + events.string() + ":10: repeats other than yearly\n"
            "1 event would be added, 1 already there, 2 skipped (before 1970: 1, repeats other "
            "than yearly: 1)\n"
            "1 description with characters code page 437 lacks: in Latin letters or '?' instead\n");
  EXPECT_EQ(bytes(data_path()), before);

  const Run real = run({"import", cards.string(), events.string()});
  EXPECT_EQ(real.status, 0) << real.err;
  EXPECT_NE(real.out.find("1 event added, 1 already there, 2 skipped"), std::string::npos)
      << real.out;
  const std::vector<EventRecord> list = read_list();
  ASSERT_EQ(list.size(), 2u);
  // Index 1 relies on date order: Ann's 15 April 2027 comes before 29 February 2028. The reference
  // year is -1 because the card's --0229 names no year.
  EXPECT_STREQ(list[1].description, "Birthday: Lukasz");
  EXPECT_EQ(list[1].reference_year, -1);
  // The backup is the list as it was before this store, byte for byte.
  EXPECT_EQ(bytes(data_path().parent_path() / "velmor.bak"), before);
}

TEST_F(Cal, ImportKeepsTheOnceADayStampAndANewListIsNotStampedToday) {
  const fs::path cards = write_file("c.vcf", "BEGIN:VCARD\nVERSION:3.0\nFN:A\nBDAY:1990-12-20\nEND:VCARD\n");
  // A new list: dated the day before, so that the login reminder still
  // shows the day's events.
  ASSERT_EQ(run({"import", cards.string()}).status, 0);
  // The program ran in UTC.
  const auto date_of = [](const fs::path& p) {
    // This process doesn't run under faketime, so stat gives the time the file really carries.
    // gmtime_r keeps the machine's own time zone from moving the date by a day.
    struct stat info{};
    EXPECT_EQ(::stat(p.c_str(), &info), 0);
    std::tm tm{};
    ::gmtime_r(&info.st_mtim.tv_sec, &tm);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
    return std::string(text);
  };
  EXPECT_EQ(date_of(data_path()), "2026-12-15");

  // This replaces the list in the same home, so the birthday from the first import is gone. The
  // next import adds it again, which makes the two events expected below.
  write_list({make_event("old", on(2027, 1, 1), 1)});  // stamped two days back
  const auto stamp = date_of(data_path());
  ASSERT_EQ(run({"import", cards.string()}).status, 0);
  EXPECT_EQ(read_list().size(), 2u);
  EXPECT_EQ(date_of(data_path()), stamp);
}

TEST_F(Cal, AgendaShowsWhatIsDueAndWhatComes) {
  // An event is due once today reaches its date less its notice, and stays listed when overdue. On
  // 16 December Ann's birthday is due (20 - 5 = 15) and so is Christmas (25 - 10 = 15), while the
  // dentist on the 19th with no notice is not.
  write_list({make_event("Birthday: Ann", on(2026, 12, 20), 5, 1990),
              make_event("Overdue bill", on(2026, 12, 14), 0),
              make_event("Dentist", on(2026, 12, 19), 0),
              make_event("Far away", on(2027, 6, 1), 10),
              make_event("\x11\x11\x11 Christmas Day \x10\x10\x10", on(2026, 12, 25), 10),
              make_event("Caf\x82 \x1B[31m", on(2026, 12, 16), 0)});
  const Run today = run({"agenda"});
  EXPECT_EQ(today.status, 0);
  // Lines come in date order, not in the order written above. The 36 years are 2026 - 1990. The
  // frame of the holiday gives way to the word (holiday), and the Esc byte in the last event is
  // printed as an arrow, so the terminal shows [31m as text instead of changing colour.
  EXPECT_EQ(today.out,
            "2026-12-14 Mon  2 days overdue   Overdue bill\n"
            "2026-12-16 Wed  today            Caf\xC3\xA9 \xE2\x86\x90[31m\n"
            "2026-12-20 Sun  in 4 days        Birthday: Ann  (36 Years Old)\n"
            "2026-12-25 Fri  in 9 days        Christmas Day  (holiday)\n");
  const Run week = run({"agenda", "--days", "3"});
  // Three days from the 16th reach the 19th itself, so the last day of the span is included
  // although the event has no notice.
  EXPECT_NE(week.out.find("2026-12-19 Sat  in 3 days        Dentist\n"), std::string::npos) << week.out;
  EXPECT_EQ(week.out.find("Far away"), std::string::npos);

  const Run json = run({"agenda", "--json", "--from", "2026-12-19"});
  ASSERT_EQ(json.status, 0) << json.err;
  const auto parsed = nlohmann::json::parse(json.out);
  // Seen from 19 December the dentist is due as well, which makes five. The indexes below follow
  // date order: the bill at 0, Ann at 3 and Christmas at 4.
  ASSERT_EQ(parsed.size(), 5u);
  EXPECT_EQ(parsed[0]["date"], "2026-12-14");
  EXPECT_EQ(parsed[0]["days"], -5);
  EXPECT_EQ(parsed[0]["distance"], "5 days overdue");
  EXPECT_EQ(parsed[3]["description"], "Birthday: Ann");
  EXPECT_EQ(parsed[3]["reference_year"], 1990);
  EXPECT_EQ(parsed[3]["years"], 36);
  EXPECT_EQ(parsed[3]["distance"], "tomorrow");
  EXPECT_TRUE(parsed[0]["reference_year"].is_null());
  EXPECT_EQ(parsed[4]["holiday"], true);
  EXPECT_EQ(parsed[4]["notice"], 10);

  struct Case {
    std::vector<std::string> args;
    int status;
  };
  // With --quiet the status is the answer: 3 when something is due, 0 when nothing is. Status 2
  // means the command line was not understood, and such a run must also say why under the
  // program's name.
  const Case codes[] = {
      {{"agenda", "--quiet"}, 3},
      {{"agenda", "--quiet", "--from", "2026-12-26"}, 3},  // the overdue bill
      {{"agenda", "--days", "-1"}, 2},
      {{"agenda", "--from", "2027-02-30"}, 2},
      {{"agenda", "--from", "12/16/2026"}, 2},
      {{"agenda", "--json", "--quiet"}, 2},
      {{"agenda", "--bogus"}, 2},
      {{"frobnicate"}, 2},
      {{}, 2},
      {{"--version"}, 0},
      {{"agenda", "--help"}, 0},
  };
  for (const Case& c : codes) {
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    const Run r = run(c.args);
    EXPECT_EQ(r.status, c.status) << shown << r.err;
    if (c.status == 2) EXPECT_TRUE(r.err.starts_with("velmor-cal: ")) << shown << r.err;
  }
  // The only event is now due from 22 May 2027, ten days before its date, so the quiet run has to
  // answer 0 and the plain one prints nothing at all.
  write_list({make_event("later", on(2027, 6, 1), 10)});
  EXPECT_EQ(run({"agenda", "--quiet"}).status, 0);
  EXPECT_EQ(run({"agenda"}).out, "");
}

TEST_F(Cal, AnExportThatCannotBeWrittenLeavesNoFileAndExitsOne) {
  write_list({make_event("a", on(2027, 1, 1), 1)});
  fs::create_directories(file("locked"));
  // Write permission is taken away, but read and search stay so that is_empty can still look
  // inside.
  fs::permissions(file("locked"), fs::perms::owner_read | fs::perms::owner_exec);
  const fs::path existing = write_file("old.ics", "old content");
  const Run into_dir = run({"export", file("locked").string()});
  EXPECT_EQ(into_dir.status, 1);
  EXPECT_EQ(into_dir.err, "velmor-cal: can't write " + file("locked").string() + ": not a regular file\n");
  if (::geteuid() != 0) {  // root writes anywhere
    const Run refused = run({"export", (file("locked") / "x.ics").string()});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(fs::is_empty(file("locked")));
  }
  // On Linux /dev/full opens normally and fails each write for lack of space, so this reaches an
  // error that comes after the file was opened. It works for root too.
  const Run full = run({"export", "/dev/full"});
  EXPECT_EQ(full.status, 1);
  EXPECT_TRUE(full.err.starts_with("velmor-cal: can't write /dev/full: ")) << full.err;
  // A written export replaces the old file whole and keeps its mode.
  fs::permissions(existing, fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_EQ(run({"export", existing.string()}).status, 0);
  EXPECT_TRUE(bytes(existing).starts_with("BEGIN:VCALENDAR\r\n"));
  // The file was given mode 0600 just before; an export that made a new file without copying the
  // mode would probably show wider rights here.
  EXPECT_EQ(fs::status(existing).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  fs::permissions(file("locked"), fs::perms::owner_all);
}

std::string app_file(const std::string& name) {
  return VELMOR_SOURCE_DIR "/tests/interop/files/" + name;
}

// Calendars as apps write them: what cannot be one day of the list is
// skipped with the reason, past appointments wait for --past, to-dos are
// counted, and reading the same files again adds nothing.
TEST_F(Cal, AppCalendarsComeInAsMeantAndOnlyOnce) {
  const std::string google = app_file("google.ics"), thunderbird = app_file("thunderbird.ics");
  const Run first = run({"import", google, thunderbird});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.out,
            "skipped " + google + ":57: lasts several days\n"
            "skipped " + google + ":78: cancelled\n"
            "skipped " + thunderbird + ":76: ended\n"
            "6 events added, 0 already there, 3 skipped (cancelled: 1, ended: 1, lasts several days: 1), "
            "1 in the past (--past takes them), 1 not an event (to-dos, journal entries)\n");
  std::vector<EventRecord> list = read_list();
  ASSERT_EQ(list.size(), 6u);
  std::map<std::string, DayNumber> dates;
  // Keyed by description, so the checks don't depend on the order of the list. A name that is
  // missing reads as a zero day and fails its comparison.
  for (const EventRecord& e : list) dates[e.description] = e.remind_date;
  EXPECT_EQ(dates["Call with Lee"], on(2027, 1, 5));  // 23:00 in Los Angeles: 5 January in UTC
  EXPECT_EQ(dates["Night train"], on(2027, 1, 10));   // from 23:30 to 00:30: its first day
  EXPECT_EQ(dates["Mum's birthday dinner"], on(2027, 3, 13));  // this year's moved

  const Run again = run({"import", "--past", google, thunderbird});
  ASSERT_EQ(again.status, 0) << again.err;
  // The only new event is the past one held back before: 6 + 1 = 7. The three skipped events stay
  // skipped, as --past lifts none of those reasons.
  EXPECT_NE(again.out.find("1 event added, 6 already there, 3 skipped"), std::string::npos) << again.out;
  list = read_list();
  ASSERT_EQ(list.size(), 7u);
  // The haircut of 2021 is the earliest event, so it stands first in the date-ordered list.
  EXPECT_STREQ(list[0].description, "Haircut");
  EXPECT_EQ(list[0].remind_date, on(2021, 6, 14));

  // A year on, the birthday the list moved on is still the file's.
  set_today(2027, 4, 16);
  const Run later = run({"import", "--past", google});
  // Only google.ics is read this time, so 4 events and not all 7 are found to be there.
  EXPECT_NE(later.out.find("0 events added, 4 already there"), std::string::npos) << later.out;
  EXPECT_EQ(read_list().size(), 7u);
}

// Names the code page lacks come in Latin letters, each change named;
// a 29 February birthday says when it is reminded.
TEST_F(Cal, AddressBookNamesInOtherScriptsAreNamedAsTheyChange) {
  const std::string cards = app_file("google.vcf");
  const Run r = run({"import", cards});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "changed " + cards + ":5: \"Birthday: \xE7\x8E\x8B\xE8\x8A\xB3\" to \"Birthday: Wang Fang\" "
            "(characters code page 437 lacks)\n"
            "changed " + cards + ":6: \"Anniversary: \xE7\x8E\x8B\xE8\x8A\xB3\" to \"Anniversary: Wang Fang\" "
            "(characters code page 437 lacks)\n"
            "changed " + cards + ":14: \"Birthday: \xE6\x9D\x8E\xE5\xA8\x9C\" to \"Birthday: Li Na\" "
            "(characters code page 437 lacks)\n"
            "changed " + cards + ":21: \"Birthday: \xCE\x95\xCE\xBB\xCE\xAD\xCE\xBD\xCE\xB7 "
            "\xCE\xA0\xCE\xB1\xCF\x80\xCF\x80\xCE\xAC\" to \"Birthday: Elene Pappa\" "
            "(characters code page 437 lacks)\n"
            "leap day " + cards + ":21: \"Birthday: Elene Pappa\" is reminded in leap years only (next 2028-02-29)\n"
            "4 events added, 0 already there, 0 skipped\n"
            "4 descriptions with characters code page 437 lacks: in Latin letters or '?' instead\n");
  EXPECT_EQ(read_list().size(), 4u);
}

TEST_F(Cal, MessagesNameWhatIsWrong) {
  write_list({make_event("Dentist", on(2026, 12, 19), 0)});
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out, err;
  };
  // Ends the messages about an unknown command, option or extra word and about a missing command
  // or value. A value out of range, or an import without files, gets no such pointer because its
  // message already tells what is accepted.
  const std::string more = "Run 'velmor-cal --help' for more information.\n";
  const Case cases[] = {
      {{"bogus"}, 2, "", "velmor-cal: unknown command 'bogus' (agenda, export, import, month, notify, sync)\n" + more},
      {{"agenda", "--days", "abc"}, 2, "",
       "velmor-cal: --days takes a number of days from 0 to 36525, not 'abc'\n"},
      {{"month", "--months", "abc"}, 2, "",
       "velmor-cal: --months takes a number of months from 1 to 1200, not 'abc'\n"},
      {{"notify", "--wait", "-3"}, 2, "",
       "velmor-cal: --wait takes a number of seconds from 0 to 86400, not '-3'\n"},
      {{"agenda", "--days"}, 2, "", "velmor-cal: --days needs a value\n" + more},
      {{"agenda", "--bogus"}, 2, "", "velmor-cal: unknown option '--bogus' for agenda\n" + more},
      {{"month", "2027-01", "2027-02"}, 2, "", "velmor-cal: unexpected word '2027-02' for month\n" + more},
      {{}, 2, "", "velmor-cal: a command is needed (agenda, export, import, month, notify, sync)\n" + more},
      {{"import"}, 2, "",
       "velmor-cal: import needs the files to read: velmor-cal import FILE... (- for standard input)\n"},
      {{"--version"}, 0, "velmor-cal 2.09y\n", ""},
      // In three days, not due: --days widens the listing, not what --quiet answers.
      {{"agenda", "--quiet", "--days", "3"}, 0, "", ""},
  };
  for (const Case& c : cases) {
    std::string words;
    for (const std::string& word : c.args) words += " " + word;
    SCOPED_TRACE(words);
    const Run r = run(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }
  fs::remove(data_path());
  // A directory in the file's place makes the read fail for root as well, which taking away
  // permissions would not.
  fs::create_directories(data_path());  // no list can be read from there
  const Run r = run({"agenda"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "velmor-cal: can't open file " + data_path().string() + ": Is a directory\n");
  // No home, so no folder for the list: said so, not as the list's inner
  // name with the system's "No such device or address".
  const Run homeless = finish(start({"agenda"}, {"HOME="}));
  // HOME is passed as an empty value, and the program has to treat that like one that is not set.
  EXPECT_EQ(homeless.status, 2);
  EXPECT_EQ(homeless.err, "velmor-cal: can't find the list: HOME is not set (nor XDG_DATA_HOME to a full path)\n");
}

// A repeat by the rule of one of the list's holidays is that holiday, and
// is one with the holiday the list holds.
TEST_F(Cal, AHolidaysRuleIsTheListsHoliday) {
  char thanksgiving[description_size];
  holiday_description("Thanksgiving Day", thanksgiving, sizeof thanksgiving);
  // The text is the framed one from holiday_description, as the list holds it, and 25 November
  // 2027 is the fourth Thursday of that month. The calendar's plain "Thanksgiving" has to be
  // matched with it although the two texts differ.
  write_list({make_event(thanksgiving, on(2027, 11, 25), 1)});
  const std::string apple = app_file("apple.ics");
  const Run r = run({"import", "--dry-run", apple});
  ASSERT_EQ(r.status, 0) << r.err;
  // A dry run names each event it would add or change, so silence about this one means it was
  // taken as already there.
  EXPECT_EQ(r.out.find("Thanksgiving"), std::string::npos) << r.out;  // already there

  switch_home("empty");
  const Run into_empty = run({"import", apple});
  EXPECT_NE(into_empty.out.find("changed " + apple + ":72: \"Thanksgiving\" becomes the list's holiday "
                                "\"Thanksgiving Day\"\n"),
            std::string::npos)
      << into_empty.out;
  bool found = false;
  for (const EventRecord& e : read_list())
    found = found || (std::string(e.description) == thanksgiving && e.remind_date == on(2027, 11, 25));
  // Text and date must match in one record: the list's own framed name, not the file's, on the day
  // the rule gives.
  EXPECT_TRUE(found);
}

}  // namespace
