#pragma once
// What a test of a program's output looks for: a byte a terminal would act
// on. Written apart from the program's own filter, so that it checks it.
#include <string>

namespace test_support {

// The first such byte of the text, described; "" when there is none. Line
// feeds are a program's own; any other C0 code, DEL, a C1 code as UTF-8
// (U+0080-U+009F) and a byte outside valid UTF-8 count.
inline std::string control_in(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    const std::string where = " at " + std::to_string(i);
    if ((b < 0x20 && b != '\n') || b == 0x7F) return "control byte " + std::to_string(b) + where;
    if (b < 0x80) {
      ++i;
      continue;
    }
    const std::size_t length = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
    if (length == 0 || text.size() - i < length) return "not UTF-8" + where;
    char32_t cp = b & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return "not UTF-8" + where;
      cp = (cp << 6) | (next & 0x3F);
    }
    const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return "not UTF-8" + where;
    if (cp <= 0x9F) return "C1 control " + std::to_string(cp) + where;
    i += length;
  }
  return "";
}

}  // namespace test_support
