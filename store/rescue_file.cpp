/*
 * Saves the list in memory to a new file when the normal store has failed. The list is first
 * turned into bytes in memory, then written in one call under a name made from the local time; the
 * second function wraps the outcome in a sentence for the user.
 */
#include "store/rescue_file.h"

#include <cerrno>
#include <cstdio>

#include "platform/clock.h"
#include "platform/files/dos_files.h"
#include "platform/files/host_files.h"
#include "platform/files/whole_files.h"
#include "store/data_file.h"

namespace store {

namespace {

constexpr int kMaxNames = 100;  // rescues within one second

}  // namespace

platform::ResultOf<std::string> rescue_events() {
  const std::string dir = platform::state_directory();
  if (dir.empty()) return platform::fail("no home folder to keep them in");
  if (platform::Result made = platform::make_host_directories(dir); !made)
    return platform::fail(dir + ": " + made.reason());
  std::string bytes;
  write_event_list([&bytes](const unsigned char* data, std::size_t count) {
    bytes.append(reinterpret_cast<const char*>(data), count);
    return true;
  });
  const platform::LocalTime now = platform::local_now();
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "/velmor-%04d%02d%02d-%02d%02d%02d", now.year, now.month,
                now.day, now.hour, now.minute, now.second);
  platform::Result written;
  // The first try has no suffix, the next ones end in -2 up to -100.
  for (int n = 1; n <= kMaxNames; ++n) {
    const std::string name = dir + stamp + (n == 1 ? std::string() : "-" + std::to_string(n)) + ".dat";
    written = platform::write_whole(name, bytes, platform::WholeMode::new_only, 0600);
    if (written) return name;
    // Only a name already taken is worth another number. errno must still be the one write_whole
    // left, so put no call in between.
    if (errno != EEXIST) break;
  }
  return platform::fail(written.reason());
}

std::string rescue_unsaved_events() {
  const platform::ResultOf<std::string> rescued = rescue_events();
  if (rescued) return "The unsaved events are kept in " + rescued.value();
  return "The unsaved events could not be kept: " + rescued.reason();
}

}  // namespace store
