/*
 * Checks a text digit by digit, then against the range, and refuses it with a CalError;
 * count_check wraps the same check for CLI11.
 */
#include "cal/count_option.h"

#include "cal/commands.h"

namespace cal {

int parse_count(const std::string& text, const std::string& option, const std::string& unit, int low,
                int high) {
  long long value = 0;
  bool number = !text.empty() && text.size() <= 9;
  for (char c : text) {
    if (c < '0' || c > '9') number = false;
    else value = value * 10 + (c - '0');
  }
  // An empty text, a sign or a space is no number, so "-5" is refused even where low is negative.
  if (!number || value < low || value > high)
    throw CalError(exit_usage, option + " takes a number of " + unit + " from " + std::to_string(low) + " to " +
                                   std::to_string(high) + ", not '" + text + "'");
  return static_cast<int>(value);
}

CLI::Validator count_check(const std::string& option, const std::string& unit, int low, int high) {
  return CLI::Validator(
      [=](std::string& text) {
        // A refusal leaves as CalError, which CLI11 lets through to run_cal_program; the empty
        // string returned below means accepted.
        parse_count(text, option, unit, low, high);
        return std::string();
      },
      "in [" + std::to_string(low) + " - " + std::to_string(high) + "]");
}

}  // namespace cal
