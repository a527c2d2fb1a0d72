#pragma once
// Which lines of a shell start-up file the shell reads as commands of their
// own: not the body of a here-document, not a comment, not a line inside
// an open quote or command substitution, not a line that a backslash joins
// to the one before.
#include <string_view>

namespace install {

// The text holds line (its line end left out) as a whole line that the
// shell runs.
bool runs_line(std::string_view text, std::string_view line);

}  // namespace install
