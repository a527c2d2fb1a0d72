#pragma once
// The help screen listing the command-line options: shown for -h and "?"
// (it then ends the program after a key) and from the main menu.

namespace app {

// Waits for a key or a click; returns only when the main menu runs.
void help_screen();

}  // namespace app
