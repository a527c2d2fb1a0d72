// Any description and search text: the matcher agrees with a plain
// dynamic-programming glob matcher on the search's pattern "*" T "*".
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "screens/event_search.h"

using namespace screens;

namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c; }

// Whole-text match: "*" any run, "?" one character, a-z without case.
bool glob(const std::string& text, const std::string& pattern) {
  const std::size_t n = text.size(), m = pattern.size();
  // row[j]: text[0, i) matches pattern[0, j).
  std::vector<char> row(m + 1, 0), next(m + 1, 0);
  row[0] = 1;
  for (std::size_t j = 1; j <= m; ++j) row[j] = row[j - 1] && pattern[j - 1] == '*';
  for (std::size_t i = 1; i <= n; ++i) {
    next[0] = 0;
    for (std::size_t j = 1; j <= m; ++j) {
      const char p = pattern[j - 1];
      if (p == '*') next[j] = next[j - 1] || row[j];
      else next[j] = row[j - 1] && (p == '?' || upper(p) == upper(text[i - 1]));
    }
    row.swap(next);
  }
  return row[m] != 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The description, a zero byte, the search text; no zero inside either.
  std::string text, term;
  std::size_t i = 0;
  for (; i < size && data[i] != 0; ++i) text += static_cast<char>(data[i]);
  for (++i; i < size && data[i] != 0; ++i) term += static_cast<char>(data[i]);
  const std::string pattern = "*" + term + "*";
  const int result = wildcard_match(text.c_str(), pattern.c_str());
  if (text.find_first_of("*?") != std::string::npos) {
    if (result != 2) std::abort();
  } else if (result != (glob(text, pattern) ? 0 : 1)) {
    std::abort();
  }
  return 0;
}
