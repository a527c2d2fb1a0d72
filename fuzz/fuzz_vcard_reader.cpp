// vCard files come from phones, mail programs and web contact books: every
// byte string must give events the list can hold or an error, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "calendar/day_number.h"
#include "calendar/settings.h"
#include "interop/vcard_file.h"

using namespace calendar;
using namespace store;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  set_today({2026, 16, 12});
  const interop::FileReading read =
      interop::read_vcards(std::string(reinterpret_cast<const char*>(data), size));
  if (!read.status && !read.events.empty()) __builtin_trap();  // all or nothing
  for (const interop::VeventReading& r : read.events) {
    if (!r.held) continue;
    const EventRecord& e = r.record;
    if (e.remind_date < today_day || e.remind_date > last_valid_day) __builtin_trap();
    if (e.advance_days != 10 || e.notify_date != e.remind_date - 10) __builtin_trap();
    if (e.reference_year != -1 && (e.reference_year < 1800 || e.reference_year > 2026))
      __builtin_trap();
    const std::size_t length = strnlen(e.description, description_size);
    if (length == 0 || length >= description_size) __builtin_trap();
  }
  return 0;
}
