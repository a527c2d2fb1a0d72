#pragma once
// The Caps Lock state of the BIOS keyboard flags. On the Linux console it
// is the real keyboard's; elsewhere it cannot be reached, and a remembered
// state (off at start) stands in for it.
namespace platform {

bool caps_lock_state();
void set_caps_lock_state(bool on);

}  // namespace platform
