#include "cal/event_file.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cal/commands.h"
#include "calendar/day_number.h"
#include "calendar/settings.h"
#include "platform/clock.h"
#include "platform/files/dos_files.h"
#include "store/data_file.h"
#include "store/rescue_file.h"

using namespace calendar;
using namespace store;

namespace cal {
namespace {

// While another copy of VELMOR stores, velmor-cal waits its turn, says so
// after a moment, and gives up only after a long while (tests shorten it).
constexpr std::int64_t quiet_wait_ms = 2000;
constexpr std::int64_t default_turn_wait_seconds = 300;

std::int64_t turn_wait_ms() {
  if (const char* text = std::getenv("VELMOR_LOCK_WAIT_SECONDS")) {
    char* end = nullptr;
    const long long seconds = std::strtoll(text, &end, 10);
    if (end != text && *end == '\0' && seconds >= 0) return seconds * 1000;
  }
  return default_turn_wait_seconds * 1000;
}

std::string list_file_name() {
  const platform::ResultOf<std::string> host = platform::host_path(event_list.data_path);
  return host ? host.value() : std::string(event_list.data_path);
}

}  // namespace

void set_today_from_clock() {
  const platform::LocalTime now = platform::local_now();
  if (!set_today({static_cast<std::int16_t>(now.year), static_cast<std::uint8_t>(now.day),
                  static_cast<std::uint8_t>(now.month)}))
    throw CalError(exit_usage, "system date must be between 1970 and 2069");
}

namespace {

// The store's or the load's message, naming the list file, with the
// system's reason beneath it where there is one.
std::string list_message(const platform::Result& failed) {
  const std::string& message = failed.reason();
  if (message != "can't open file") return list_file_name() + ": " + message;
  if (failed.cause().empty()) return message + " " + list_file_name();
  return message + " " + list_file_name() + ": " + failed.cause();
}

}  // namespace

void load_list(const char* argv0) {
  const std::string program = platform::program_dos_path(argv0);
  if (program.empty()) throw CalError(exit_usage, "can't find the program's own path");
  build_paths(program.c_str());
  if (!platform::drive_known(event_list.data_path[0]))
    throw CalError(exit_usage, "can't find the list: HOME is not set (nor XDG_DATA_HOME to a full path)");
  event_list.create_head();
  // Reading makes nothing: a data folder not there yet is an empty list,
  // and only a store makes it.
  platform::set_drive_making(false);
  const platform::Result loaded = load_events();
  platform::set_drive_making(true);
  if (!loaded) throw CalError(exit_usage, list_message(loaded));
}

void store_list_keeping_stamp() {
  if (event_list.data_changed == 0) return;
  platform::FileDate stamp{};
  bool had_stamp = false;
  if (const platform::ResultOf<platform::FileHandle> file = platform::open_read(event_list.data_path); file) {
    const platform::ResultOf<platform::FileDate> date = platform::get_file_date(file.value());
    had_stamp = date.ok();
    stamp = date.value();
    platform::close_after(file.value());
  }
  if (!had_stamp) {
    CalendarDate yesterday{};
    split_day(today_day > 1 ? today_day - 1 : today_day, yesterday);
    stamp = {yesterday.day, yesterday.month, yesterday.year};
  }
  const std::int64_t started = platform::monotonic_ms(), limit = turn_wait_ms();
  bool told = false;
  const auto wait = [&] {
    const std::int64_t waited = platform::monotonic_ms() - started;
    if (!told && waited >= quiet_wait_ms) {
      std::fprintf(stderr, "velmor-cal: waiting for another copy of VELMOR to store the list...\n");
      std::fflush(stderr);
      told = true;
    }
    if (waited >= limit) return false;
    platform::sleep_ms(20);
    return true;
  };
  // Nothing of the run is lost when the store fails: the list goes to a
  // rescue file, named in the message.
  if (const platform::Result stored = save_events(wait); !stored)
    throw CalError(exit_write, list_message(stored) + "\n" + rescue_unsaved_events());
  event_list.data_changed = 0;
  // The list is stored whatever the stamp says: a stamp not put back is no failed store.
  if (const platform::ResultOf<platform::FileHandle> file = platform::open_read(event_list.data_path); file) {
    (void)platform::set_file_date(file.value(), stamp);
    platform::close_after(file.value());
  }
}

}  // namespace cal
