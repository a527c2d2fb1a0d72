#include "platform/terminal/keyboard_flags.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// Outside the Linux console the state is remembered, so a caller that
// saves, changes and restores Caps Lock gets back what it set.
TEST(KeyboardFlags, CapsLockKeepsWhatWasSet) {
  bool saved = caps_lock_state();
  set_caps_lock_state(true);
  EXPECT_TRUE(caps_lock_state());
  set_caps_lock_state(false);
  EXPECT_FALSE(caps_lock_state());
  set_caps_lock_state(saved);
}

}  // namespace
}  // namespace platform
