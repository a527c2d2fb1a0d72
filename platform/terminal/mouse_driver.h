#pragma once
// The int 33h mouse driver stood in by a small driver of our own. Backends
// feed it the pointer's cell and button presses; the toolkit talks to it
// only through call(), with the registers of the DOS driver.
#include <cstdint>

namespace platform {

class MouseDriver {
 public:
  // buttons: what function 0 reports; 0 = no mouse (every call a no-op).
  explicit MouseDriver(int buttons = 0) : buttons_(buttons) {}

  // int 33h with AX = function; the registers after the call come back.
  // Functions 0 reset, 1 show, 2 hide, 3 position and buttons, 4 move to,
  // 5 press information, 7 horizontal limits, 8 vertical limits.
  void call(int& ax, int& bx, int& cx, int& dx);

  // Backend side: the pointer moved to a text cell (1-based).
  void pointer_at(int column, int row);
  // Backend side: button 0 left, 1 right, 2 middle went down or up at a
  // cell. The pointer stays inside its limits; function 5 reports the
  // press where it happened, which may lie outside them.
  void button(int which, bool down, int column, int row);

  int buttons() const { return buttons_; }
  // Function 0 gives the same answer for the whole run: asking again after
  // a pause, as for a DOS driver still coming up, changes nothing.
  bool answer_is_final() const { return true; }
  void set_buttons(int buttons) { buttons_ = buttons; }
  bool pointer_shown() const { return show_level_ >= 0 && buttons_ > 0; }
  int pointer_column() const { return x_ / 8 + 1; }
  int pointer_row() const { return y_ / 8 + 1; }

 private:
  void clamp();

  int buttons_;
  int show_level_ = -1;  // the DOS driver's counter: shown at 0, hidden below
  int x_ = 0, y_ = 0;    // pixels, 8 a text cell
  int min_x_ = 0, max_x_ = 79 * 8, min_y_ = 0, max_y_ = 24 * 8;
  int state_ = 0;        // bit per button held down
  int presses_[3] = {0, 0, 0};
  int press_x_[3] = {0, 0, 0}, press_y_[3] = {0, 0, 0};
};

}  // namespace platform
