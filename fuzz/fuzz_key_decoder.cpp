// Terminal input is outside input: any bytes, split anywhere, at any time.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks UTF-8 and the read sizes; the rest is the input.
  const std::uint8_t control = data[0];
  platform::KeyDecoder decoder((control & 1) != 0);
  std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<platform::DecodedInput> out;
  std::int64_t now = 0;
  std::size_t chunk = (control >> 1) % 7 + 1;
  while (!bytes.empty()) {
    std::size_t n = chunk < bytes.size() ? chunk : bytes.size();
    decoder.feed(bytes.substr(0, n), now, out);
    bytes.remove_prefix(n);
    now += (control & 0x80) ? 60 : 3;
    decoder.expire(now, out);
  }
  decoder.expire(now + platform::KeyDecoder::kEscTimeoutMs, out);
  if (decoder.pending()) __builtin_trap();
  for (const platform::DecodedInput& in : out) {
    if (in.kind == platform::DecodedInput::kKey && (in.key < 1 || in.key > 511)) __builtin_trap();
    if (in.kind == platform::DecodedInput::kMouse && (in.mouse.column < 1 || in.mouse.row < 1))
      __builtin_trap();
  }
  return 0;
}
