/*
 * Drives z_getopt through a table of command lines and checks the result, index and value of each
 * call. Every row runs twice, with Z_GETOPT unset and then set, so the outcomes must agree in both
 * modes while the printed text differs. A separate test covers the other two ways to turn the
 * messages on. The scanner keeps its place between calls, so each run starts with a rewind.
 */
#include "app/option_scanner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace app;

namespace {

// The result is the option letter, -1 at the end or 0 for a rejected word. With "-f" "value" the
// index is 2, since the value's word is used up too; "-fvalue" leaves it at 1.
struct Call {
  int result;
  int index;
  std::string value;  // "-" = left alone
};

struct Case {
  std::vector<const char*> args;  // after the program name
  const char* table;
  std::vector<Call> calls;
  std::string diagnostics;  // with Z_GETOPT set
};

// The scanner's outcomes word by word, including what it prints when the
// diagnostics switch is on.
const Case kCases[] = {
    {{}, "so", {{-1, 1, "-"}}, ""},
    {{"?"}, "hH", {{'h', -7, "-"}, {-1, 2, "-"}}, ""},
    {{"?"}, "so", {{-1, 1, "-"}}, ""},
    {{"-?"}, "hH", {{0, 1, "-?"}}, "z_getopt(): invalid \"-?\" option.\n"},
    {{"/?"}, "hH", {{0, 1, "/?"}}, "z_getopt(): invalid \"/?\" option.\n"},
    {{"-"}, "so", {{0, 1, "-"}}, ""},
    {{"-so"}, "so", {{0, 1, "-"}}, "z_getopt(): argument not allowed for \"s\".\n"},
    {{"-s", "/o"}, "so", {{'s', 1, "-"}, {'o', 2, "-"}, {-1, 3, "-"}}, ""},
    {{"-fvalue"}, "f:", {{'f', 1, "value"}, {-1, 2, "-"}}, ""},
    {{"-f", "value"}, "f:", {{'f', 2, "value"}, {-1, 3, "-"}}, ""},
    {{"-f", "-x"}, "f:x", {{0, 1, "-"}}, "z_getopt(): option -f requires an argument\n"},
    {{"-f"}, "f:", {{0, 1, "-"}}, "z_getopt(): option -f requires an argument\n"},
    {{"--", "-s"}, "so", {{-1, 2, "-"}}, ""},
    {{"-s", "//"}, "so", {{'s', 1, "-"}, {-1, 3, "-"}}, ""},
    {{"-s", "plain", "-o"}, "so", {{'s', 1, "-"}, {-1, 2, "-"}}, ""},
    {{"-q"}, "so", {{0, 1, "-q"}}, "z_getopt(): invalid \"-q\" option.\n"},
    {{"-:"}, "f:", {{0, 1, "-:"}}, "z_getopt(): invalid \"-:\" option.\n"},
    {{"-S"}, "s", {{0, 1, "-S"}}, "z_getopt(): invalid \"-S\" option.\n"},
};

std::string run_case(const Case& c, bool verbose_env) {
  if (verbose_env) setenv("Z_GETOPT", "", 1);
  else unsetenv("Z_GETOPT");
  std::vector<const char*> argv{"velmor"};
  argv.insert(argv.end(), c.args.begin(), c.args.end());
  z_getopt_rewind();
  testing::internal::CaptureStdout();
  for (const Call& expected : c.calls) {
    const char* value = "-";
    // Both outputs are seeded afresh for each call, so an index still at -7 shows that the scanner
    // did not write it, as with a lone "?".
    std::int16_t index = -7;
    int result = z_getopt(static_cast<int>(argv.size()), argv.data(), c.table, &value, &index, 0);
    EXPECT_EQ(result, expected.result);
    EXPECT_EQ(index, expected.index);
    EXPECT_EQ(std::string(value), expected.value);
  }
  unsetenv("Z_GETOPT");
  return testing::internal::GetCapturedStdout();
}

TEST(OptionScanner, OutcomesAndDiagnostics) {
  for (const Case& c : kCases) {
    // The first row has no arguments, so args[0] may be read only after the check.
    SCOPED_TRACE(c.args.empty() ? std::string("(none)") : std::string(c.args[0]));
    EXPECT_EQ(run_case(c, false), "");
    EXPECT_EQ(run_case(c, true), c.diagnostics);
  }
}

TEST(OptionScanner, VerboseArgumentAndLowerCaseVariable) {
  const char* argv[] = {"velmor", "-q"};
  z_getopt_rewind();
  testing::internal::CaptureStdout();
  const char* value = nullptr;
  std::int16_t index = 0;
  EXPECT_EQ(z_getopt(2, argv, "s", &value, &index, 1), 0);
  setenv("z_getopt", "x", 1);
  // Without this the second call would carry on from where the first stopped instead of meeting
  // "-q" again.
  z_getopt_rewind();
  EXPECT_EQ(z_getopt(2, argv, "s", &value, &index, 0), 0);
  unsetenv("z_getopt");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "z_getopt(): invalid \"-q\" option.\nz_getopt(): invalid \"-q\" option.\n");
}

}  // namespace
