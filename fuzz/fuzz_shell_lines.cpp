// Any start-up file: the reading ends, and it counts the marked line only
// where the file holds it as a whole line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "install/shell_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::string_view kLine = "[ -r 'x' ] && . 'x'  # added by velmor-install";
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!install::runs_line(text, kLine)) return 0;
  for (std::size_t at = 0; at <= text.size();) {
    const std::size_t end = text.find('\n', at);
    if (text.substr(at, end - at) == kLine) return 0;
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  std::abort();
}
