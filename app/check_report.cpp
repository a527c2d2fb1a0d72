/*
 * Answers a command line whose single argument is -check or /check, in either letter case, with a
 * short coloured report: version, build date and the text mode read at start-up. It returns 1 once
 * that is written, and main then ends with code 0.
 */
#include "app/globals.h"
#include "app/shell.h"
#include "calendar/date_format.h"
#include "platform/ascii_case.h"
#include "screen/console.h"
#include "screen/settings.h"
#include "screen/windows.h"

using namespace calendar;
using namespace screen;

namespace app {

namespace {
constexpr std::int32_t kBuildDay = 8433;  // 1 February 1993
}

int check_report(int argc, const char* const* argv) {
  // Asked before the options are handled, because the scanner would take -check for -c with
  // letters it does not allow.
  if (argc != 2 || (!platform::same_any_case(argv[1], "-check") && !platform::same_any_case(argv[1], "/check")))
    return 0;
  Console& con = console();
  con.backend().begin_report();
  con.clear_window();
  color_foreground(11);
  con.write_string("\n\n\n");
  color_foreground(14);
  con.write_formatted("Version %s", version_text);
  con.write_string("\n\n\r");
  color_foreground(3);
  char compiled[64];
  long_date(kBuildDay, compiled, 1);
  con.write_formatted("Compiled: %s\r\n", compiled);
  con.write_formatted("Current Text Mode = %d\n\n\r", startup_text_info.currmode);
  color_foreground(7);
  con.clear_eol();
  return 1;
}

}  // namespace app
