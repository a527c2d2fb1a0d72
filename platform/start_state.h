#pragma once
// The program's shared state back to how it stood at start-up, in one call:
// for the start of the program and of every test. Each file that defines
// such state registers it here beside its definitions, so no list kept
// elsewhere can leave one out.
//
//   std::int16_t dialog_open = 0;
//   const platform::StartValues kept(dialog_open);
//   const platform::StartReset emptied([] { event_list.reset(); });
#include <cstddef>
#include <functional>
#include <type_traits>

namespace platform {

// Every registered global back to its start-up value.
void reset_globals();

// Registers a reset for state a copy cannot put back (a list, a buffer).
class StartReset {
 public:
  explicit StartReset(std::function<void()> reset);
};

// Keeps the values the globals it names have when it is made: defined
// after them in the same file, their initial values.
class StartValues {
 public:
  template <class... T>
  explicit StartValues(T&... globals) {
    static_assert((std::is_trivially_copyable_v<T> && ...), "a copy must put it back");
    (keep(&globals, sizeof(T)), ...);
  }

 private:
  static void keep(void* global, std::size_t size);
};

}  // namespace platform
