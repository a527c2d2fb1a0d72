#include "install/install_run.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "install/autoexec_file.h"
#include "install/autostart_entry.h"
#include "install/file_copy.h"
#include "install/install_checks.h"
#include "install/install_screen.h"
#include "install/login_carry.h"
#include "platform/clock.h"
#include "platform/files/dos_files.h"
#include "platform/files/end_cleanup.h"
#include "platform/files/file_replace.h"
#include "platform/files/host_files.h"
#include "platform/process.h"
#include "screen/console.h"
#include "screen/keys.h"
#include "screen/windows.h"

using namespace screen;

namespace install {
namespace {

InstallState state;

// Beside the start-up batch file: installers take turns under it.
constexpr const char* kInstallLock = "C:\\INSTALL.LCK";

bool declined(KeyCode key) { return key == 'Q' || key == kEsc; }

// A question's answer. Any key but the refusals means yes, so the keys a
// user presses to stop or suspend a program (Ctrl-C, Ctrl-\, Ctrl-Z, which
// the raw terminal hands over as keys) are no answer at all: they must not
// let the run go on to change the disk.
KeyCode read_answer() {
  for (;;) {
    KeyCode key = read_key(1);
    if (key != 3 && key != 28 && key != 26) return key;
  }
}

// A [Y,n,q] question below two yellow lines that explain it; Q or Esc
// declines the install. The answer.
KeyCode ask_explained(const char* first, const char* second, const char* question) {
  write_at(7, 9, 14, first);
  write_at(7, 10, 14, second);
  write_at(7, 12, 3, question);
  write_at(0, 0, 14, "Y");
  write_at(0, 0, 3, ",n,q]");
  KeyCode key = read_answer();
  for (int row : {9, 10, 12}) clear_row(row);
  if (declined(key)) abort_install();
  return key;
}

void ask_questions() {
  Console& con = console();
  write_at(7, 9, 3,
           state.autoexec_missing ? "Can't find C:\\AUTOEXEC.BAT, create it?  ["
                                  : "Your AUTOEXEC.BAT will be modified, do you want to continue?  [");
  write_at(0, 0, 14, "Y");
  write_at(0, 0, 3, ",n] ");
  show_clock_warning();
  write_at(19, 20, 7, "A backup copy of your original AUTOEXEC.BAT");
  con.move_cursor(22, 21);
  con.write_formatted("file will be saved as %s", state.backup_name.c_str());
  KeyCode key = read_answer();
  for (int row : {12, 13, 14, 20, 21}) clear_row(row);
  color(3);
  con.move_cursor(7, 9);
  if (key == 'N' || declined(key)) abort_install();

  write_at(7, 9, 3, "Do you have a color monitor? [");
  write_at(0, 0, 14, "Y");
  write_at(0, 0, 3, ",n,q]");
  con.clear_eol();
  key = read_answer();
  if (declined(key)) abort_install();
  if (key == 'N') {
    state.color_display = 0;
    con.set_attribute(state.startup_attribute);
    mono_screen();
    state.color_answer = false;
  }

  key = ask_explained("VELMOR can check your Important Event List each time you boot your",
                      "computer or only the first time you boot the computer each day.",
                      "Do you want to be notified only once per day? [");
  if (key == 'N') state.reminder_line = "c:\\bin\\velmor -s\n";

  // A desktop's graphical login runs no shell in a terminal: the events due
  // come as notifications there, when the user wants them.
  if (!desktop_session()) return;
  key = ask_explained("VELMOR can also show the events due today as desktop notifications",
                      "each time you log in to your desktop.", "Do you want desktop notifications? [");
  state.desktop_notifications = key != 'N';
}

// 1 copied, 0 not re-installed; a failed copy ends the run.
int copy_file(const InstalledFile& file, int row, bool ask) {
  Console& con = console();
  std::string target = std::string("c:\\bin\\") + file.name;
  bool skip = false;
  if (ask && platform::file_exists(target.c_str())) {
    con.move_cursor(7, row);
    con.write_formatted("%s already exists on your hard-disk, re-copy?  [", file.name);
    write_at(0, 0, 14, "Y");
    write_at(0, 0, 3, ",n,q] ");
    con.clear_eol();
    KeyCode key = read_answer();
    if (declined(key)) abort_install();
    skip = key == 'N';
  }
  con.move_cursor(7, row);
  if (skip) {
    con.write_formatted("%-12s was not re-installed.", file.name);
    con.clear_eol();
    return 0;
  }
  con.write_formatted("Copying %12s..... ", file.name);
  con.clear_eol();
  con.flush();
  const char* reason = copy_into(source_path(file), target, file.mode);
  con.move_cursor(45, row);
  if (reason) {
    color(12);
    // The reason, as the system words it, may be longer than the room
    // before the frame: the free row below takes the rest.
    write_within(45, row, row + 1, std::string("Copy failed: ") + reason);
    color(3);
    finish_install(5, nullptr);
  }
  color(14);
  con.write_string("File Copied");
  color(3);
  return 1;
}

// Installers take turns from their first change to their last: two at
// once wrote over each other's part files and took the same backup name.
// While another one holds drive C:'s lock this one waits, and Q or Esc
// leaves as at a question, nothing changed. Where no lock can be had at
// all, the run goes on without one.
std::unique_ptr<platform::FileLock> take_turn() {
  Console& con = console();
  bool waiting = false;
  for (;;) {
    auto lock = std::make_unique<platform::FileLock>(kInstallLock, 0);
    if (lock->locked() || !lock->busy()) {
      if (waiting) clear_row(9);
      return lock;
    }
    if (!waiting) {
      waiting = true;
      write_at(7, 9, 3, "Waiting for another velmor-install to finish...  (Esc: quit)");
      con.flush();
    }
    con.pause_ms(100);
    while (con.key_ready())
      if (declined(read_key(1))) abort_install();
  }
}

void write_autoexec() {
  Console& con = console();
  write_at(7, 17, 12, state.autoexec_missing ? "Creating AUTOEXEC.BAT...." : "Modifying AUTOEXEC.BAT....");
  con.flush();
  std::vector<std::string> shown;
  if (const char* message = rewrite_autoexec(state, shown)) finish_install(5, message);
  color(14);
  int row = 19;
  for (const std::string& line : shown) write_at(7, row++, -1, line.c_str());
  if (const char* message = carry_over_to_login()) finish_install(5, message);
  if (state.desktop_notifications)
    if (const char* message = add_autostart_entry()) finish_install(5, message);
}

void run_reminder(const InstallHooks& hooks) {
  const platform::ResultOf<std::string> installed = platform::host_path("C:\\BIN\\velmor");
  if (!installed) return;
  const std::string& program = installed.value();
  std::vector<std::vector<std::string>> runs = {{program, "-h"},
                                                {program, "-fill_with_reoccuring_events"}};
  if (!state.color_answer)
    for (auto& run : runs) run.insert(run.begin() + 1, "-c");
  if (hooks.hand_over_terminal) hooks.hand_over_terminal();
  platform::run_program(runs[0]);
  cursor_style(1);
  platform::run_program(runs[1]);
  if (hooks.take_terminal_back) hooks.take_terminal_back();
}

void final_text() {
  Console& con = console();
  con.set_window(1, 1, 80, 25);
  con.clear_window();
  color(3);
  con.write_string("\r\n\nVELMOR is installed, see ");
  write_at(0, 0, 14, "'c:\\bin\\velmor.doc'");
  write_at(0, 0, 3, " for more information.\n\n\r");
  if (!state.autoexec_missing)
    con.write_formatted("A backup copy of your AUTOEXEC.BAT file has been saved as %s.\n\n\r",
                        state.backup_name.c_str());
  con.write_string("\n\n\rYou can now execute VELMOR by entering ");
  write_at(0, 0, 14, "'velmor'");
  write_at(0, 0, 3, " at any DOS prompt.\n\n\r");
  if (state.desktop_notifications)
    con.write_string("The events due today show as desktop notifications from your next login.\n\n\r");
}

// Only a temporary file this run made: a file that took the name after
// the check is somebody else's.
void remove_temp_file() {
  if (state.temp_created && platform::delete_file(state.temp_name.c_str())) state.temp_created = false;
  platform::forget_removal();
}

[[noreturn]] void end_program(int code) {
  console().finish();
  std::exit(code);
}

}  // namespace

InstallState& install_state() { return state; }

void finish_install(int code, const char* message) {
  Console& con = console();
  startup_color();
  if (code != 0) {
    if (state.main_screen_open) con.set_window(1, 1, 80, 25);
    if (message) {
      con.clear_window();
      // A message naming long paths goes on in the rows below, indented,
      // rather than past the screen's right edge.
      con.write_string("\n\n\rERROR:  ");
      const char* indent = "";
      for (const std::string& line : fit_lines(std::string(message) + ".", 72, 8)) {
        con.write_formatted("%s%s\n\r", indent, line.c_str());
        indent = "        ";
      }
      con.write_string("\n\r");
    } else {
      con.write_string("\n\n\r");
    }
  }
  cursor_style(1);
  remove_temp_file();
  end_program(code);
}

void abort_install() {
  if (state.main_screen_open) console().set_window(1, 1, 80, 25);
  open_error_list();
  remove_temp_file();
  end_program(1);
}

void leave_install() {
  if (state.stage == RunStage::looking) abort_install();
  if (state.stage == RunStage::changing)
    finish_install(5, "Installation not finished, run it again in an 80x24 terminal");
  finish_install(0, nullptr);
}

void run_install(int argc, char** argv, const InstallHooks& hooks) {
  Console& con = console();
  // 1. Any argument: the banner only.
  if (argc > 1) {
    con.write_formatted("\nVELMOR Install Utility    %s    %s\n\r", kVersion, kVersionDate);
    end_program(0);
  }
  // Nothing can be asked without a terminal: the error comes before the
  // first text, which would otherwise go to a redirected standard output.
  con.backend().require_screen();
  // 2-3. Until the questions are answered the drive is only looked at:
  // a C: not made yet stays unmade.
  platform::set_drive_making(false);
  platform::LocalTime today = platform::local_now();
  state.today_day = today.day;
  state.today_month = today.month;
  state.today_year = today.year;
  const platform::ResultOf<std::int64_t> free = platform::free_space('C');
  state.free_bytes = free ? free.value() : -1;  // unknown: too little for any install
  detect_colours(state);
  std::string program = platform::program_host_path(argc > 0 ? argv[0] : nullptr);
  std::size_t slash = program.find_last_of('/');
  if (slash == std::string::npos) finish_install(5, "Requires DOS 3.0 or higher");
  state.source_dir = program.substr(0, slash);
  // 4-5.
  setting_up_screen();
  con.flush();
  if (run_checks() > 0) finish_install(5, nullptr);
  // 6-9.
  main_screen();
  ask_questions();
  // 10-12. From here on the disk changes, one installer at a time.
  platform::set_drive_making(true);
  std::unique_ptr<platform::FileLock> turn = take_turn();
  if (const char* message = look_again()) finish_install(5, message);
  state.stage = RunStage::changing;
  if (!platform::is_directory("c:\\bin") && !platform::make_directory("c:\\bin"))
    finish_install(5, "Can't create the c:\\bin directory");
  bool ask = copy_file(kInstalledFiles[0], 9, true) == 0;
  copy_file(kInstalledFiles[1], 11, ask);
  copy_file(kInstalledFiles[2], 13, ask);
  write_autoexec();
  turn.reset();
  // 13-15.
  write_at(28, 23, 7, "Press any to continue...");
  read_key(0);
  con.set_window(1, 1, 80, 25);
  startup_color();
  con.clear_window();
  run_reminder(hooks);
  // 16-19. The terminal came back with a new console: con is gone.
  final_text();
  state.stage = RunStage::installed;
  if (state.reboot_needed > 0) {
    Console& back = console();
    cursor_style(0);
    color(12);
    back.write_string("\r\n\n");
    back.write_string("You must re-boot for the new PATH and/or COLOR changes to take effect.");
    back.write_string("\n\n\r");
    remove_temp_file();
    if (read_key(0) != kEsc && hooks.restart) hooks.restart();
  }
  finish_install(0, nullptr);
}

}  // namespace install
