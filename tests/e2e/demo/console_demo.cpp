// A small program on the terminal console for the end-to-end tests of the
// backend itself: it draws, echoes keys and clicks, and ends in the ways a
// real program can (normal end, fatal error, crash).
//   console_demo keys    draw, then echo every KeyCode until "q"
//   console_demo report  write three lines and end, as a report does
//   console_demo blank   end without drawing
// Keys in "keys" mode: q end, f fatal error, s SIGSEGV, a abort, c show the
// cursor, p show the mouse pointer, w wait 2 s in a pause.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/fatal.h"
#include "platform/terminal/terminal_console.h"
#include "screen/console.h"

namespace {

std::unique_ptr<platform::ConsoleBackend> backend;
std::unique_ptr<Console> screen;

void report_fatal(const char* message) {
  screen->set_window(1, 1, 80, 25);
  screen->set_attribute(0x07);
  screen->clear_window();
  screen->move_cursor(1, 3);
  screen->write_formatted("   DEMO ERROR: %s", message);
  screen->finish();
}

int read_key() {
  int byte = screen->read_raw_key();
  return byte == 0 ? 256 + screen->read_raw_key() : byte;
}

void show_status(int row, const char* text) {
  screen->move_cursor(1, row);
  screen->set_attribute(0x07);
  screen->clear_eol();
  screen->write_string(text);
}

int keys_mode() {
  screen->set_attribute(0x1E);
  screen->clear_window();
  screen->write_string("VELMOR console demo");
  screen->move_cursor(1, 2);
  screen->set_attribute(0x4F);
  screen->write_string("\xc9\xcd\xcd\xbb \x10\x11 \x82");
  char line[80];
  std::snprintf(line, sizeof line, "mode %d buttons %d", backend->video_mode(),
                backend->mouse().buttons());
  show_status(3, line);
  screen->set_cursor_kind(0);
  std::string history = "keys:";
  for (;;) {
    while (!screen->key_ready()) {
      int ax = 5, bx = 0, cx = 0, dx = 0;
      screen->mouse().call(ax, bx, cx, dx);
      if (bx > 0) {
        std::snprintf(line, sizeof line, "click %d,%d", cx / 8 + 1, dx / 8 + 1);
        show_status(6, line);
      }
      screen->pause_ms(3);
    }
    int key = read_key();
    std::snprintf(line, sizeof line, "key %d", key);
    show_status(4, line);
    history += " " + std::to_string(key);
    show_status(5, history.c_str());
    switch (key) {
      case 'q':
        screen->set_attribute(0x07);
        screen->clear_window();
        screen->move_cursor(1, 1);
        screen->write_string("demo ended");
        screen->finish();
        return 0;
      case 'f': fatal_error("demo fatal %d", 7);
      case 's': std::raise(SIGSEGV); break;
      case 'a': std::abort();
      case 'c':
        screen->move_cursor(10, 4);
        screen->set_cursor_kind(2);
        break;
      case 'p': {
        int ax = 1, bx = 0, cx = 0, dx = 0;
        screen->mouse().call(ax, bx, cx, dx);
        break;
      }
      case 'w':
        show_status(7, "pausing");
        screen->pause_ms(2000);
        show_status(7, "paused");
        break;
      default: break;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  platform::ignore_interrupt_keys();
  backend = platform::make_terminal_console();
  screen = std::make_unique<Console>(*backend);
  install_console(screen.get());
  set_fatal_handler(report_fatal);
  const char* mode = argc > 1 ? argv[1] : "keys";
  if (std::strcmp(mode, "report") == 0) {
    screen->write_string("first line\r\n");
    screen->set_attribute(0x1E);
    screen->write_string("second \xc9\xcd\xbb\r\n");
    screen->set_attribute(0x07);
    screen->write_string("third line");
    screen->finish();
    return 0;
  }
  if (std::strcmp(mode, "blank") == 0) {
    screen->finish();
    return 0;
  }
  return keys_mode();
}
