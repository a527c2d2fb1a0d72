#pragma once
// The sd-bus calls of libsystemd, loaded when the first notification is to
// be shown rather than at every start of velmor-cal: the library and those
// it needs in turn (libcap, libgcrypt, the compressors) would otherwise be
// loaded by an agenda or an export that never reaches a bus.
#include <systemd/sd-bus.h>

#include <string>

namespace platform {

struct SdBusCalls {
  decltype(&sd_bus_open_user) open_user;
  decltype(&sd_bus_get_unique_name) get_unique_name;
  decltype(&sd_bus_match_signal) match_signal;
  decltype(&sd_bus_flush_close_unref) flush_close_unref;
  decltype(&sd_bus_slot_unref) slot_unref;
  decltype(&sd_bus_call_method) call_method;
  decltype(&sd_bus_call) call;
  decltype(&sd_bus_process) process;
  decltype(&sd_bus_wait) wait;
  decltype(&sd_bus_error_free) error_free;
  decltype(&sd_bus_error_is_set) error_is_set;
  decltype(&sd_bus_message_new_method_call) message_new_method_call;
  decltype(&sd_bus_message_append) message_append;
  decltype(&sd_bus_message_open_container) message_open_container;
  decltype(&sd_bus_message_close_container) message_close_container;
  decltype(&sd_bus_message_read) message_read;
  decltype(&sd_bus_message_read_strv) message_read_strv;
  decltype(&sd_bus_message_get_sender) message_get_sender;
  decltype(&sd_bus_message_unref) message_unref;
};

// The calls, loaded once; null with the reason in error when the library
// or one of them is missing.
const SdBusCalls* sd_bus_calls(std::string& error);

}  // namespace platform
