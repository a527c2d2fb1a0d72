#include "platform/terminal/mouse_driver.h"

#include <algorithm>

namespace platform {

void MouseDriver::clamp() {
  x_ = std::clamp(x_, min_x_, std::max(min_x_, max_x_));
  y_ = std::clamp(y_, min_y_, std::max(min_y_, max_y_));
}

void MouseDriver::call(int& ax, int& bx, int& cx, int& dx) {
  if (buttons_ == 0) {
    if (ax == 0) ax = 0;  // reset: no driver
    return;
  }
  switch (ax) {
    case 0:  // reset and status
      show_level_ = -1;
      min_x_ = 0, max_x_ = 79 * 8, min_y_ = 0, max_y_ = 24 * 8;
      x_ = 40 * 8, y_ = 12 * 8;
      state_ = 0;
      for (int& p : presses_) p = 0;
      ax = -1;
      bx = buttons_;
      break;
    case 1:  // show pointer
      if (show_level_ < 0) ++show_level_;
      break;
    case 2:  // hide pointer
      --show_level_;
      break;
    case 3:  // position and button state
      bx = state_;
      cx = x_;
      dx = y_;
      break;
    case 4:  // move pointer
      x_ = cx;
      y_ = dx;
      clamp();
      break;
    case 5: {  // press information for button BX; clears its counter
      int which = bx;
      ax = state_;
      if (which < 0 || which > 2) {
        bx = 0;
        break;
      }
      bx = presses_[which];
      cx = press_x_[which];
      dx = press_y_[which];
      presses_[which] = 0;
      break;
    }
    case 7:  // horizontal limits
      min_x_ = std::min(cx, dx);
      max_x_ = std::max(cx, dx);
      clamp();
      break;
    case 8:  // vertical limits
      min_y_ = std::min(cx, dx);
      max_y_ = std::max(cx, dx);
      clamp();
      break;
    default:
      break;
  }
}

void MouseDriver::pointer_at(int column, int row) {
  x_ = (column - 1) * 8;
  y_ = (row - 1) * 8;
  clamp();
}

void MouseDriver::button(int which, bool down, int column, int row) {
  pointer_at(column, row);
  if (which < 0 || which > 2) return;
  if (down) {
    state_ |= 1 << which;
    if (presses_[which] < 32767) ++presses_[which];
    // A DOS pointer could not leave its area; a terminal's can, and the
    // press happened where the user clicked, not on the area's edge where
    // the drawn pointer stops.
    press_x_[which] = (column - 1) * 8;
    press_y_[which] = (row - 1) * 8;
  } else {
    state_ &= ~(1 << which);
  }
}

}  // namespace platform
