#include "app/options.h"

#include <cstdio>
#include <cstring>

#include "app/globals.h"
#include "app/help_screen.h"
#include "app/option_scanner.h"
#include "calendar/day_number.h"
#include "calendar/settings.h"
#include "platform/ascii_case.h"
#include "platform/fatal.h"
#include "screen/settings.h"

using namespace calendar;
using namespace screen;

namespace app {

namespace {
constexpr const char* kOptionTable = "bBcCeEf:F:hHmMoOsSxX";
constexpr const char* kFillValue = "ill_with_reoccuring_events";

// The two long words people type first at any program. The scanner takes
// them for the letter '-' outside the table (its value is the whole word);
// every other such word stays an invalid option.
bool long_word(const char* value, StartupRequest& request) {
  if (!value) return false;
  if (std::strcmp(value, "--help") == 0) return request.help_requested = true;
  if (std::strcmp(value, "--version") == 0) return request.version_requested = true;
  return false;
}
}  // namespace

std::int16_t scan_options(int argc, const char* const* argv, StartupRequest& request) {
  std::int16_t index = 0;
  for (;;) {
    const char* value = nullptr;
    std::int16_t letter = z_getopt(argc, argv, kOptionTable, &value, &index, 0);
    if (letter == -1) return index;
    switch (platform::ascii_upper(static_cast<char>(letter))) {
      case 'B':
        reminder_border_color = 130;
        break;
      case 'C':
        color_display = color_display == 0 ? 1 : 0;
        break;
      case 'E':
        european_order = 1;
        break;
      case 'F':
        if (!value || !platform::same_any_case(value, kFillValue)) return 0;
        request.fill_requested = true;
        break;
      case 'H':
        request.help_requested = true;
        break;
      case 'M':
        mouse_present = 0;
        break;
      case 'O':
      case 'S':
        if (request.search_mode != 0) return 0;
        request.search_mode = letter == 'O' || letter == 'o' ? 2 : 1;
        break;
      case 'X':
        explode_delay = 1;
        break;
      case 0:
        if (long_word(value, request)) break;
        return 0;
      default:
        return 0;
    }
  }
}

namespace {
void print_version() {
  std::printf("velmor %s\n", version_text);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fputs("velmor: can't write to standard output\n", stderr);
    program_end(1);
  }
  program_end(0);
}
}  // namespace

void answer_version_request(int argc, const char* const* argv) {
  StartupRequest request;
  if (scan_options(argc, argv, request) != 0 && request.version_requested) print_version();
}

std::int16_t handle_options(int argc, const char* const* argv, StartupRequest& request) {
  std::int16_t index = scan_options(argc, argv, request);
  // An invalid option ends the handling before help can be shown; a plain
  // word only ends the scan, so "-h word" still shows the help screen.
  if (index == 0) return 0;
  if (request.version_requested) print_version();
  if (european_order == 1) {
    // Read month first, written back day/month/year (form 6).
    std::int16_t month = 0, day = 0, year = 0;
    std::uint16_t found = 0;
    char text[21];
    std::snprintf(text, sizeof text, "%s", release_date_text);
    if (check_date(text, 1, 1, 0, month, day, year, 6, -1, -1, 0, 0, found) == 0)
      internal_error();
    // Form 6 is eight characters, like the text it replaces.
    std::memcpy(release_date_text, text, sizeof release_date_text - 1);
  }
  if (color_display == 0) explode_delay = 1;
  if (request.help_requested) help_screen();
  return index;
}

}  // namespace app
