// Descriptions from other programs' files arrive as UTF-8 of any quality:
// every byte string is refused or becomes code page 437 that comes back
// through UTF-8 unchanged, and a cut description stays within 70 bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "interop/cp437_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const interop::Cp437Text text = interop::utf8_to_cp437(input);
  if (text.valid != (interop::utf8_error_at(input) == std::string::npos)) __builtin_trap();
  if (!text.valid) return 0;
  if (text.text.find('\0') != std::string::npos && input.find('\0') == std::string::npos)
    __builtin_trap();
  const interop::Cp437Text back = interop::utf8_to_cp437(interop::cp437_to_utf8(text.text));
  if (!back.valid || back.approximated || back.text != text.text) __builtin_trap();
  if (interop::fit_description(text.text).size() > 70) __builtin_trap();
  return 0;
}
