// The start-up batch file rewrite as a function over lines: old file and
// answers in, new file, backup and restart flag out.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "install/autoexec_lines.h"

namespace {

using install::rewrite_lines;
using install::split_lines;
using Lines = std::vector<std::string>;

// Checks that each line carries its line feed and takes it off, so the tables can list lines bare.
// A line needs at least one character, since back() reads the last one.
Lines without_ends(const Lines& lines) {
  Lines out;
  for (std::string line : lines) {
    EXPECT_EQ(line.back(), '\n') << "a line without its end: " << line;
    line.pop_back();
    out.push_back(line);
  }
  return out;
}

// The split comes after 255 characters, which leaves a second line of 45 letters A.
const std::string kLong = "REM " + std::string(296, 'A');  // 300 characters

// Each row goes through split_lines and rewrite_lines, and the new lines come in a fixed order:
// echo off, PATH, set NOCOLOR=x when color is false, then the old lines that are kept. A sole
// reminder line is replaced where it stands; with none or two, the new one goes before the last
// command line. If no command is left, the reminder and cls are added at the end.
TEST(AutoexecRewrite, Table) {
  struct Case {
    const char* name;
    std::optional<std::string> old_text;  // nullopt: no file
    bool color;
    const char* reminder;
    Lines expected;
    // False in one row only, where the old path already holds C:\BIN; and needs no addition; an
    // entry at the end without the semicolon does not count.
    bool reboot;
  };
  const char* o = "c:\\bin\\velmor -o\n";
  const char* s = "c:\\bin\\velmor -s\n";
  // The row with the NUL byte passes its length, as the string would otherwise end at the NUL: 11
  // + 7 + 1 + 3 + 2 = 24 characters. The row with REM and @X shows that an @ line is no command:
  // the reminder goes before REM.
  const std::vector<Case> cases = {
      {"echo off behind @, PROMPT, PATH, WIN",
       "@ECHO OFF\r\nPROMPT $P$G\r\nPATH C:\\DOS;C:\\UTIL\r\nWIN\r\n", true, o,
       {"echo off", "PATH=C:\\BIN;C:\\DOS;C:\\UTIL", "PROMPT $P$G", "c:\\bin\\velmor -o", "WIN"},
       true},
      {"no file, monochrome, every boot", std::nullopt, false, s,
       {"echo off", "PATH=C:\\BIN;", "set NOCOLOR=x", "DATE", "TIME", "c:\\bin\\velmor -s", "cls"},
       true},
      {"one reminder line is replaced in its place",
       "PROMPT $G\r\nc:\\bin\\velmor -s\r\nWIN\r\n", true, o,
       {"echo off", "PATH=C:\\BIN;", "PROMPT $G", "c:\\bin\\velmor -o", "WIN"}, true},
      {"two reminder lines go, one before the last command",
       "c:\\bin\\velmor -s\r\nPROMPT $G\r\nc:\\bin\\velmor -o\r\nWIN\r\nREM\r\n@X\r\n", true, s,
       {"echo off", "PATH=C:\\BIN;", "PROMPT $G", "WIN", "c:\\bin\\velmor -s", "REM", "@X"}, true},
      {"PATH with c:\\bin; in lower case asks no restart", "path=c:\\bin;c:\\dos\r\nWIN\r\n", true,
       o, {"echo off", "PATH=C:\\BIN;C:\\DOS", "c:\\bin\\velmor -o", "WIN"}, false},
      {"PATH ending in C:\\BIN without a semicolon", "PATH C:\\DOS;C:\\BIN\r\n", true, o,
       {"echo off", "PATH=C:\\BIN;C:\\DOS;C:\\BIN", "c:\\bin\\velmor -o", "cls"}, true},
      {"SET PATH with blanks", "SET   PATH=C:\\DOS\r\nWIN\r\n", true, o,
       {"echo off", "PATH=C:\\BIN;C:\\DOS", "c:\\bin\\velmor -o", "WIN"}, true},
      {"PATHFINDER is a PATH line", "PATHFINDER\r\nWIN\r\n", true, o,
       {"echo off", "PATH=C:\\BIN;FINDER", "c:\\bin\\velmor -o", "WIN"}, true},
      {"indented lines lose their leading blanks", "   PROMPT $G\r\n\tWIN  \r\n", true, o,
       {"echo off", "PATH=C:\\BIN;", "PROMPT $G", "c:\\bin\\velmor -o", "WIN"}, true},
      {"REM velmor -o is a reminder line", "REM velmor -o\r\nWIN\r\n", true, s,
       {"echo off", "PATH=C:\\BIN;", "c:\\bin\\velmor -s", "WIN"}, true},
      {"SET  NOCOLOR with two blanks stays, with one it goes",
       "SET  NOCOLOR=x\r\nset nocolor=y\r\nWIN\r\n", false, o,
       {"echo off", "PATH=C:\\BIN;", "set NOCOLOR=x", "SET  NOCOLOR=x", "c:\\bin\\velmor -o", "WIN"},
       true},
      {"only @ and : lines get cls", "@PROMPT $G\r\n:LABEL\r\n", true, o,
       {"echo off", "PATH=C:\\BIN;", "@PROMPT $G", ":LABEL", "c:\\bin\\velmor -o", "cls"}, true},
      {"a 300-character line is read as two", kLong + "\r\nREM end\r\n", true, o,
       {"echo off", "PATH=C:\\BIN;", kLong.substr(0, 255), kLong.substr(255), "c:\\bin\\velmor -o",
        "REM end"},
       true},
      {"ECHO OFF anywhere goes, ECHO OFFICE too", "@echo off\r\nECHO OFFICE\r\nWIN\r\n", true, o,
       {"echo off", "PATH=C:\\BIN;", "c:\\bin\\velmor -o", "WIN"}, true},
      {"a last line without its end, LF alone", "WIN\nPATH C:\\DOS", true, o,
       {"echo off", "PATH=C:\\BIN;C:\\DOS", "c:\\bin\\velmor -o", "WIN"}, true},
      {"empty lines stay, Ctrl-Z ends the file", "PROMPT $G\r\n\r\nWIN\r\n\x1a junk\r\n", true, o,
       {"echo off", "PATH=C:\\BIN;", "PROMPT $G", "", "c:\\bin\\velmor -o", "WIN"}, true},
      {"a NUL byte inside a line does not hide the rest of it",
       std::string("PROMPT $G\r\n\tVELMOR\0 -S\r\n", 24), true, o,
       {"echo off", "PATH=C:\\BIN;", "PROMPT $G", "c:\\bin\\velmor -o"}, true},
      {"the one reminder line stays even when it also reads ECHO OFF",
       "PROMPT $G\r\nECHO OFF & VELMOR -S\r\n", true, o,
       {"echo off", "PATH=C:\\BIN;", "PROMPT $G", "c:\\bin\\velmor -o"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<Lines> old;
    if (c.old_text) old = split_lines(*c.old_text);
    install::RewriteResult result = rewrite_lines(old, c.color, c.reminder);
    EXPECT_EQ(without_ends(result.new_lines), c.expected);
    EXPECT_EQ(result.reboot_needed > 0, c.reboot);
    EXPECT_FALSE(result.path_set_twice);
    const Lines stand_in = {"DATE\n", "TIME\n", "cls\n"};
    EXPECT_EQ(result.backup_lines, old ? *old : stand_in);
  }
}

TEST(AutoexecRewrite, SecondPathSettingIsRefused) {
  // One text mixes PATH with SET PATH, the other has PATH twice; either counts as a second
  // setting.
  for (const char* text : {"PATH C:\\DOS\r\nSET PATH=C:\\X\r\n", "path a\r\npath b\r\n"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(rewrite_lines(split_lines(text), true, "c:\\bin\\velmor -o\n").path_set_twice);
  }
}

TEST(AutoexecRewrite, ShownLines) {
  std::string long_path = "PATH C:\\" + std::string(100, 'D') + "\r\nWIN\r\n";
  // color is false, so the set NOCOLOR=x line joins the PATH and reminder lines; echo off is not
  // shown.
  install::RewriteResult result = rewrite_lines(split_lines(long_path), false, "c:\\bin\\velmor -s\n");
  ASSERT_EQ(result.shown.size(), 3u);
  EXPECT_EQ(result.shown[0], ("PATH=C:\\BIN;C:\\" + std::string(100, 'D')).substr(0, 71));
  EXPECT_EQ(result.shown[1], "set NOCOLOR=x");
  EXPECT_EQ(result.shown[2], "c:\\bin\\velmor -s");
}

// The classes are not exclusive: c:\bin\velmor -o is a reminder line and a command at once.
TEST(AutoexecLines, Classes) {
  struct Case {
    const char* line;
    bool reminder, path, set_path, set_nocolor, echo_off, command;
  };
  // Blanks in front are skipped. SET and PATH may stand together or with several blanks between,
  // but SET NOCOLOR with two blanks is not recognised. ECHO OFF is compared as a beginning, so
  // ECHO OFFICE matches. A letter, digit or backslash in front makes a command; @, a colon, a tab
  // or an empty line does not.
  const std::vector<Case> cases = {
      {"c:\\bin\\velmor -o", true, false, false, false, false, true},
      {"  Velmor -S", true, false, false, false, false, true},
      {"velmor", false, false, false, false, false, true},
      {"path=x", false, true, false, false, false, true},
      {"\tPATH=x", false, false, false, false, false, false},  // tabs are not skipped
      {"SETPATH=x", false, false, true, false, false, true},
      {"set   path x", false, false, true, false, false, true},
      {"SET NOCOLOR=1", false, false, false, true, false, true},
      {"SET  NOCOLOR=1", false, false, false, false, false, true},
      {"@echo off", false, false, false, false, true, false},
      {"ECHO OFFICE", false, false, false, false, true, true},
      {"\\DOS\\MOUSE", false, false, false, false, false, true},
      {"9LIVES", false, false, false, false, false, true},
      {":LABEL", false, false, false, false, false, false},
      {"", false, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(install::is_reminder_line(c.line), c.reminder);
    EXPECT_EQ(install::is_path_line(c.line), c.path);
    EXPECT_EQ(install::is_set_path_line(c.line), c.set_path);
    EXPECT_EQ(install::is_set_nocolor_line(c.line), c.set_nocolor);
    EXPECT_EQ(install::is_echo_off_line(c.line), c.echo_off);
    EXPECT_EQ(install::is_command_line(c.line), c.command);
  }
}

TEST(AutoexecLines, PreScanValues) {
  struct Case {
    const char* text;
    const char* value;
  };
  // The value is upper-cased and keeps its line feed. One = behind PATH is dropped, but a blank
  // stays in front, and a second = belongs to the value. Without a path line the value is C:\BIN;
  // alone.
  const std::vector<Case> cases = {
      {"PATH=C:\\DOS\r\n", "C:\\DOS\n"},
      {"PATH C:\\DOS\r\n", " C:\\DOS\n"},
      {"SET PATH=c:\\dos\r\n", "C:\\DOS\n"},
      {"PATH==X", "=X"},
      {"REM\r\n", "C:\\BIN;\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(install::pre_scan(split_lines(c.text)).path_value, c.value);
  }
}

}  // namespace
