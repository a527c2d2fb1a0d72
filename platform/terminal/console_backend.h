#pragma once
// What a console backend does for the Console facade: show the facade's
// 80 x 25 cells, deliver keystrokes as DOS bytes, wait, sound the speaker,
// and carry the mouse driver. The facade owns the cells; a backend only
// shows them.
#include <cstdint>

#include "platform/terminal/mouse_driver.h"

namespace platform {

constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;

struct ScreenCell {
  std::uint8_t ch = ' ';     // code page 437
  std::uint8_t attr = 0x07;  // bits 0-3 foreground, 4-6 background, 7 blink
  bool operator==(const ScreenCell&) const = default;
};

struct CursorState {
  int column = 1, row = 1;  // absolute, 1-based
  int start = 6, end = 7;   // scan lines; start bit 5 (20h) set = hidden
  bool operator==(const CursorState&) const = default;
};

// read_key_byte's value for a character of a paste: this + its code page
// 437 byte, or + 256 for a character the page lacks.
constexpr int kPastedByte = 0x1000;

class ConsoleBackend {
 public:
  virtual ~ConsoleBackend() = default;

  // Whether pasted characters are wanted now (a field is being edited).
  // While they are not, a paste waiting before the next keystroke is
  // dropped unread: at a menu or a question a paste does nothing.
  void accept_paste(bool yes) { paste_accepted_ = yes; }

  // Brings the shown screen up to date with cells (row-major, 80 x 25).
  virtual void present(const ScreenCell* cells, const CursorState& cursor) = 0;

  // True when a keystroke byte waits; reads pending terminal input without
  // blocking, so mouse reports reach the driver while a screen polls.
  virtual bool key_ready() = 0;
  // Next keystroke byte, waiting for one: plain keys as their code,
  // extended keys as 0 followed by the PC scan code, and, while accepted,
  // a pasted character as kPastedByte + its code.
  virtual int read_key_byte() = 0;

  // Blocks until input may have come (a keystroke byte waits, a mouse
  // button reached the driver), a signal asked for something, or timeout_ms
  // passed (negative: no limit); what arrives meanwhile is handled as
  // pause_ms handles it. The milliseconds it waited. The caller looks with
  // key_ready and the mouse: a return with neither is no error.
  virtual int wait_input(int timeout_ms) = 0;

  virtual void pause_ms(int ms) = 0;
  virtual void speaker_on(int hz) = 0;
  virtual void speaker_off() = 0;

  virtual MouseDriver& mouse() = 0;

  // 3 for a display that shows colours, 7 for one that does not.
  virtual int video_mode() const = 0;

  // True when a real terminal shows the screen (stdin and stdout are one).
  virtual bool has_terminal() const = 0;

  // Called before an operation that needs a real screen (a key, a box, the
  // opening effect); a backend without one ends the program.
  virtual void require_screen() = 0;

  // What is drawn from now on is a report that must stay readable after
  // the end (finish writes it). A backend that has not taken the terminal
  // over yet leaves it alone until then: no full screen for an instant.
  virtual void begin_report() {}

  // The end of the program: hand the terminal back and leave the rows of
  // the final screen readable where the backend can. Idempotent.
  virtual void finish(const ScreenCell* cells) = 0;

 protected:
  bool paste_accepted_ = false;
};

}  // namespace platform
