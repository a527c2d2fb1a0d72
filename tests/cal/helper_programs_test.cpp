// velmor-cal runs the sync and the file formats in helper programs of its
// own: it loads none of their libraries itself, the helpers get its command
// line, standard streams and exit codes as they are, and they are found
// from velmor-cal's own file only.
#include <sys/stat.h>

#include <sstream>

#include "tests/cal/cal_fixture.h"

namespace {

class CalHelpers : public CalProgram {
 protected:
  // Beside velmor-cal as built, in libexec/velmor as installed.
  std::string helper(const std::string& name) const {
    const fs::path folder = fs::path(program_).parent_path();
    for (const fs::path& p : {folder / "../libexec/velmor" / name, folder / name})
      if (fs::exists(p)) return p.string();
    ADD_FAILURE() << "no " << name << " near " << program_;
    return {};
  }
  static std::string line_of(const std::string& text, const std::string& start) {
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
      if (line.rfind(start, 0) == 0) return line;
    return {};
  }
};

// What only the sync and the file formats need, and the desktop's bus,
// which notify loads when it shows something.
const char* const kNotForVelmorCal[] = {"libcurl", "libssl",   "libcrypto",  "libgnutls", "libxml2",
                                        "libical", "libicu",   "libkrb5",    "libgssapi", "libnghttp2",
                                        "libldap", "libssh",   "libsystemd"};

TEST_F(CalHelpers, VelmorCalLoadsNoneOfTheLibrariesOfTheSyncAndTheFileFormats) {
  // What the dynamic loader maps for each program (as ldd asks it).
  Run cal = finish(start({"agenda"}, {"LD_TRACE_LOADED_OBJECTS=1"}));
  ASSERT_NE(cal.out.find("libc.so"), std::string::npos) << cal.out << cal.err;
  for (const char* library : kNotForVelmorCal)
    EXPECT_EQ(cal.out.find(library), std::string::npos) << library << " in:\n" << cal.out;
  const std::string velmor_cal = program_;
  program_ = helper("velmor-cal-sync");
  Run sync = finish(start({"sync"}, {"LD_TRACE_LOADED_OBJECTS=1"}));
  EXPECT_NE(sync.out.find("libcurl"), std::string::npos) << sync.out;
  program_ = helper("velmor-cal-files");
  Run files = finish(start({"export"}, {"LD_TRACE_LOADED_OBJECTS=1"}));
  EXPECT_NE(files.out.find("libical"), std::string::npos) << files.out;
  program_ = velmor_cal;
}

TEST_F(CalHelpers, EachCommandIsInTheHelpAsItsHelperDescribesIt) {
  const Run help = run({"--help"});
  ASSERT_EQ(help.status, 0);
  const std::string velmor_cal = program_;
  const std::pair<const char*, const char*> commands[] = {
      {"velmor-cal-sync", "  sync "}, {"velmor-cal-files", "  export "}, {"velmor-cal-files", "  import "}};
  for (const auto& [name, command] : commands) {
    program_ = helper(name);
    const Run own = run({"--help"});
    EXPECT_NE(line_of(own.out, command), "") << name << ":\n" << own.out;
    EXPECT_EQ(line_of(help.out, command), line_of(own.out, command));
  }
  program_ = velmor_cal;
}

TEST_F(CalHelpers, TheHelpersTakeTheStreamsAndGiveTheExitCodes) {
  const fs::path calendar = write_file("in.ics",
                                       "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//EN\r\nBEGIN:VEVENT\r\n"
                                       "UID:a\r\nDTSTART;VALUE=DATE:20270105\r\nSUMMARY:Dentist\r\n"
                                       "END:VEVENT\r\nEND:VCALENDAR\r\n");
  struct Case {
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string out, err;  // each found in the program's
  };
  const Case cases[] = {
      {{"import", "-"}, calendar.string(), 0, "1 event added", ""},
      {{"export"}, "/dev/null", 0, "SUMMARY:Dentist", ""},
      {{"import", "-"}, write_file("bad.ics", "no calendar\n").string(), 2, "", "velmor-cal: "},
      {{"sync", "--max-delete", "many"}, "/dev/null", 2, "", "velmor-cal: sync: --max-delete: "},
      {{"sync", "--no-such-option"}, "/dev/null", 2, "", "Run 'velmor-cal --help'"},
      {{"sync"}, "/dev/null", 1, "", "velmor-cal: sync: "},
      {{"sync", "--help"}, "/dev/null", 0, "Usage: velmor-cal sync [OPTIONS]", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
    const Run r = run(c.args, c.input);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
}

TEST_F(CalHelpers, AHelperIsFoundBesideTheProgramOnlyNeverOnThePath) {
  // velmor-cal alone in a folder, and a program of the helper's name on PATH.
  const fs::path alone = file("alone"), decoy = file("decoy");
  fs::create_directories(alone);
  fs::create_directories(decoy);
  fs::copy_file(program_, alone / "velmor-cal");
  const fs::path ran = file("decoy-ran");
  write_file("decoy/velmor-cal-sync", "#!/bin/sh\ntouch " + ran.string() + "\n");
  fs::permissions(decoy / "velmor-cal-sync", fs::perms::owner_all);
  program_ = (alone / "velmor-cal").string();
  const std::string path = "PATH=" + decoy.string() + ":/usr/bin:/bin";
  Run agenda = finish(start({"agenda"}, {path}));
  EXPECT_EQ(agenda.status, 0) << agenda.err;  // it needs no helper
  Run sync = finish(start({"sync"}, {path}));
  EXPECT_EQ(sync.status, 1);
  EXPECT_NE(sync.err.find("velmor-cal: sync: can't find the program velmor-cal-sync (in " + alone.string() +
                          "/../libexec/velmor or " + alone.string() + ")"),
            std::string::npos)
      << sync.err;
  EXPECT_FALSE(fs::exists(ran));
}

}  // namespace
