// Any bytes as the sync state beside the list: a state or a reason, never a
// crash; a state read is written back and read as the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "sync/sync_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  caldav::SyncState state;
  if (!caldav::parse_state(text, state).ok()) return 0;
  const std::string written = caldav::state_text(state);
  caldav::SyncState again;
  if (!caldav::parse_state(written, again).ok() || caldav::state_text(again) != written) std::abort();
  return 0;
}
