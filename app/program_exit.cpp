#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/globals.h"
#include "app/shell.h"
#include "platform/printable_text.h"
#include "platform/start_state.h"
#include "platform/terminal/terminal_session.h"
#include "screen/console.h"
#include "screen/effects.h"
#include "screen/settings.h"
#include "screen/windows.h"
#include "store/data_file.h"
#include "store/rescue_file.h"
#include "dialog/store_dialog.h"

using namespace store;
using namespace screen;
using namespace dialog;

namespace app {

namespace {
bool boot_search_running = false;
const platform::StartValues kept(boot_search_running);

// SIGHUP (the terminal window closed, the connection dropped) or SIGTERM
// (a shutdown) while the program waits: what is unsaved is stored as OKAY
// would store it, the previous list kept as the backup. A store that fails
// is not passed over in silence: the unsaved list goes to a rescue file,
// the reason and the rescue file's name to standard error once the
// terminal is handed back, and the exit code is one of its own.
void store_before_termination(int) {
  if (event_list.data_changed != 1) return;
  const platform::Result stored = save_events();
  if (stored) {
    event_list.data_changed = 0;
    return;
  }
  const std::string rescue = rescue_unsaved_events();
  platform::terminal_session::drain_input(20);
  platform::terminal_session::restore();
  platform::print_message(stderr,
                          std::string("\nVELMOR ERROR: ") + error_lines(stored.reason().c_str()) + "\n" + rescue);
  std::fflush(stderr);
  // Not through program_end: the console's final screen is the menu the
  // signal interrupted, not a report.
  std::_Exit(kExitStoreFailedAtSignal);
}

}  // namespace

void install_termination_store() {
  platform::terminal_session::set_termination_hook(store_before_termination);
}

void set_boot_search(bool running) { boot_search_running = running; }

void leave_program() {
  if (store_dialog_open()) return;
  int code = boot_search_running && screen_open == 1 ? 1 : 0;
  if (event_list.data_changed == 1) {
    console().set_window(1, 1, 80, 25);
    const int answer = store_dialog(0);
    if (answer == kStorePutOff) return;  // kept unstored: back to the screen
    if (answer == 0) event_list.data_changed = 0;   // refused: dropped
  }
  // At once: no dissolve nobody could watch.
  explode_delay = 1;
  if (screen_open == 1) closing_effect();
  cursor_mode(1);
  color_foreground(startup_text_info.attribute);
  caps_lock(caps_lock_saved);
  program_end(code);
}

void program_end(int code) {
  console().finish();
  std::exit(code);
}

int program_exit(int code) {
  if (screen_open == 1 && menu_started == 1) {
    // Refused changes are dropped, so that a termination signal during the
    // closing effect does not store them.
    const int answer = store_dialog(0);
    if (answer == kStorePutOff) return kStorePutOff;
    if (answer == 0) event_list.data_changed = 0;
    closing_effect();
  } else {
    if (event_list.data_changed == 1) {
      console().set_window(1, 1, 80, 25);
      const int answer = store_dialog(0);
      if (answer != 1) return answer;
    }
    if (screen_open == 1) closing_effect();
  }
  cursor_mode(1);
  color_foreground(startup_text_info.attribute);
  caps_lock(caps_lock_saved);
  program_end(code);
}

}  // namespace app
