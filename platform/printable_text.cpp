#include "platform/printable_text.h"

namespace platform {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
constexpr std::size_t npos = std::string_view::npos;

bool in(char c, unsigned low, unsigned high) {
  const auto b = static_cast<unsigned char>(c);
  return b >= low && b <= high;
}

// The code point at text[at] and its length; 0 when the bytes there are
// not UTF-8 (overlong forms and surrogates included).
std::size_t utf8_at(std::string_view text, std::size_t at, char32_t& cp) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  char32_t least = 0;
  if (lead < 0x80) {
    cp = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, cp = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, cp = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, cp = lead & 0x07, least = 0x10000;
  } else {
    return 0;
  }
  if (text.size() - at < length) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if (!in(text[at + k], 0x80, 0xBF)) return 0;
    cp = (cp << 6) | (static_cast<unsigned char>(text[at + k]) & 0x3F);
  }
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return length;
}

bool is_control(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

// Past a CSI's parameters, intermediates and final byte, from `at` after
// its introducer; a sequence cut short ends where it stops.
std::size_t csi_end(std::string_view text, std::size_t at) {
  while (at < text.size() && in(text[at], 0x30, 0x3F)) ++at;
  while (at < text.size() && in(text[at], 0x20, 0x2F)) ++at;
  if (at < text.size() && in(text[at], 0x40, 0x7E)) ++at;
  return at;
}

// Past the BEL or ST (ESC \ or U+009C) that ends a control string, from
// `at` after its introducer. CAN, SUB and another ESC end it as a
// terminal does, before them; npos when nothing ends it.
std::size_t string_end(std::string_view text, std::size_t at) {
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '\a') return at + 1;
    if (c == '\x1B') return at + 1 < text.size() && text[at + 1] == '\\' ? at + 2 : at;
    if (c == '\x18' || c == '\x1A') return at;
    if (c == '\xC2' && at + 1 < text.size() && text[at + 1] == '\x9C') return at + 2;
  }
  return npos;
}

// Where the control at `at` (cp, of `length` bytes) ends, with the rest of
// the sequence it starts.
std::size_t control_end(std::string_view text, std::size_t at, char32_t cp, std::size_t length) {
  std::size_t next = at + length;
  if (cp == 0x1B) {
    if (next >= text.size()) return next;
    const char c = text[next];
    if (in(c, 0x20, 0x2F)) {  // ESC, intermediates, a final byte: ESC ( B
      while (next < text.size() && in(text[next], 0x20, 0x2F)) ++next;
      return next < text.size() && in(text[next], 0x30, 0x7E) ? next + 1 : next;
    }
    if (in(c, 0x30, 0x3F) || in(c, 0x60, 0x7E)) return next + 1;  // ESC 7, ESC c
    if (!in(c, 0x40, 0x5F)) return next;
    // ESC [, ESC ], ESC P...: the 7-bit forms of the C1 codes 80h-9Fh.
    cp = static_cast<unsigned char>(c) + 0x40;
    ++next;
  }
  switch (cp) {
    case 0x9B:  // CSI
      return csi_end(text, next);
    case 0x90:  // DCS
    case 0x98:  // SOS
    case 0x9D:  // OSC
    case 0x9E:  // PM
    case 0x9F: {  // APC
      // A string nothing ends is not one: its text stays, shown as text.
      const std::size_t end = string_end(text, next);
      return end == npos ? next : end;
    }
    default:
      return next;
  }
}

}  // namespace

std::string printable_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    char32_t cp = 0;
    const std::size_t length = utf8_at(text, at, cp);
    if (length == 0) {
      out += kReplacement;
      ++at;
    } else if (is_control(cp)) {
      out += kReplacement;
      at = control_end(text, at, cp, length);
    } else {
      out.append(text, at, length);
      at += length;
    }
  }
  return out;
}

std::string printable_lines(std::string_view message) {
  std::string out;
  out.reserve(message.size());
  for (;;) {
    const std::size_t end = message.find('\n');
    std::string_view line = message.substr(0, end);
    if (end != npos && line.ends_with('\r')) line.remove_suffix(1);
    out += printable_text(line);
    if (end == npos) return out;
    out += '\n';
    message.remove_prefix(end + 1);
    if (message.starts_with('\r')) message.remove_prefix(1);
  }
}

void print_message(std::FILE* stream, std::string_view message) {
  std::string text = printable_lines(message);
  text += '\n';
  std::fwrite(text.data(), 1, text.size(), stream);
}

}  // namespace platform
