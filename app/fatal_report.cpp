#include <cstdio>
#include <string>

#include "app/globals.h"
#include "app/shell.h"
#include "platform/fatal.h"
#include "platform/printable_text.h"
#include "platform/std_streams.h"
#include "screen/console.h"
#include "screen/keys.h"
#include "screen/settings.h"
#include "screen/windows.h"

using namespace screen;

namespace app {

namespace {

// A message of several lines (a failed store's second one names the rescue
// file) parts them with "\n", each with the indent it has on the screen.
std::string on_screen(const char* message) {
  std::string out;
  for (const char* c = message; *c; ++c) out += *c == '\n' ? std::string("\n\r") : std::string(1, *c);
  return out;
}

[[noreturn]] void report(const char* message) {
  Console& con = console();
  // A failure while reporting must not come back here.
  set_fatal_handler(nullptr);
  if (!con.backend().has_terminal()) {
    // No screen to keep the report on: standard error alone.
    platform::print_message(stderr, std::string("\n   VELMOR ERROR: ") + message);
    caps_lock(caps_lock_saved);
    program_end(1);
  }
  con.backend().begin_report();
  con.set_window(1, 1, 80, 25);
  con.set_attribute(startup_text_info.attribute);
  con.clear_window();
  con.write_formatted("\n\n\r   %s ERROR: ", "VELMOR");
  con.write_string(on_screen(message).c_str());
  if (!platform::stderr_is_terminal())
    platform::print_message(stderr, std::string("VELMOR ERROR: ") + error_lines(message));
  con.write_string("\n\n\r");
  con.clear_eol();
  beep(40);
  cursor_mode(1);
  caps_lock(caps_lock_saved);
  program_end(1);
}

}  // namespace

void install_fatal_report() { set_fatal_handler(report); }

std::string error_lines(const char* message) {
  std::string out;
  for (const char* c = message; *c; ++c) {
    out += *c;
    if (*c == '\n')
      while (c[1] == ' ') ++c;
  }
  return out;
}

}  // namespace app
