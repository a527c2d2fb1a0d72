#include <cstdlib>

#include "app/globals.h"
#include "app/shell.h"
#include "platform/start_state.h"
#include "platform/terminal_session.h"
#include "screen/console.h"
#include "screen/effects.h"
#include "screen/settings.h"
#include "screen/windows.h"
#include "store/data_file.h"
#include "dialog/store_dialog.h"

namespace {
bool boot_search_running = false;
const platform::StartValues kept(boot_search_running);

// SIGHUP (the terminal window closed, the connection dropped) or SIGTERM
// (a shutdown) while the program waits: what is unsaved is stored as OKAY
// would store it, the previous list kept as the backup. Nobody is left to
// read a message when that fails; the data file then holds the last list.
void store_before_termination(int) {
  if (data_changed == 1 && save_events() == nullptr) data_changed = 0;
}

}  // namespace

void install_termination_store() {
  platform::terminal_session::set_termination_hook(store_before_termination);
}

void set_boot_search(bool running) { boot_search_running = running; }

void leave_program() {
  if (store_dialog_open()) return;
  int code = boot_search_running && screen_open == 1 ? 1 : 0;
  if (data_changed == 1) {
    console().set_window(1, 1, 80, 25);
    if (store_dialog(0) == 0) data_changed = 0;  // refused: dropped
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
    if (store_dialog(0) == 0) data_changed = 0;
    closing_effect();
  } else {
    if (data_changed == 1) {
      console().set_window(1, 1, 80, 25);
      if (store_dialog(0) == 0) return 0;
    }
    if (screen_open == 1) closing_effect();
  }
  cursor_mode(1);
  color_foreground(startup_text_info.attribute);
  caps_lock(caps_lock_saved);
  program_end(code);
}
