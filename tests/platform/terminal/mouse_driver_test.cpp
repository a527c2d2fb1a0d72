#include "platform/terminal/mouse_driver.h"

#include <gtest/gtest.h>

namespace {

struct Registers {
  int ax = 0, bx = 0, cx = 0, dx = 0;
};

Registers call(platform::MouseDriver& driver, int ax, int bx = 0, int cx = 0, int dx = 0) {
  Registers r{ax, bx, cx, dx};
  driver.call(r.ax, r.bx, r.cx, r.dx);
  return r;
}

TEST(MouseDriver, ResetPositionAndPresses) {
  platform::MouseDriver none(0);
  EXPECT_EQ(call(none, 0).ax, 0);
  platform::MouseDriver driver(3);
  Registers reset = call(driver, 0);
  EXPECT_EQ(reset.ax, -1);
  EXPECT_EQ(reset.bx, 3);
  driver.button(1, true, 10, 5);
  driver.button(1, false, 10, 5);
  Registers press = call(driver, 5, 1);
  EXPECT_EQ(press.bx, 1);
  EXPECT_EQ(press.cx / 8 + 1, 10);
  EXPECT_EQ(press.dx / 8 + 1, 5);
  EXPECT_EQ(call(driver, 5, 1).bx, 0);  // the counter was cleared
  // Show and hide pair like the DOS driver's counter.
  call(driver, 1);
  call(driver, 1);
  EXPECT_TRUE(driver.pointer_shown());
  call(driver, 2);
  EXPECT_FALSE(driver.pointer_shown());
}

TEST(MouseDriver, LimitsKeepThePointerButPressesKeepTheirCell) {
  platform::MouseDriver driver(3);
  call(driver, 0);
  call(driver, 7, 0, (30 - 1) * 8, (52 - 1) * 8);
  call(driver, 8, 0, (12 - 1) * 8, (12 - 1) * 8);
  call(driver, 4, 0, 60 * 8 - 1, 3 * 8 - 1);  // move to (60, 3): lands on the edge
  EXPECT_EQ(driver.pointer_column(), 52);
  EXPECT_EQ(driver.pointer_row(), 12);
  // A terminal's pointer can leave the area: the click happened on row 20
  // and is reported there, while the drawn pointer stays on row 12.
  driver.button(0, true, 33, 20);
  driver.button(0, false, 33, 20);
  Registers outside = call(driver, 5, 0);
  EXPECT_EQ(outside.bx, 1);
  EXPECT_EQ(outside.cx / 8 + 1, 33);
  EXPECT_EQ(outside.dx / 8 + 1, 20);
  EXPECT_EQ(driver.pointer_row(), 12);
  Registers position = call(driver, 3);
  EXPECT_EQ(position.dx / 8 + 1, 12);
  driver.button(0, true, 33, 12);
  driver.button(0, false, 33, 12);
  Registers press = call(driver, 5, 0);
  EXPECT_EQ(press.bx, 1);
  EXPECT_EQ(press.cx / 8 + 1, 33);
  driver.button(1, true, 5, 20);  // the right button cancels from anywhere
  EXPECT_EQ(call(driver, 5, 1).bx, 1);
}

}  // namespace
