#pragma once
// Text from outside the program (a server's answer, a file and its name,
// the settings, the command line) printed as text: no byte of it may reach
// a terminal as a command (a window title set, the screen cleared, an
// answer typed into the shell).
#include <cstdio>
#include <string>
#include <string_view>

namespace platform {

// Each control becomes one U+FFFD: the C0 codes (line ends and tabs too),
// DEL, the C1 codes U+0080-U+009F, and each escape sequence whole (CSI, the
// OSC, DCS, SOS, PM and APC strings up to BEL or ST, the short ESC ones),
// in its ESC and its C1 form. A byte that is not part of valid UTF-8
// becomes U+FFFD too; printable UTF-8 stays as it is.
std::string printable_text(std::string_view text);

// A message of the program's own lines, each one printable_text: its line
// ends stay, the screen's "\n\r" and "\r\n" written as '\n'.
std::string printable_lines(std::string_view message);

// printable_lines(message) and a line end, to the stream.
void print_message(std::FILE* stream, std::string_view message);

}  // namespace platform
