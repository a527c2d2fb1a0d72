// Which lines of a start-up file the shell runs: each case is also run by
// the shells themselves, so the reading agrees with what they do.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "install/shell_lines.h"

namespace {

// The marked line, with a comment of its own as the installer's has.
const std::string kLine = "echo WANTED-RAN  # added by velmor-install";

// One start-up file and the verdict expected of it. The same verdict is held against the reader
// under test and against real shells.
struct Case {
  const char* name;
  std::string text;  // "L" stands for the line
  bool runs;
  // Set for cases using <<<, $'...' or (( )) as a command; these are run by bash but not by sh.
  bool bash_only = false;  // forms dash does not know
};

// Puts kLine in place of every capital L, adding no newline, so "#L\n" becomes one commented line.
// A case's text can't use a capital L for anything else, not even in a here-document's end word.
std::string with_line(const std::string& text) {
  std::string out;
  for (char c : text) out += c == 'L' ? kLine : std::string(1, c);
  return out;
}

// The file run by shell in a folder of its own: did the line run?
bool shell_runs(const std::string& shell, const std::string& text) {
  // mkdtemp writes the folder's name over the X's, so this must be a writable array.
  char dir[] = "/tmp/velmor-shell-lines-XXXXXX";
  if (!mkdtemp(dir)) return false;
  const std::string file = std::string(dir) + "/profile";
  // The unnamed stream closes at the end of this statement, so the whole text is on disk before
  // the shell reads it.
  std::ofstream(file, std::ios::binary) << text;
  // Empty input keeps a command that reads from waiting on the test's own input, and complaints
  // about unfinished quotes or here-documents are dropped.
  const std::string command =
      "cd '" + std::string(dir) + "' && " + shell + " ./profile </dev/null 2>/dev/null";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    // Waits for the shell to end, so its folder is not removed under it. The exit status is not
    // used: only the output decides.
    pclose(pipe);
  }
  std::filesystem::remove_all(dir);
  std::istringstream lines(out);
  // The whole output line must match. In the "joined to the line before" case the shell prints
  // "echo WANTED-RAN", which a substring search would wrongly count.
  for (std::string line; std::getline(lines, line);)
    if (line == "WANTED-RAN") return true;
  return false;
}

TEST(ShellLines, OnlyALineTheShellRunsCounts) {
  // Many cases come in near pairs that differ in one detail. With <<- the tab before EOF is
  // stripped and the here-document ends, so L runs; with << that line is still body, and so is L.
  const std::vector<Case> cases = {
      {"alone", "L", true},
      {"among others", "a=1\nL\nb=2\n", true},
      {"commented out", "#L\n", false},
      {"in a here-document", "cat >/dev/null <<EOF\nL\nEOF\n", false},
      {"after a here-document", "cat >/dev/null <<EOF\nx\nEOF\nL\n", true},
      {"in a quoted here-document", "cat >/dev/null <<'EOF'\nL\nEOF\n", false},
      {"in one with a backslash", "cat >/dev/null <<\\EOF\nL\nEOF\n", false},
      {"in one whose name is partly quoted", "cat >/dev/null <<E\"N\"D\nL\nEND\n", false},
      {"after one of <<- with a tab before its end", "cat >/dev/null <<-EOF\n\tx\n\tEOF\nL\n", true},
      {"in one of << whose end has a tab before it", "cat >/dev/null <<EOF\n\tEOF\nL\nEOF\n", false},
      {"in the second of two on one line", "cat <<A >/dev/null; cat <<B >/dev/null\nx\nA\nL\nB\n", false},
      {"in one that never ends", "cat >/dev/null <<EOF\nx\nL\n", false},
      {"in one inside a command substitution", "x=$(cat <<EOF\nL\nEOF\n)\n", false},
      {"after a here-document named in a comment", "# cat <<EOF\nL\n", true},
      {"after one named in quotes", "echo '<<EOF' \"<<EOF\" >/dev/null\nL\n", true},
      {"after a here-string", "cat <<<x >/dev/null\nL\n", true, true},
      {"inside single quotes", "x='\nL\n'\n", false},
      {"inside double quotes", "x=\"\nL\n\"\n", false},
      {"after a double quote with an escaped quote", "x=\"a\\\"b\"\nL\n", true},
      {"after a double quote inside single ones", "x='\"'\nL\n", true},
      {"after an apostrophe in a comment", "# don't\nL\n", true},
      {"inside quotes opened after a # in a word", "echo a#'\nL\n' >/dev/null\n", false},
      {"inside quotes opened after ${#x}", "y=${#x}'\nL\n'\n", false},
      {"after $'...' with an escaped quote", "x=$'\\''\nL\n", true, true},
      {"joined to the line before", "echo \\\nL\n", false},
      {"after a line ending in an escaped backslash", "x=a\\\\\nL\n", true},
      {"inside a command substitution", "x=$(\nL\n)\n", false},
      {"inside backquotes", "x=`\nL\n`\n", false},
      {"after a substitution with a quoted parenthesis", "x=$(echo \")\" $(echo '('))\nL\n", true},
      {"after one nested in double quotes", "x=\"$(echo \")\")\"\nL\n", true},
      {"after a shift in arithmetic", "x=$(( (1<<2) + 1 ))\nL\n", true},
      {"after a shift in an arithmetic command", "(( y = 1 << 2 ))\nL\n", true, true},
      {"after a subshell in a substitution", "x=$( (echo a) )\nL\n", true},
  };
  for (const Case& c : cases) {
    // A failed EXPECT lets the loop go on, so the trace tells which case it was.
    SCOPED_TRACE(c.name);
    const std::string text = with_line(c.text);
    EXPECT_EQ(install::runs_line(text, kLine), c.runs) << text;
    // The shells agree.
    EXPECT_EQ(shell_runs("bash", text), c.runs) << text;
    if (!c.bash_only) {
      EXPECT_EQ(shell_runs("sh", text), c.runs) << text;
    }
  }
}

}  // namespace
