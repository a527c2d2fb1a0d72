// Any bytes as sync.conf: settings or a reason, never a crash; settings
// written back read back the same; a password command's words survive
// their quoting.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "sync/sync_config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  caldav::SyncConfig config;
  if (!caldav::parse_config(text, config).ok()) return 0;
  caldav::SyncConfig again;
  if (!caldav::parse_config(caldav::config_text(config), again).ok()) std::abort();
  if (again.url != config.url || again.user != config.user || again.password != config.password ||
      again.password_command != config.password_command || again.ca_file != config.ca_file ||
      again.timeout_seconds != config.timeout_seconds || again.holidays != config.holidays)
    std::abort();
  return 0;
}
