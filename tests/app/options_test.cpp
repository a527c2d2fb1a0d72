/*
 * Feeds made-up command lines to the option code and checks which are taken and what they set. A
 * scan returns argc when it takes the whole line, so the tests compare its result with argc.
 * Search mode, fill, help and version come back in a StartupRequest, while letters such as -c or
 * -x change global settings directly. Those globals and the scan position outlive a call, so
 * z_getopt_rewind comes before each scan, and the settings tests set the start values they depend
 * on and restore the colour and explode settings at the end.
 */
#include "app/options.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/option_scanner.h"
#include "calendar/settings.h"
#include "screen/settings.h"

using namespace calendar;
using namespace screen;
using namespace app;

namespace {

// args leaves out the program name, which the test puts in front. Where accepted is false the
// other fields are not compared and merely fill the row; version has a default so that only the
// rows that ask for it need to name it.
struct Expect {
  std::vector<const char*> args;
  bool accepted;
  int search_mode;
  bool fill;
  bool help;
  bool version = false;
};

// The command lines a user may type and whether velmor takes them.
const Expect kLines[] = {
    {{}, true, 0, false, false},
    {{"-s"}, true, 1, false, false},
    {{"-S"}, true, 1, false, false},
    {{"/s"}, true, 1, false, false},
    {{"-o"}, true, 2, false, false},
    {{"-O", "-b", "-x"}, true, 2, false, false},
    {{"?"}, true, 0, false, true},
    {{"-H"}, true, 0, false, true},
    {{"-fill_with_reoccuring_events"}, true, 0, true, false},
    {{"-FILL_WITH_REOCCURING_EVENTS"}, true, 0, true, false},
    {{"-f", "ill_with_reoccuring_events"}, true, 0, true, false},
    {{"-fill_with_holidays"}, false, 0, false, false},
    {{"-f"}, false, 0, false, false},
    {{"-s", "-o"}, false, 0, false, false},
    {{"-o", "-o"}, false, 0, false, false},
    {{"-oo"}, false, 0, false, false},
    {{"-so"}, false, 0, false, false},
    {{"-h", "-q"}, false, 0, false, false},
    {{"word"}, false, 0, false, false},
    {{"-s", "word"}, false, 0, false, false},
    {{"word", "-h"}, false, 0, false, false},
    {{"-?"}, false, 0, false, false},
    {{"/?"}, false, 0, false, false},
    {{"-check", "-s"}, false, 0, false, false},
    {{"-s", "-check"}, false, 0, false, false},
    {{"-s", "--"}, true, 1, false, false},
    {{"--", "-s"}, false, 0, false, false},
    // the two long words everyone tries; other long words stay invalid
    {{"--help"}, true, 0, false, true},
    {{"-x", "--help", "-s"}, true, 1, false, true},
    {{"--version"}, true, 0, false, false, true},
    {{"-o", "--version"}, true, 2, false, false, true},
    {{"--version", "-q"}, false, 0, false, false},
    {{"--help", "-s", "-o"}, false, 0, false, false},
    {{"--HELP"}, false, 0, false, false},
    {{"--Version"}, false, 0, false, false},
    {{"--helps"}, false, 0, false, false},
    {{"--h"}, false, 0, false, false},
    {{"-help"}, false, 0, false, false},
    {{"/help"}, false, 0, false, false},
    {{"--usage"}, false, 0, false, false},
    {{"-"}, false, 0, false, false},
};

TEST(Options, WhichCommandLinesAreTaken) {
  for (const Expect& e : kLines) {
    std::vector<const char*> argv{"velmor"};
    argv.insert(argv.end(), e.args.begin(), e.args.end());
    // The row without options leaves argv with one entry, so argv[1] may be read only after the
    // size check.
    SCOPED_TRACE(argv.size() > 1 ? std::string(argv[1]) : std::string("(none)"));
    z_getopt_rewind();
    StartupRequest request;
    int argc = static_cast<int>(argv.size());
    bool accepted = scan_options(argc, argv.data(), request) == argc;
    EXPECT_EQ(accepted, e.accepted);
    // The request is compared only when the line was rightly taken: a wrong answer is already
    // reported above, and nothing is expected of the request of a refused line.
    if (accepted && e.accepted) {
      EXPECT_EQ(request.search_mode, e.search_mode);
      EXPECT_EQ(request.fill_requested, e.fill);
      EXPECT_EQ(request.help_requested, e.help);
      EXPECT_EQ(request.version_requested, e.version);
    }
  }
}

TEST(Options, SettingsFollowTheLetters) {
  const char* argv[] = {"velmor", "-c", "-e", "-m", "-x", "-B"};
  // Both start values differ from the expected 0, so the test sees -c invert 1 to 0 and -m clear
  // 3.
  color_display = 1;
  mouse_present = 3;
  z_getopt_rewind();
  StartupRequest request;
  EXPECT_EQ(scan_options(6, argv, request), 6);
  EXPECT_EQ(color_display, 0);
  EXPECT_EQ(european_order, 1);
  EXPECT_EQ(mouse_present, 0);
  EXPECT_EQ(explode_delay, 1);
  EXPECT_EQ(reminder_border_color, 130);
  // -c inverts what was detected, so twice cancels itself.
  const char* twice[] = {"velmor", "-c", "-C"};
  z_getopt_rewind();
  EXPECT_EQ(scan_options(3, twice, request), 3);
  // The second scan starts from the 0 the first one left: -c makes it 1 and -C makes it 0 again.
  EXPECT_EQ(color_display, 0);
  color_display = 1, european_order = 0, explode_delay = 15, reminder_border_color = 2;
}

// A monochrome screen has no exploding boxes, whether the display was found
// so or -c made it so; -c on a monochrome display brings both back.
TEST(Options, MonochromeTurnsExplodingOff) {
  const struct {
    int detected;
    std::vector<const char*> argv;
    int colour, explode;
  } cases[] = {
      {0, {"velmor"}, 0, 1},
      {1, {"velmor"}, 1, 15},
      {1, {"velmor", "-c"}, 0, 1},
      {0, {"velmor", "-c"}, 1, 15},
      {1, {"velmor", "-x"}, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "detected " << c.detected << ", " << c.argv.size() - 1
                                    << " options");
    color_display = static_cast<std::int16_t>(c.detected);
    // Set again for each case, since a monochrome case leaves it at 1 and a later colour case
    // expects 15.
    explode_delay = 15;
    z_getopt_rewind();
    StartupRequest request;
    const int argc = static_cast<int>(c.argv.size());
    EXPECT_EQ(handle_options(argc, c.argv.data(), request), argc);
    EXPECT_EQ(color_display, c.colour);
    EXPECT_EQ(explode_delay, c.explode);
  }
  color_display = 1, explode_delay = 15;
}

}  // namespace
