#pragma once
// What a terminal can do, as its terminfo entry tells: the backend sends a
// sequence only where the terminal has it.

namespace platform {

struct TerminalCaps {
  bool screen = true;              // cursor addressing; without it no full screen at all
  bool colour = true;              // eight colours or more
  bool alternate_screen = false;
  bool cursor_visibility = false;  // the cursor can be hidden and shown again
  bool cursor_shape = false;       // block and underline can be chosen
  bool mouse = false;              // xterm mouse reports
  bool linux_console = false;      // its own sequence for the cursor's shape
  bool operator==(const TerminalCaps&) const = default;
};

// term: the value of TERM, null when unset. A terminal terminfo does not
// know, or none named, is a plain VT100: cursor addressing and SGR only,
// in colour unless TERM is unset.
TerminalCaps terminal_caps(const char* term);

// Video mode of the screen: 3 for a terminal that shows colours, 7 else.
inline int video_mode_of(const TerminalCaps& caps) { return caps.colour ? 3 : 7; }

}  // namespace platform
