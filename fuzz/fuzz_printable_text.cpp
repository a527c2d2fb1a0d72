// Outside text of any bytes comes out as valid UTF-8 that holds no control
// a terminal would act on, and filtering it again changes nothing.
#include <cstddef>
#include <cstdint>
#include <string>

#include "interop/cp437_text.h"
#include "platform/printable_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::string out = platform::printable_text(input);
  if (interop::utf8_error_at(out) != std::string::npos) __builtin_trap();
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto b = static_cast<unsigned char>(out[i]);
    if (b < 0x20 || b == 0x7F) __builtin_trap();
    if (b == 0xC2 && i + 1 < out.size() && static_cast<unsigned char>(out[i + 1]) < 0xA0) __builtin_trap();
  }
  if (platform::printable_text(out) != out) __builtin_trap();
  const std::string lines = platform::printable_lines(input);
  for (char c : lines)
    if ((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7F) __builtin_trap();
  return 0;
}
