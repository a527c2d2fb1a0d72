/*
 * Loads libsystemd at run time and looks up the sd-bus functions by name, filling one table of
 * pointers that the whole process shares. The work is done on the first call of sd_bus_calls;
 * later calls give the same table or the same failure, without another try. The table is handed
 * out only when all lookups succeeded, so callers need not check single pointers.
 */
#include "platform/desktop_bus/sd_bus_library.h"

#include <dlfcn.h>

namespace platform {
namespace {

template <typename Function>
bool resolve(void* library, const char* name, Function& function, std::string& missing) {
  function = reinterpret_cast<Function>(::dlsym(library, name));
  // Only the first name not found is kept, so the error names one function even when several are
  // missing.
  if (!function && missing.empty()) missing = name;
  return function != nullptr;
}

}  // namespace

const SdBusCalls* sd_bus_calls(std::string& error) {
  static SdBusCalls calls{};
  static std::string failure;
  // The initialiser of a local static runs once, even when several threads arrive together.
  static const bool loaded = [] {
    // The handle is never closed, because the pointers in calls lead into the library. RTLD_NOW
    // makes unresolved symbols fail here and not in a later call.
    void* library = ::dlopen("libsystemd.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      const char* why = ::dlerror();
      failure = why ? why : "libsystemd.so.0 can't be loaded";
      return false;
    }
    std::string missing;
    bool all = resolve(library, "sd_bus_open_user", calls.open_user, missing);
    all &= resolve(library, "sd_bus_get_unique_name", calls.get_unique_name, missing);
    all &= resolve(library, "sd_bus_match_signal", calls.match_signal, missing);
    all &= resolve(library, "sd_bus_flush_close_unref", calls.flush_close_unref, missing);
    all &= resolve(library, "sd_bus_slot_unref", calls.slot_unref, missing);
    all &= resolve(library, "sd_bus_call_method", calls.call_method, missing);
    all &= resolve(library, "sd_bus_call", calls.call, missing);
    all &= resolve(library, "sd_bus_process", calls.process, missing);
    all &= resolve(library, "sd_bus_wait", calls.wait, missing);
    all &= resolve(library, "sd_bus_error_free", calls.error_free, missing);
    all &= resolve(library, "sd_bus_error_is_set", calls.error_is_set, missing);
    all &= resolve(library, "sd_bus_message_new_method_call", calls.message_new_method_call, missing);
    all &= resolve(library, "sd_bus_message_append", calls.message_append, missing);
    all &= resolve(library, "sd_bus_message_open_container", calls.message_open_container, missing);
    all &= resolve(library, "sd_bus_message_close_container", calls.message_close_container, missing);
    all &= resolve(library, "sd_bus_message_read", calls.message_read, missing);
    all &= resolve(library, "sd_bus_message_read_strv", calls.message_read_strv, missing);
    all &= resolve(library, "sd_bus_message_get_sender", calls.message_get_sender, missing);
    all &= resolve(library, "sd_bus_message_unref", calls.message_unref, missing);
    if (!all) failure = "libsystemd.so.0 lacks " + missing;
    return all;
  }();
  if (!loaded) {
    error = failure;
    return nullptr;
  }
  return &calls;
}

}  // namespace platform
