// Date texts come straight from the keyboard: every byte string must give a
// date or 0, never a crash, and a rewritten text must stay in its buffer.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "calendar/date_format.h"
#include "calendar/date_parser.h"
#include "calendar/day_number.h"
#include "platform/clock.h"

using namespace calendar;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // The first byte picks the options and the form, the second the clock.
  const std::uint8_t options = data[0];
  platform::set_fixed_clock(static_cast<std::int64_t>(data[1]) * 86400 * 143);
  const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);

  char buffer[21] = {};
  std::strncpy(buffer, text.c_str(), sizeof buffer - 1);
  std::int16_t month = 1, day = 1, year = -1;
  std::uint16_t found = 0;
  const DayNumber n = check_date(buffer, options & 1, (options & 2) ? 3 : 1, (options >> 2) & 1,
                                 month, day, year, static_cast<std::int16_t>(options >> 4),
                                 (options & 8) ? 0 : -1, -1, 1, 1, found);
  if (n != 0) {
    // An accepted date is a real day of the range, and what it returns agrees.
    CalendarDate date{};
    split_day(n, date);
    if (n < 1 || n > last_valid_day || date.month != month || date.day != day ||
        date.year != year || std::strlen(buffer) > 20)
      __builtin_trap();
    char shown[32];
    long_date(n, shown, 1);
  }
  // The full text too, beyond the buffer's 20 characters.
  std::int16_t m = 0, d = 0, y = 0;
  parse_date_text(text.c_str(), found, 1, 0, 1, 1, upper_month_names, m, d, y, 1);
  return 0;
}
