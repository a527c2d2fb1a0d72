// velmor: the important event reminder.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/globals.h"
#include "app/main_menu.h"
#include "app/options.h"
#include "app/shell.h"
#include "calendar/date_format.h"
#include "calendar/day_number.h"
#include "calendar/settings.h"
#include "platform/clock.h"
#include "store/due_rules.h"
#include "remind/holidays.h"
#include "remind/reminder_search.h"
#include "platform/files/dos_files.h"
#include "platform/fatal.h"
#include "platform/start_state.h"
#include "platform/terminal/terminal_console.h"
#include "screen/console.h"
#include "screen/effects.h"
#include "screen/keys.h"
#include "screen/message_box.h"
#include "screen/settings.h"
#include "store/data_file.h"
#include "store/event_list.h"

using namespace calendar;
using namespace store;
using namespace screen;
using namespace remind;
using namespace app;

namespace {

void detect_colours() {
  console().query_text_info(startup_text_info);
  int mode = startup_text_info.currmode;
  if (mode < 2) color_display = -1;
  else if (std::getenv("NOCOLOR") || mode == 2 || mode == 7) color_display = 0;
  else color_display = 1;
}

void read_today() {
  platform::LocalTime now = platform::local_now();
  set_today({static_cast<std::int16_t>(now.year), static_cast<std::uint8_t>(now.day),
             static_cast<std::uint8_t>(now.month)});
}

void show_date_warning(const char* text, int ms) { timed_message(text, ms); }

}  // namespace

int main(int argc, char** argv) {
  // The state every test starts from, by the same routine.
  platform::reset_globals();
  std::unique_ptr<platform::ConsoleBackend> backend = platform::make_terminal_console();
  Console con(*backend);
  install_console(&con);
  install_fatal_report();
  platform::set_leave_hook(leave_program);
  set_date_warning_hook(show_date_warning);
  event_list.set_due_test(is_due);

  // 1. The program's own path; its drive is C:.
  std::string dos_program_path = platform::program_dos_path(argc > 0 ? argv[0] : nullptr);
  if (dos_program_path.empty()) fatal_error("Must use 3.0 or higher");
  // 2-3. Ctrl-C and Ctrl-Break are keys no screen acts on; failing device
  // calls simply return their error.
  platform::ignore_interrupt_keys();
  install_termination_store();
  // 4-7.
  detect_colours();
  if (const char* message = drive_writable(dos_program_path[0])) {
    answer_version_request(argc, argv);
    fatal_error("%s", message);
  }
  read_today();
  if (check_report(argc, argv)) program_end(0);
  // 8-11.
  if (std::getenv("EUROPEAN")) european_order = 1;
  mouse_present = mouse_reset();
  StartupRequest request;
  if (handle_options(argc, argv, request) != argc) fatal_error("Invalid option, -h for help");
  // -m: the terminal is not asked for mouse reports at all.
  if (mouse_present == 0) con.mouse().set_buttons(0);
  format_today_text();  // in the date order now chosen
  // 12-16.
  build_paths(dos_program_path.c_str());
  if (today_day == 0) fatal_error("system date must be between 1970 and 2069");
  caps_lock_saved = caps_lock(0);
  // -o on a day already searched, the run of every login: it would load
  // the list only to end without a screen. The stamp alone decides, so the
  // run costs the same whatever the list holds; a fill must run first.
  if (request.search_mode == 2 && !request.fill_requested && day_already_searched())
    program_exit(0);
  event_list.create_head();
  bool first_run = !platform::file_exists(event_list.data_path);
  if (const platform::Result loaded = load_events(); !loaded)
    fatal_error("%s", loaded.reason().c_str());
  // 17. A first run creates the data file with the re-occurring holidays.
  if (first_run || request.fill_requested) {
    fill_holidays(0);
    // A fill that changed nothing leaves the file, its backup and its date
    // stamp alone; only a first run must create the file in any case.
    if (first_run) event_list.data_changed = 1;
    if (const platform::Result stored = save_events(); !stored)
      fatal_error("%s", stored.reason().c_str());
    event_list.data_changed = 0;
  }
  // 18. The boot-time search ends the program; without one, on.
  boot_search(request.search_mode);

  // 19-20. The interactive run: the main menu until the user quits.
  if (screen_open == 0) opening_effect();
  menu_started = 1;
  main_screen();
  // program_exit comes back only when the user left the wait for another
  // copy's store: the menu again, the changes still unstored.
  for (;;) {
    program_exit(main_loop());
    main_screen();
  }
}
