// Text from outside velmor-cal (file names, the files' contents, the sync's
// settings, the command line, the list file) reaches its standard output
// and error as text: no byte a terminal would take as a command.
#include <string>
#include <vector>

#include "cal_fixture.h"
#include "tests/support/terminal_controls.h"

namespace {

using test_support::control_in;

// A window title, a cleared screen, a question the terminal answers into
// the shell, the same in C1 form, DEL, a tab and a carriage return.
const std::string kHostile = "\x1B]0;owned\a\x1B[2J\x1B[6n\xC2\x9B" "31m\xC2\x9D" "0;t\xC2\x9C\x7F\t\r";
const std::string kShown = "\xEF\xBF\xBD";  // what each control became

class OutsideText : public CalProgram {
 protected:
  void expect_text_only(const Run& r, const std::string& shown, bool quoted) {
    EXPECT_EQ(control_in(r.out), "") << r.out;
    EXPECT_EQ(control_in(r.err), "") << r.err;
    // The message is still there, the controls shown in it.
    EXPECT_NE((r.out + r.err).find(shown), std::string::npos) << r.out << r.err;
    if (quoted) {
      EXPECT_NE((r.out + r.err).find(kShown), std::string::npos) << r.out << r.err;
    }
  }
  std::string config(const std::string& name, const std::string& text) { return write_file(name, text).string(); }
};

const char* const kCalendarHead = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\nBEGIN:VEVENT\r\nUID:1\r\n"
                                  "DTSTAMP:20260101T000000Z\r\n";

TEST_F(OutsideText, EveryRoadOfAFileNameATextOrASettingToTheTerminal) {
  write_list({make_event("kept", on(2027, 1, 1), 1)});
  const std::string name = "in" + kHostile + ".ics";
  write_file(name, std::string(kCalendarHead) + "DTSTART;VALUE=DATE:19690720\r\nSUMMARY:Moon\r\n"
                   "END:VEVENT\r\nEND:VCALENDAR\r\n");
  // Controls in C1 form pass the files' test for control bytes.
  const std::string c1 = "\xC2\x9B" "2J\xC2\x9D" "0;owned\xC2\x9C";
  const fs::path bad_date = write_file("date.ics", std::string(kCalendarHead) + "DTSTART;VALUE=DATE:2027" + c1 +
                                                       "\r\nSUMMARY:x\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
  const fs::path added = write_file("added.ics", std::string(kCalendarHead) + "DTSTART;VALUE=DATE:20270301\r\n"
                                                     "SUMMARY:new" + c1 + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
  struct Road {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string shown;  // a part of the message that names what came from outside
    bool quoted = true;  // false: it comes as letters of the list's code page ('?' for a control)
  };
  const Road roads[] = {
      {"a file that is not there", {"import", file("gone" + kHostile).string()}, 2, "can't read "},
      {"a skipped event named by its file", {"import", "--dry-run", file(name).string()}, 0, "before 1970"},
      {"a file's line quoted", {"import", bad_date.string()}, 2, "date.ics:"},
      {"an imported event's text", {"import", "--dry-run", added.string()}, 0, "would add 2027-03-01 new", false},
      {"an export that cannot be written", {"export", file("no" + kHostile + "/x.ics").string()}, 1,
       "can't write "},
      {"a date on the command line", {"agenda", "--from", kHostile}, 2, "--from: "},
      {"an option nobody knows", {"agenda", "--x" + kHostile}, 2, "--help"},
      // A name that is not a setting's is not quoted at all: it may hold a password.
      {"a setting nobody knows", {"sync", "--config", config("a.conf", "url = http://127.0.0.1/\n" + kHostile + " = 1\n")},
       1, "unknown setting", false},
      {"a password command that is not there",
       {"sync", "--config", config("b.conf", "url = http://127.0.0.1/\npassword_command = /no" + kHostile + "\n")}, 1,
       "can't start /no"},
      {"a settings file that is not there", {"sync", "--config", file("none" + kHostile).string()}, 1,
       " does not exist"},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    const Run r = run(road.args);
    EXPECT_EQ(r.status, road.status) << r.err;
    expect_text_only(r, road.shown, road.quoted);
  }
}

// The list file is outside text too: another program may have written any
// byte into a description. The agenda shows each as its code page glyph.
TEST_F(OutsideText, AListWithControlBytesInItsTextsGivesAnAgendaOfText) {
  write_list({make_event("due\x1B]0;owned\a\x1B[2J\x9B" "6n\x7F\t\r\n", on(2026, 12, 16), 1)});
  for (const char* form : {"--days=1", "--json"}) {
    SCOPED_TRACE(form);
    const Run r = run({"agenda", form});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(control_in(r.out), "") << r.out;
    EXPECT_NE(r.out.find("due\xE2\x86\x90]0;owned"), std::string::npos) << r.out;
  }
}

}  // namespace
