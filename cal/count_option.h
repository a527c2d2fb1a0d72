#pragma once
// Options that take a whole number (--days, --months, --wait): a text that
// is no number in range is refused by a message that says what the option
// takes, not by the command-line library's words.
#include <CLI/CLI.hpp>
#include <string>

namespace cal {

// text as a number of unit from low to high; otherwise a CalError such as
// "--months takes a number of months from 1 to 1200, not 'abc'".
int parse_count(const std::string& text, const std::string& option, const std::string& unit, int low,
                int high);

// The same check for an option CLI11 reads into an int.
CLI::Validator count_check(const std::string& option, const std::string& unit, int low, int high);

}  // namespace cal
