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
std::unique_ptr<screen::Console> demo_console;

void report_fatal(const char* message) {
  demo_console->set_window(1, 1, 80, 25);
  demo_console->set_attribute(0x07);
  demo_console->clear_window();
  demo_console->move_cursor(1, 3);
  demo_console->write_formatted("   DEMO ERROR: %s", message);
  demo_console->finish();
}

int read_key() {
  int byte = demo_console->read_raw_key();
  return byte == 0 ? 256 + demo_console->read_raw_key() : byte;
}

void show_status(int row, const char* text) {
  demo_console->move_cursor(1, row);
  demo_console->set_attribute(0x07);
  demo_console->clear_eol();
  demo_console->write_string(text);
}

int keys_mode() {
  demo_console->set_attribute(0x1E);
  demo_console->clear_window();
  demo_console->write_string("VELMOR console demo");
  demo_console->move_cursor(1, 2);
  demo_console->set_attribute(0x4F);
  demo_console->write_string("\xc9\xcd\xcd\xbb \x10\x11 \x82");
  char line[80];
  std::snprintf(line, sizeof line, "mode %d buttons %d", backend->video_mode(),
                backend->mouse().buttons());
  show_status(3, line);
  demo_console->set_cursor_kind(0);
  std::string history = "keys:";
  for (;;) {
    while (!demo_console->key_ready()) {
      int ax = 5, bx = 0, cx = 0, dx = 0;
      demo_console->mouse().call(ax, bx, cx, dx);
      if (bx > 0) {
        std::snprintf(line, sizeof line, "click %d,%d", cx / 8 + 1, dx / 8 + 1);
        show_status(6, line);
      }
      demo_console->pause_ms(3);
    }
    int key = read_key();
    std::snprintf(line, sizeof line, "key %d", key);
    show_status(4, line);
    history += " " + std::to_string(key);
    show_status(5, history.c_str());
    switch (key) {
      case 'q':
        demo_console->set_attribute(0x07);
        demo_console->clear_window();
        demo_console->move_cursor(1, 1);
        demo_console->write_string("demo ended");
        demo_console->finish();
        return 0;
      case 'f': fatal_error("demo fatal %d", 7);
      case 's': std::raise(SIGSEGV); break;
      case 'a': std::abort();
      case 'c':
        demo_console->move_cursor(10, 4);
        demo_console->set_cursor_kind(2);
        break;
      case 'p': {
        int ax = 1, bx = 0, cx = 0, dx = 0;
        demo_console->mouse().call(ax, bx, cx, dx);
        break;
      }
      case 'w':
        show_status(7, "pausing");
        demo_console->pause_ms(2000);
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
  demo_console = std::make_unique<screen::Console>(*backend);
  screen::install_console(demo_console.get());
  set_fatal_handler(report_fatal);
  const char* mode = argc > 1 ? argv[1] : "keys";
  if (std::strcmp(mode, "report") == 0) {
    demo_console->write_string("first line\r\n");
    demo_console->set_attribute(0x1E);
    demo_console->write_string("second \xc9\xcd\xbb\r\n");
    demo_console->set_attribute(0x07);
    demo_console->write_string("third line");
    demo_console->finish();
    return 0;
  }
  if (std::strcmp(mode, "blank") == 0) {
    demo_console->finish();
    return 0;
  }
  return keys_mode();
}
