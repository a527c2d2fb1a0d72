#include "platform/terminal/key_decoder.h"

#include <cstdlib>

#include "platform/cp437.h"

namespace platform {
namespace {

// A sequence longer than any a terminal sends is garbage: drop it rather
// than wait for a final byte that never comes.
constexpr std::size_t kMaxSequence = 64;

DecodedInput key(int code) { return {DecodedInput::kKey, code, {}}; }
DecodedInput extended(int scan_code) { return key(256 + scan_code); }

// The PC scan code of Alt with a letter or digit; 0 for other characters.
int alt_scan_code(char c) {
  // Alt+A .. Alt+Z: the keys' own scan codes, the same for both cases.
  static constexpr int kLetters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                       49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  if (c >= 'a' && c <= 'z') return kLetters[c - 'a'];
  if (c >= 'A' && c <= 'Z') return kLetters[c - 'A'];
  // Alt+1 .. Alt+9, Alt+0: 120 .. 129, as the keypad-free BIOS gives them.
  if (c >= '1' && c <= '9') return 120 + (c - '1');
  if (c == '0') return 129;
  return 0;
}

bool is_param(unsigned char c) { return c >= 0x30 && c <= 0x3F; }
bool is_intermediate(unsigned char c) { return c >= 0x20 && c <= 0x2F; }
bool is_final(unsigned char c) { return c >= 0x40 && c <= 0x7E; }

// The second byte of ESC P (DCS), ESC X (SOS), ESC ] (OSC), ESC ^ (PM) and
// ESC _ (APC): a string a terminal sends in answer to a query, or a paste
// carries, never a key.
bool is_string_introducer(char c) {
  return c == 'P' || c == 'X' || c == ']' || c == '^' || c == '_';
}

// The numbers of a parameter string "1;5" (sub-parameters after ':' and
// private markers are ignored); missing numbers are 0.
std::vector<int> numbers(std::string_view params) {
  std::vector<int> out(1, 0);
  bool in_sub = false;
  for (char c : params) {
    if (c == ';') {
      out.push_back(0);
      in_sub = false;
    } else if (c == ':') {
      in_sub = true;
    } else if (c >= '0' && c <= '9' && !in_sub) {
      if (out.back() < 100000) out.back() = out.back() * 10 + (c - '0');
    }
  }
  return out;
}

// "CSI n ~" keys of VT220, xterm, rxvt and the Linux console; rxvt ends
// the same numbers with $ (Shift), ^ (Ctrl) or @ (Ctrl-Shift).
int tilde_key(int n) {
  switch (n) {
    case 1: case 7: return scan::kHome;  // 7: rxvt
    case 2: return scan::kIns;
    case 3: return scan::kDel;
    case 4: case 8: return scan::kEnd;   // 8: rxvt
    case 5: return scan::kPgUp;
    case 6: return scan::kPgDn;
    case 11: case 12: case 13: case 14: case 15: return scan::kF1 + (n - 11);
    case 17: case 18: case 19: case 20: case 21: return scan::kF1 + 5 + (n - 17);
    case 23: return scan::kF11;
    case 24: return scan::kF12;
    default: return 0;
  }
}

// The final letter shared by CSI and SS3 forms (xterm, tmux, screen; rxvt
// uses lower case for shifted or controlled arrows).
int letter_key(char c) {
  switch (c) {
    case 'A': case 'a': return scan::kUp;
    case 'B': case 'b': return scan::kDown;
    case 'C': case 'c': return scan::kRight;
    case 'D': case 'd': return scan::kLeft;
    case 'H': return scan::kHome;
    case 'F': return scan::kEnd;
    case 'P': case 'Q': case 'R': case 'S': return scan::kF1 + (c - 'P');
    default: return 0;
  }
}

// SGR button number to the DOS driver's: 0 left, 1 right, 2 middle.
int dos_button(int sgr_button) {
  switch (sgr_button & 3) {
    case 0: return 0;
    case 1: return 2;
    case 2: return 1;
    default: return -1;
  }
}

MouseReport mouse_report(int code, bool release, int column, int row) {
  MouseReport m;
  m.column = column < 1 ? 1 : column;
  m.row = row < 1 ? 1 : row;
  // Motion (32) and wheel (64) move the pointer but press nothing.
  if (code & (32 | 64)) return m;
  m.button = dos_button(code);
  m.down = !release && m.button >= 0;
  return m;
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes, std::int64_t now_ms,
                      std::vector<DecodedInput>& out) {
  if (bytes.empty()) return;
  expire(now_ms, out);
  // An Esc that ended the previous read and a letter in this one were two
  // keys typed apart, not one Alt key.
  esc_read_alone_ = pending_ == "\x1b";
  pending_.append(bytes);
  last_byte_ms_ = now_ms;
  while (!pending_.empty()) {
    std::size_t used = decode_one(false, out);
    if (used == 0) break;
    pending_.erase(0, used);
    esc_read_alone_ = false;
  }
}

void KeyDecoder::expire(std::int64_t now_ms, std::vector<DecodedInput>& out) {
  if (!pending() || now_ms < deadline()) return;
  while (!pending_.empty()) {
    pending_.erase(0, decode_one(true, out));
    esc_read_alone_ = false;
  }
  in_string_ = false;  // a string cut off: what came of it stays dropped
  in_paste_ = false;   // a paste whose end never came: the keys are keys again
}

std::size_t KeyDecoder::decode_one(bool final, std::vector<DecodedInput>& out) {
  if (in_string_) return decode_string(final);
  if (in_paste_) return decode_pasted(final, out);
  unsigned char c = static_cast<unsigned char>(pending_[0]);
  switch (c) {
    case 0x1B: return decode_escape(final, out);
    case 0x7F: case 0x08: out.push_back(key(8)); return 1;
    case 0x0A: case 0x0D: out.push_back(key(13)); return 1;
    case 0x00: out.push_back(extended(scan::kCtrl2)); return 1;  // Ctrl-@ as on a PC
    default: break;
  }
  if (c < 0x80) {
    out.push_back(key(c));
    return 1;
  }
  return decode_text(final, DecodedInput::kKey, out);
}

std::size_t KeyDecoder::decode_escape(bool final, std::vector<DecodedInput>& out) {
  if (pending_.size() < 2) {
    if (!final) return 0;
    out.push_back(key(27));
    return 1;
  }
  char second = pending_[1];
  if (second == '[') return decode_csi(final, out);
  if (second == 'O') return decode_ss3(final, out);
  if (is_string_introducer(second)) return decode_string_start(final, out);
  // ST without its string (the end of one cut off by the wait): no Esc.
  if (second == '\\') return 2;
  // Esc and a letter or digit in one read: what a terminal sends for Alt
  // with that key, delivered as a PC keyboard gives it.
  if (int scan_code = alt_scan_code(second); scan_code && !esc_read_alone_) {
    out.push_back(extended(scan_code));
    return 2;
  }
  // Esc followed by anything else (Esc Esc, a key typed after it): the Esc
  // alone; the next byte is decoded on its own.
  out.push_back(key(27));
  return 1;
}

std::size_t KeyDecoder::decode_csi(bool final, std::vector<DecodedInput>& out) {
  const std::size_t size = pending_.size();
  if (size == 2) {
    if (!final) return 0;
    out.push_back(key(27));  // Esc then '[' typed slowly
    out.push_back(key('['));
    return 2;
  }
  // Linux console function keys: ESC [ [ A .. E.
  if (pending_[2] == '[') {
    if (size < 4) return final ? size : 0;
    char c = pending_[3];
    if (c >= 'A' && c <= 'E') out.push_back(extended(scan::kF1 + (c - 'A')));
    return 4;
  }
  // X10 mouse report, sent by terminals that do not know mode 1006:
  // ESC [ M and three bytes, each value + 32.
  if (pending_[2] == 'M') {
    if (size < 6) return final ? size : 0;
    int code = static_cast<unsigned char>(pending_[3]) - 32;
    int column = static_cast<unsigned char>(pending_[4]) - 32;
    int row = static_cast<unsigned char>(pending_[5]) - 32;
    bool release = (code & 3) == 3;
    out.push_back({DecodedInput::kMouse, 0, mouse_report(code, release, column, row)});
    return 6;
  }
  std::size_t i = 2;
  while (i < size && is_param(static_cast<unsigned char>(pending_[i]))) ++i;
  std::size_t params_end = i;
  bool private_marker = pending_[2] == '<' || pending_[2] == '=' || pending_[2] == '>' ||
                        pending_[2] == '?';
  // rxvt's Shift form "ESC [ 2 $" ends on what is otherwise an intermediate.
  if (i < size && pending_[i] == '$' && !private_marker) {
    int k = tilde_key(numbers(std::string_view(pending_).substr(2, params_end - 2))[0]);
    if (k) out.push_back(extended(k));
    return i + 1;
  }
  while (i < size && is_intermediate(static_cast<unsigned char>(pending_[i]))) ++i;
  if (i >= size) {
    if (final || size > kMaxSequence) return size;
    return 0;
  }
  unsigned char f = static_cast<unsigned char>(pending_[i]);
  if (!is_final(f)) return i;  // broken sequence: drop it, decode f afresh
  std::string_view params = std::string_view(pending_).substr(2, params_end - 2);
  const std::size_t used = i + 1;
  if (params_end != i) return used;  // intermediates: no key of ours

  if (!params.empty() && params[0] == '<') {
    if (f == 'M' || f == 'm') {
      std::vector<int> n = numbers(params.substr(1));
      if (n.size() >= 3)
        out.push_back({DecodedInput::kMouse, 0, mouse_report(n[0], f == 'm', n[1], n[2])});
    }
    return used;
  }
  if (private_marker) return used;  // a terminal's reply, not a key
  // The start of a bracketed paste; an end marker outside one is no key.
  if (f == '~' && params == "200") {
    in_paste_ = true;
    return used;
  }

  int k = 0;
  if (f == '~' || f == '^' || f == '@') {
    k = tilde_key(numbers(params)[0]);
  } else if (f == 'Z') {
    k = scan::kShiftTab;
  } else {
    k = letter_key(static_cast<char>(f));
  }
  if (k) out.push_back(extended(k));
  return used;
}

std::size_t KeyDecoder::decode_ss3(bool final, std::vector<DecodedInput>& out) {
  const std::size_t size = pending_.size();
  if (size == 2) {
    if (!final) return 0;
    if (!esc_read_alone_) {
      out.push_back(extended(alt_scan_code('O')));  // Alt-O, no SS3 after all
      return 2;
    }
    out.push_back(key(27));
    out.push_back(key('O'));
    return 2;
  }
  // Old xterms put a modifier digit between O and the letter.
  std::size_t i = 2;
  while (i < size && is_param(static_cast<unsigned char>(pending_[i]))) ++i;
  if (i >= size) {
    if (final || size > kMaxSequence) return size;
    return 0;
  }
  char f = pending_[i];
  if (!is_final(static_cast<unsigned char>(f))) return i;
  if (int k = letter_key(f)) {
    out.push_back(extended(k));
  } else if (f == 'M') {
    out.push_back(key(13));  // keypad Enter
  } else if (f >= 'j' && f <= 'y') {
    // Keypad in application mode: * + , - . / 0-9.
    out.push_back(key("*+,-./0123456789"[f - 'j']));
  } else if (f == 'X') {
    out.push_back(key('='));
  }
  return i + 1;
}

std::size_t KeyDecoder::decode_string_start(bool final, std::vector<DecodedInput>& out) {
  if (pending_.size() > 2) {
    in_string_ = true;
    return 2;
  }
  if (!final) return 0;
  // Nothing followed within the wait: ESC P and ESC X are what Alt+P and
  // Alt+X send; an Esc that came in a read of its own was typed apart.
  if (int scan_code = alt_scan_code(pending_[1])) {
    if (esc_read_alone_) {
      out.push_back(key(27));
      return 1;
    }
    out.push_back(extended(scan_code));
    return 2;
  }
  return 2;  // an OSC, PM or APC cut off before its text: no key
}

std::size_t KeyDecoder::decode_string(bool final) {
  const std::size_t size = pending_.size();
  for (std::size_t i = 0; i < size; ++i) {
    if (pending_[i] == '\a') {
      in_string_ = false;
      return i + 1;
    }
    if (pending_[i] != '\x1b') continue;
    if (i + 1 == size) {
      if (final) break;
      return i;  // keep the Esc: it may be the first half of ST
    }
    if (pending_[i + 1] == '\\') {
      in_string_ = false;
      return i + 2;
    }
  }
  if (final) in_string_ = false;
  return size;
}

std::size_t KeyDecoder::decode_pasted(bool final, std::vector<DecodedInput>& out) {
  static constexpr std::string_view kEnd = "\x1b[201~";
  const std::string_view rest(pending_);
  const unsigned char c = static_cast<unsigned char>(rest[0]);
  if (c == 0x1B) {
    if (rest.starts_with(kEnd)) {
      in_paste_ = false;
      return kEnd.size();
    }
    if (!final && kEnd.starts_with(rest)) return 0;  // the end marker may be on its way
    // Any other escape sequence in the text is dropped whole: ESC [ with its
    // parameters and final byte, or ESC and one printable byte.
    if (rest.size() < 2) return final ? 1 : 0;
    const unsigned char second = static_cast<unsigned char>(rest[1]);
    if (second < 0x20 || second >= 0x7F) return 1;
    if (second != '[') return 2;
    std::size_t i = 2;
    while (i < rest.size() && (is_param(static_cast<unsigned char>(rest[i])) ||
                               is_intermediate(static_cast<unsigned char>(rest[i]))))
      ++i;
    if (i >= rest.size()) return final || rest.size() > kMaxSequence ? rest.size() : 0;
    return is_final(static_cast<unsigned char>(rest[i])) ? i + 1 : i;
  }
  // Line ends, tabs and the other controls: a paste's text never acts.
  if (c < 0x20 || c == 0x7F) return 1;
  if (c < 0x80) {
    out.push_back({DecodedInput::kPaste, c, {}});
    return 1;
  }
  return decode_text(final, DecodedInput::kPaste, out);
}

std::size_t KeyDecoder::decode_text(bool final, DecodedInput::Kind kind,
                                    std::vector<DecodedInput>& out) {
  // What the code page lacks, and bytes that are no UTF-8, arrive as a key
  // no screen takes, so that typing it is refused (a beep in a field)
  // instead of passing unnoticed or standing for another letter.
  const DecodedInput refused{kind, 256 + scan::kNoGlyph, {}};
  const unsigned char lead = static_cast<unsigned char>(pending_[0]);
  char32_t cp = 0;
  std::size_t length = 1;
  if (lead >= 0xC2 && lead <= 0xDF) length = 2, cp = lead & 0x1F;
  else if (lead >= 0xE0 && lead <= 0xEF) length = 3, cp = lead & 0x0F;
  else if (lead >= 0xF0 && lead <= 0xF4) length = 4, cp = lead & 0x07;
  else {
    out.push_back(refused);  // a stray continuation byte, or one UTF-8 never holds
    return 1;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= pending_.size()) {
      if (!final) return 0;
      out.push_back(refused);
      return pending_.size();
    }
    unsigned char c = static_cast<unsigned char>(pending_[i]);
    if ((c & 0xC0) != 0x80) {
      out.push_back(refused);  // cut short: c is decoded afresh
      return i;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  // Overlong forms, surrogates and numbers past Unicode are no characters.
  if ((length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000) ||
      (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
    out.push_back(refused);
    return length;
  }
  // Only characters of the page's upper half: a typed U+263A must not
  // arrive as Ctrl-A, and the C1 controls are no keys.
  if (cp >= 0xA0) {
    std::uint8_t ch = unicode_to_cp437(cp);
    out.push_back(ch >= 0x80 ? DecodedInput{kind, ch, {}} : refused);
  }
  return length;
}

}  // namespace platform
