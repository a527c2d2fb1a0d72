#include "platform/terminal/keyboard_flags.h"

#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace platform {
namespace {
bool remembered_caps_lock = false;

// The console's keyboard flags (low three bits; the defaults above them),
// or -1 when standard input is not a Linux virtual console.
int console_flags() {
  char flags = 0;
  if (::ioctl(STDIN_FILENO, KDGKBLED, &flags) != 0) return -1;
  return static_cast<unsigned char>(flags);
}
}  // namespace

bool caps_lock_state() {
  int flags = console_flags();
  if (flags < 0) return remembered_caps_lock;
  return flags & K_CAPSLOCK;
}

void set_caps_lock_state(bool on) {
  remembered_caps_lock = on;
  int flags = console_flags();
  if (flags < 0) return;
  flags = on ? (flags | K_CAPSLOCK) : (flags & ~K_CAPSLOCK);
  ::ioctl(STDIN_FILENO, KDSKBLED, static_cast<unsigned long>(flags));
}

}  // namespace platform
