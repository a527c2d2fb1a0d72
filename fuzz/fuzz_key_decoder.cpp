// Terminal input is outside input: any bytes, split anywhere, at any time.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/key_decoder.h"

namespace {

using platform::DecodedInput;
using platform::KeyDecoder;

void check(const std::vector<DecodedInput>& out) {
  for (const DecodedInput& in : out) {
    if (in.kind == DecodedInput::kKey && (in.key < 1 || in.key > 511)) __builtin_trap();
    if (in.kind == DecodedInput::kPaste && (in.key < 0x20 || in.key > 256 || in.key == 0x7F))
      __builtin_trap();
    if (in.kind == DecodedInput::kMouse && (in.mouse.column < 1 || in.mouse.row < 1))
      __builtin_trap();
  }
}

// Feeds bytes in reads of `chunk` bytes, `step` ms apart, from `now` on.
void feed_all(KeyDecoder& decoder, std::string_view bytes, std::size_t chunk, std::int64_t step,
              std::int64_t& now, std::vector<DecodedInput>& out) {
  while (!bytes.empty()) {
    std::size_t n = chunk < bytes.size() ? chunk : bytes.size();
    decoder.feed(bytes.substr(0, n), now, out);
    bytes.remove_prefix(n);
    now += step;
    decoder.expire(now, out);
  }
  now += KeyDecoder::kPasteTimeoutMs;  // long enough for a paste left open too
  decoder.expire(now, out);
  if (decoder.pending()) __builtin_trap();
}

// A bracketed paste of text taken from the input, without its end marker.
std::string bracketed_paste(std::string_view text) {
  std::string inside(text);
  for (std::size_t at; (at = inside.find("\x1b[201~")) != std::string::npos;) inside.erase(at, 6);
  return "\x1b[200~" + inside + "\x1b[201~";
}

// A whole control string as terminals send them: the introducer, text
// taken from the input (without the bytes that would end it) and BEL or ST.
std::string control_string(std::uint8_t pick, std::string_view text) {
  static constexpr char kIntroducers[] = {']', 'P', 'X', '^', '_'};
  std::string s = "\x1b";
  s += kIntroducers[pick % 5];
  for (char c : text)
    if (c != '\a' && c != '\x1b') s += c;
  s += (pick & 8) ? "\a" : "\x1b\\";
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // The first byte picks a paste or a control string and the read sizes,
  // the second the control string's kind and where the input is cut
  // around it; the rest is input.
  const std::uint8_t control = data[0];
  const std::uint8_t pick = data[1];
  const bool paste = (control & 1) != 0;
  const std::size_t chunk = (control >> 1) % 7 + 1;
  const std::int64_t step = (control & 0x80) ? 60 : 3;
  std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);

  KeyDecoder decoder;
  std::vector<DecodedInput> out;
  std::int64_t now = 0;
  feed_all(decoder, bytes, chunk, step, now, out);
  check(out);

  // Once everything before it is decoded, a whole control string and a
  // lone ST give no key, a paste nothing but pasted characters, in one read
  // or split into many, and what follows decodes as if they had not been
  // there.
  const std::size_t cut = bytes.size() * (pick >> 4) / 16;
  const std::string_view head = bytes.substr(0, cut), tail = bytes.substr(cut);
  KeyDecoder with_string, plain;
  std::vector<DecodedInput> got, want;
  std::int64_t t1 = 0, t2 = 0;
  feed_all(with_string, head, chunk, step, t1, got);
  feed_all(plain, head, chunk, step, t2, want);
  const std::size_t before = got.size();
  if (paste) {
    feed_all(with_string, bracketed_paste(tail.substr(0, 300)), chunk, 3, t1, got);
    for (std::size_t i = before; i < got.size(); ++i)
      if (got[i].kind != DecodedInput::kPaste) __builtin_trap();
    check(got);
    got.resize(before);
  } else {
    feed_all(with_string, control_string(pick, tail.substr(0, 300)), chunk, 3, t1, got);
  }
  feed_all(with_string, "\x1b\\", chunk, 3, t1, got);  // ST alone is no Esc either
  if (got.size() != before) __builtin_trap();
  feed_all(with_string, tail, chunk, step, t1, got);
  feed_all(plain, tail, chunk, step, t2, want);
  if (got != want) __builtin_trap();
  // Whatever came before, a lone Esc is still the Esc key after its wait.
  const std::size_t seen = got.size();
  feed_all(with_string, "\x1b", chunk, step, t1, got);
  if (got.size() != seen + 1 || got.back().kind != DecodedInput::kKey || got.back().key != 27)
    __builtin_trap();
  return 0;
}
