#include "platform/terminal/terminal_caps.h"

// term.h defines macros named after every capability: it stays in here.
#include <curses.h>
#include <term.h>

#include <string_view>

namespace platform {
namespace {

bool has_string(const char* name) {
  char* value = tigetstr(name);
  return value != nullptr && value != reinterpret_cast<char*>(-1) && *value != '\0';
}

}  // namespace

TerminalCaps terminal_caps(const char* term) {
  TerminalCaps vt100;
  if (!term || !*term) {
    vt100.colour = false;
    return vt100;
  }
  int error = 0;
  // Only the entry is read: fd -1 keeps terminfo away from the terminal.
  if (setupterm(term, -1, &error) != OK) return vt100;
  TerminalCaps caps;
  caps.screen = has_string("cup");
  caps.colour = tigetnum("colors") >= 8;
  caps.alternate_screen = has_string("smcup") && has_string("rmcup");
  caps.cursor_visibility = has_string("civis") && has_string("cnorm");
  caps.linux_console = std::string_view(term).starts_with("linux");
  caps.cursor_shape = has_string("Ss") || caps.linux_console;
  // The Linux console names mouse keys for a mouse daemon, whose reports
  // are no xterm mouse reports of the console's own.
  caps.mouse = has_string("kmous") && !caps.linux_console;
  del_curterm(cur_term);
  return caps;
}

}  // namespace platform
