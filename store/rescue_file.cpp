#include "store/rescue_file.h"

#include <cerrno>
#include <cstdio>

#include "platform/clock.h"
#include "platform/files/dos_files.h"
#include "platform/files/host_files.h"
#include "platform/files/whole_files.h"
#include "store/data_file.h"

namespace {

constexpr int kMaxNames = 100;  // rescues within one second

}  // namespace

bool rescue_events(std::string& result) {
  const std::string dir = platform::state_directory();
  if (dir.empty()) {
    result = "no home folder to keep them in";
    return false;
  }
  if (!platform::make_host_directories(dir)) {
    result = dir + ": " + platform::failure_reason();
    return false;
  }
  std::string bytes;
  write_event_list([&bytes](const unsigned char* data, std::size_t count) {
    bytes.append(reinterpret_cast<const char*>(data), count);
    return true;
  });
  const platform::LocalTime now = platform::local_now();
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "/velmor-%04d%02d%02d-%02d%02d%02d", now.year, now.month,
                now.day, now.hour, now.minute, now.second);
  std::string reason;
  for (int n = 1; n <= kMaxNames; ++n) {
    const std::string name = dir + stamp + (n == 1 ? std::string() : "-" + std::to_string(n)) + ".dat";
    if (platform::write_whole(name, bytes, platform::WholeMode::new_only, reason, 0600)) {
      result = name;
      return true;
    }
    if (errno != EEXIST) break;
  }
  result = reason;
  return false;
}

std::string rescue_unsaved_events() {
  std::string result;
  if (rescue_events(result)) return "The unsaved events are kept in " + result;
  return "The unsaved events could not be kept: " + result;
}
