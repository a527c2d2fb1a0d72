#pragma once
// Waiting in tests for what another process or thread does: poll a
// condition until it holds, with a limit that is there only for a fault.
#include <chrono>
#include <thread>

namespace test_support {

// Polls condition until it holds or the limit passes.
template <typename Condition>
bool eventually(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// For a wait that must go on for a while (a lock held past an old limit):
// true when fault never held over the whole span.
template <typename Fault>
bool never_within(std::chrono::milliseconds span, Fault fault) {
  return !eventually(fault, span);
}

}  // namespace test_support
