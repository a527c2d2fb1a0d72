/*
 * Connects the commands to the one global event list: sets today from the clock, loads the list,
 * copies its records out and stores it again under its old date stamp. A command calls
 * set_today_from_clock first, then load_list, and only then list_events or
 * store_list_keeping_stamp, which rely on the globals those two set.
 */
#include "cal/event_file.h"

#include <string>

#include "cal/commands.h"
#include "calendar/day_number.h"
#include "calendar/settings.h"
#include "platform/clock.h"
#include "platform/dos_files.h"
#include "store/data_file.h"

namespace cal {

void set_today_from_clock() {
  const platform::LocalTime now = platform::local_now();
  today_date.year = static_cast<std::int16_t>(now.year);
  today_date.month = static_cast<std::uint8_t>(now.month);
  today_date.day = static_cast<std::uint8_t>(now.day);
  today_day = date_to_day(today_date.day, today_date.month, today_date.year);
  if (today_day == 0) throw CalError(exit_usage, "system date must be between 1970 and 2069");
}

void load_list(const char* argv0) {
  const std::string program = platform::program_dos_path(argv0);
  if (program.empty()) throw CalError(exit_usage, "can't find the program's own path");
  build_paths(program.c_str());
  create_list_head();
  if (const char* message = load_events()) throw CalError(exit_usage, message);
}

// The records are copies, so changing them leaves the list alone. The walk starts after list_head,
// which carries no event, and needs the head that load_list creates.
std::vector<EventRecord> list_events() {
  std::vector<EventRecord> events;
  events.reserve(static_cast<std::size_t>(event_count > 0 ? event_count : 0));
  for (EventNode* node = list_head->next; node; node = node->next) events.push_back(node->record);
  return events;
}

void store_list_keeping_stamp() {
  if (data_changed == 0) return;
  // The old stamp has to be read before the save replaces the file's contents and date.
  platform::FileDate stamp{};
  bool had_stamp = false;
  if (platform::FileHandle file = platform::open_read(data_path); file >= 0) {
    had_stamp = platform::get_file_date(file, stamp);
    platform::close_file(file);
  }
  if (!had_stamp) {
    CalendarDate yesterday{};
    // Day 0 means no date, so on day 1 there is no yesterday and the stamp stays on day 1.
    split_day(today_day > 1 ? today_day - 1 : today_day, yesterday);
    stamp = {yesterday.day, yesterday.month, yesterday.year};
  }
  if (const char* message = save_events()) throw CalError(exit_write, message);
  data_changed = 0;
  if (platform::FileHandle file = platform::open_read(data_path); file >= 0) {
    platform::set_file_date(file, stamp);
    platform::close_file(file);
  }
}

}  // namespace cal
