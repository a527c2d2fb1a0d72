#include "platform/terminal/terminal_caps.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// The entries every Debian system carries (ncurses-base).
TEST(TerminalCaps, WhatTerminfoSaysAndPlainVt100Otherwise) {
  struct Case {
    const char* term;
    bool screen, colour, alternate, visibility, shape, mouse;
  };
  const Case cases[] = {
      {nullptr, true, false, false, false, false, false},  // unset: plain, monochrome
      {"", true, false, false, false, false, false},
      {"no-such-terminal", true, true, false, false, false, false},  // plain, SGR colours
      {"dumb", false, false, false, false, false, false},  // no cursor addressing
      {"vt100", true, false, false, false, false, false},
      {"vt220", true, false, false, true, false, false},
      {"ansi", true, true, false, false, false, false},
      {"xterm-mono", true, false, true, false, false, true},
      {"xterm", true, true, true, true, true, true},
      {"xterm-256color", true, true, true, true, true, true},
      {"screen", true, true, true, true, false, true},
      {"tmux-256color", true, true, true, true, true, true},
      {"rxvt-unicode", true, true, true, true, false, true},
      {"linux", true, true, false, true, true, false},  // mouse only through a daemon
  };
  for (const Case& c : cases) {
    const char* name = c.term ? c.term : "unset";
    TerminalCaps caps = terminal_caps(c.term);
    EXPECT_EQ(caps.screen, c.screen) << name;
    EXPECT_EQ(caps.colour, c.colour) << name;
    EXPECT_EQ(video_mode_of(caps), c.colour ? 3 : 7) << name;
    EXPECT_EQ(caps.alternate_screen, c.alternate) << name;
    EXPECT_EQ(caps.cursor_visibility, c.visibility) << name;
    EXPECT_EQ(caps.cursor_shape, c.shape) << name;
    EXPECT_EQ(caps.mouse, c.mouse) << name;
    EXPECT_EQ(caps.linux_console, std::string_view(name) == "linux") << name;
  }
  // Asking twice gives the same: nothing of one entry stays for the next.
  EXPECT_EQ(terminal_caps("xterm"), terminal_caps("xterm"));
  EXPECT_EQ(terminal_caps("vt100").alternate_screen, false);
}

}  // namespace
}  // namespace platform
