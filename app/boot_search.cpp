// The boot-time search of -s and -o, and its loop after a refused store.
#include <algorithm>

#include "app/shell.h"
#include "dialog/store_dialog.h"
#include "platform/fatal.h"
#include "remind/reminder_search.h"
#include "screen/effects.h"
#include "store/data_file.h"

using namespace store;
using namespace screen;
using namespace dialog;
using namespace remind;

namespace app {

namespace {

// The search, known to leave_program while it runs.
int searched(int mode) {
  set_boot_search(true);
  int shown = reminder_search(mode);
  set_boot_search(false);
  return shown;
}

// -1 without a search; otherwise 1 when the search showed an event.
int run_search(int mode) {
  if (mode == 1) {
    stamp_today();
    return searched(1);
  }
  if (mode == 2) return stamp_today() ? searched(2) : 0;
  return -1;
}

}  // namespace

void boot_search(int mode) {
  // program_exit comes back when the user refused to store what the search
  // changed: the file is searched again as it stands. When the user left
  // the wait for another copy's store instead, the list as it is in memory,
  // changes and all, is searched again, and the store asked for at its end.
  for (int r = run_search(mode); r != -1;) {
    if (program_exit(r) == kStorePutOff) {
      r = std::max(r, searched(1));
      continue;
    }
    event_list.data_changed = 0;  // refused: a termination signal now must not store it
    dim_screen();
    if (const platform::Result loaded = load_events(); !loaded)
      fatal_error("%s", loaded.reason().c_str());
    r = run_search(1);
  }
}

}  // namespace app
