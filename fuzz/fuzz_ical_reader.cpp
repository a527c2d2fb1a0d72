// iCalendar files come from any calendar program or server: every byte
// string must give events the list can hold or an error, never a crash, and
// the events read must come back the same through an export of their own.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "calendar/day_number.h"
#include "calendar/settings.h"
#include "interop/ical_file.h"

using namespace calendar;
using namespace store;

namespace {

void check_event(const EventRecord& e) {
  if (e.remind_date < 1 || e.remind_date > last_valid_day) __builtin_trap();
  if (e.advance_days < 0 || e.advance_days > 45) __builtin_trap();
  if (e.notify_date != e.remind_date - e.advance_days) __builtin_trap();
  if (e.reference_year != -1 && (e.reference_year < 1800 || e.reference_year > today_date.year))
    __builtin_trap();
  const std::size_t length = strnlen(e.description, description_size);
  if (length == 0 || length >= description_size) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  set_today({2026, 16, 12});
  const interop::IcalRead read =
      interop::read_icalendar(std::string(reinterpret_cast<const char*>(data), size));
  if (!read.status) {
    if (!read.events.empty()) __builtin_trap();  // all or nothing
    return 0;
  }
  std::vector<EventRecord> held;
  for (const interop::VeventReading& r : read.events)
    if (r.held) {
      check_event(r.record);
      held.push_back(r.record);
    }
  const interop::IcalRead again = interop::read_icalendar(interop::write_icalendar(held));
  if (!again.status || again.events.size() != held.size()) __builtin_trap();
  for (std::size_t i = 0; i < held.size(); ++i) {
    const EventRecord& a = held[i];
    const EventRecord& b = again.events[i].record;
    if (!again.events[i].held || std::strcmp(a.description, b.description) != 0 ||
        a.remind_date != b.remind_date || a.advance_days != b.advance_days ||
        a.reference_year != b.reference_year)
      __builtin_trap();
  }
  return 0;
}
