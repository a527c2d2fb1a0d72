#pragma once
// Terminal input bytes to DOS keystrokes and mouse reports. Pure: bytes and
// the time they arrived go in, decoded input comes out, so every terminal's
// sequences can be tested from tables without a terminal.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One SGR (mode 1006) or X10 mouse report, translated to the DOS driver's
// buttons: 0 left, 1 right, 2 middle; -1 for a pure motion or a wheel turn.
struct MouseReport {
  int button = -1;
  bool down = false;    // press (true) or release (false) of button
  int column = 1, row = 1;  // 1-based terminal cell
  bool operator==(const MouseReport&) const = default;
};

// kPaste: one character of a bracketed paste (between ESC [ 200 ~ and
// ESC [ 201 ~), its code page 437 byte (20h-FFh) in key, or 256 for one the
// page lacks; the paste's line ends, controls and escape sequences give none.
struct DecodedInput {
  enum Kind { kKey, kMouse, kPaste } kind = kKey;
  int key = 0;  // KeyCode: 1-255 plain, 256 + scan code for extended keys
  MouseReport mouse;
  bool operator==(const DecodedInput&) const = default;
};

class KeyDecoder {
 public:
  // A lone Esc becomes the Esc key after this long without a following byte.
  // Esc and a letter or digit in one read are Alt with that key: 256 + its
  // PC scan code (Alt+X is 256 + 45).
  // Control strings a terminal answers or a paste carries (OSC, DCS, SOS,
  // PM, APC) are swallowed up to their BEL or ST, across reads; one that
  // stops for this long without its end is dropped too.
  static constexpr std::int64_t kEscTimeoutMs = 50;
  // A paste whose end marker has not come after this long without a byte
  // is over: a terminal that lost it must not keep the keyboard a paste.
  static constexpr std::int64_t kPasteTimeoutMs = 2000;

  // Characters beyond ASCII are read as UTF-8 whatever the locale says, and
  // delivered as their code page 437 byte; bytes that are no UTF-8 (Latin-1
  // from a terminal set so) arrive as the key no screen takes, so that they
  // are refused with a beep instead of standing for a wrong letter.
  KeyDecoder() = default;

  // Bytes read from the terminal at now_ms; completed input is appended.
  void feed(std::string_view bytes, std::int64_t now_ms, std::vector<DecodedInput>& out);
  // Resolves a pending Esc or incomplete sequence once its time has passed.
  void expire(std::int64_t now_ms, std::vector<DecodedInput>& out);
  // True while bytes wait for more input to be decoded.
  bool pending() const { return !pending_.empty() || in_string_ || in_paste_; }
  // The time at which expire() would resolve what is pending.
  std::int64_t deadline() const {
    return last_byte_ms_ + (in_paste_ ? kPasteTimeoutMs : kEscTimeoutMs);
  }

 private:
  // Decodes from the front of pending_: the number of bytes used, 0 when
  // the front is an incomplete sequence.
  std::size_t decode_one(bool final, std::vector<DecodedInput>& out);
  std::size_t decode_escape(bool final, std::vector<DecodedInput>& out);
  std::size_t decode_csi(bool final, std::vector<DecodedInput>& out);
  std::size_t decode_ss3(bool final, std::vector<DecodedInput>& out);
  std::size_t decode_string_start(bool final, std::vector<DecodedInput>& out);
  std::size_t decode_string(bool final);
  std::size_t decode_text(bool final, DecodedInput::Kind kind, std::vector<DecodedInput>& out);
  std::size_t decode_pasted(bool final, std::vector<DecodedInput>& out);

  std::string pending_;
  bool esc_read_alone_ = false;  // pending_ starts with an Esc that came in a read of its own
  bool in_string_ = false;       // inside a control string: bytes are dropped up to its end
  bool in_paste_ = false;        // inside a bracketed paste: text up to its end marker
  std::int64_t last_byte_ms_ = 0;
};

// The DOS scan code of the extended keys this decoder produces.
namespace scan {
constexpr int kF1 = 59, kF10 = 68, kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77,
              kEnd = 79, kDown = 80, kPgDn = 81, kIns = 82, kDel = 83, kShiftTab = 15,
              kCtrl2 = 3, kF11 = 133, kF12 = 134;
// A typed character the code page lacks (or holds only as a control code's
// glyph): no screen acts on it.
constexpr int kNoGlyph = 0;
}

}  // namespace platform
