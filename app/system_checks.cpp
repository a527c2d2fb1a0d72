// The start-up checks that reach the system: the drive test, the once-a-day
// stamp and Caps Lock.
#include <cstdio>

#include "app/globals.h"
#include "app/shell.h"
#include "calendar/settings.h"
#include "platform/ascii_case.h"
#include "platform/files/dos_files.h"
#include "platform/terminal/keyboard_flags.h"
#include "screen/console.h"
#include "store/data_file.h"

using namespace calendar;
using namespace store;
using namespace screen;

namespace app {

const char* drive_writable(char drive) {
  static char message[] = " : drive is not writable";
  char letter = platform::ascii_upper(drive);
  char previous = platform::current_drive();
  platform::set_current_drive(letter);
  // A name of our own, so a file left by another run is never taken.
  char name[32];
  bool writable = false;
  for (int n = 0; n < 100 && !writable; ++n) {
    std::snprintf(name, sizeof name, "%c:VELMOR%02d.TMP", letter, n);
    const platform::ResultOf<platform::FileHandle> handle = platform::create_new_file(name);
    if (!handle) {
      if (!platform::file_exists(name)) break;
      continue;
    }
    platform::close_after(handle.value());
    writable = platform::delete_file(name).ok();
  }
  platform::set_current_drive(previous);
  if (writable) return nullptr;
  message[0] = letter;
  return message;
}

namespace {

bool is_today(const platform::FileDate& stamp) {
  return stamp.day == today_date.day && stamp.month == today_date.month &&
         stamp.year == today_date.year;
}

// Without a terminal nobody saw the day's reminder: keep it for the next run.
bool reminder_can_be_seen() { return console().backend().has_terminal(); }

}  // namespace

bool stamp_today() {
  if (!reminder_can_be_seen()) return false;
  const platform::ResultOf<platform::FileHandle> handle = platform::open_read(event_list.data_path);
  if (!handle) return false;
  bool result = false;
  if (const platform::ResultOf<platform::FileDate> stamp = platform::get_file_date(handle.value());
      stamp && !is_today(stamp.value())) {
    // Not stamped, the next start searches the day again, as after a crash.
    (void)platform::set_file_date(handle.value(), {today_date.day, today_date.month, today_date.year});
    result = true;
  }
  platform::close_after(handle.value());
  return result;
}

bool day_already_searched() {
  // A missing file is a first run, which creates it even without a terminal.
  const platform::ResultOf<platform::FileHandle> handle = platform::open_read(event_list.data_path);
  if (!handle) return false;
  const auto stamped_today = [&handle] {
    const platform::ResultOf<platform::FileDate> stamp = platform::get_file_date(handle.value());
    return stamp && is_today(stamp.value());
  };
  const bool searched = !reminder_can_be_seen() || stamped_today();
  platform::close_after(handle.value());
  return searched;
}

std::int16_t caps_lock(int op) {
  bool before = platform::caps_lock_state();
  switch (op) {
    case 0: platform::set_caps_lock_state(false); break;
    case 1: platform::set_caps_lock_state(true); break;
    case 2: platform::set_caps_lock_state(!before); break;
    case 3: break;
    default: return -1;
  }
  return before ? 1 : 0;
}

}  // namespace app
