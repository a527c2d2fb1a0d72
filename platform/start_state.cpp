/*
 * Two function-local lists collect byte copies of globals and reset functions as the registering
 * objects are constructed. reset_globals replays both, copies first, so a reset function finds the
 * plain values already restored.
 */
#include "platform/start_state.h"

#include <cstring>
#include <utility>
#include <vector>

namespace platform {
namespace {

struct Kept {
  void* global;
  std::vector<unsigned char> start;
};

// Made on first use: the files that register are initialised in any order.
std::vector<Kept>& kept() {
  static std::vector<Kept> values;
  return values;
}
std::vector<std::function<void()>>& resets() {
  static std::vector<std::function<void()>> functions;
  return functions;
}

}  // namespace

void StartValues::keep(void* global, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(global);
  // Keeps the address beside the copy, so the global must outlive every later reset.
  kept().push_back({global, std::vector<unsigned char>(bytes, bytes + size)});
}

StartReset::StartReset(std::function<void()> reset) { resets().push_back(std::move(reset)); }

void reset_globals() {
  for (const Kept& k : kept()) std::memcpy(k.global, k.start.data(), k.start.size());
  for (const auto& reset : resets()) reset();
}

}  // namespace platform
