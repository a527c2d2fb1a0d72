#include "platform/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

constexpr int ext(int scan_code) { return 256 + scan_code; }
constexpr int kEsc = 27;

constexpr int kPaste = 0x1000;

// Pasted characters as kPaste + their code.
std::vector<int> pasted(const std::string& cp437) {
  std::vector<int> out;
  for (unsigned char c : cp437) out.push_back(kPaste + c);
  return out;
}

// Keys, and pasted characters as kPaste + their code; a mouse report shows
// as -1000.
std::vector<int> keys_of(const std::vector<DecodedInput>& input) {
  std::vector<int> keys;
  for (const DecodedInput& in : input)
    keys.push_back(in.kind == DecodedInput::kKey     ? in.key
                   : in.kind == DecodedInput::kPaste ? kPaste + in.key
                                                     : -1000);
  return keys;
}

// Feeds each chunk as one read, 1 ms apart, then lets every pending Esc expire.
std::vector<DecodedInput> decode(const std::vector<std::string>& reads) {
  KeyDecoder decoder;
  std::vector<DecodedInput> out;
  std::int64_t now = 1000;
  for (const std::string& r : reads) decoder.feed(r, now++, out);
  decoder.expire(now + KeyDecoder::kEscTimeoutMs, out);
  EXPECT_FALSE(decoder.pending());
  return out;
}

struct Case {
  const char* terminal;
  std::string bytes;
  std::vector<int> keys;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.terminal; }

class SequenceTable : public ::testing::TestWithParam<Case> {};

TEST_P(SequenceTable, DecodesToDosKeyCodes) {
  const Case& c = GetParam();
  EXPECT_EQ(keys_of(decode({c.bytes})), c.keys) << c.terminal;
  // The same bytes split after every position decode the same.
  for (std::size_t cut = 1; cut < c.bytes.size(); ++cut)
    EXPECT_EQ(keys_of(decode({c.bytes.substr(0, cut), c.bytes.substr(cut)})), c.keys)
        << c.terminal << " split at " << cut;
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, SequenceTable,
    ::testing::Values(
        // xterm normal and application cursor mode, with and without modifiers
        Case{"xterm", "\x1b[A\x1b[B\x1b[C\x1b[D", {ext(72), ext(80), ext(77), ext(75)}},
        Case{"xterm", "\x1bOA\x1bOB\x1bOC\x1bOD", {ext(72), ext(80), ext(77), ext(75)}},
        Case{"xterm", "\x1b[H\x1b[F\x1bOH\x1bOF", {ext(71), ext(79), ext(71), ext(79)}},
        Case{"xterm", "\x1bOP\x1bOQ\x1bOR\x1bOS", {ext(59), ext(60), ext(61), ext(62)}},
        Case{"xterm", "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
             {ext(63), ext(64), ext(65), ext(66), ext(67), ext(68)}},
        Case{"xterm", "\x1b[1;5A\x1b[1;2P\x1b[3;5~\x1b[1;3H", {ext(72), ext(59), ext(83), ext(71)}},
        Case{"xterm", "\x1b[23~\x1b[24~\x1b[Z", {ext(133), ext(134), ext(15)}},
        Case{"xterm keypad", "\x1bOM\x1bOp\x1bOy\x1bOk", {13, '0', '9', '+'}},
        // VT220 editing keypad and function keys
        Case{"vt220", "\x1b[1~\x1b[2~\x1b[3~\x1b[4~\x1b[5~\x1b[6~",
             {ext(71), ext(82), ext(83), ext(79), ext(73), ext(81)}},
        Case{"vt220", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~", {ext(59), ext(60), ext(61), ext(62)}},
        // Linux console
        Case{"linux", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
             {ext(59), ext(60), ext(61), ext(62), ext(63)}},
        // rxvt: Home/End as 7~/8~, modifier finals $ ^ @, shifted arrows in lower case
        Case{"rxvt", "\x1b[7~\x1b[8~\x1b[2$\x1b[5^\x1b[6@", {ext(71), ext(79), ext(82), ext(73), ext(81)}},
        Case{"rxvt", "\x1b[a\x1bOd", {ext(72), ext(75)}},
        // tmux and screen send the VT220 forms
        Case{"tmux", "\x1b[1~\x1b[4~\x1bOA", {ext(71), ext(79), ext(72)}},
        // plain keys: Backspace, Enter, Ctrl keys, Tab, NUL
        Case{"any", "\x7f\x08\r\n\x03\x18\x19\t", {8, 8, 13, 13, 3, 24, 25, 9}},
        Case{"any", std::string("a\0b", 3), {'a', ext(3), 'b'}},
        // unknown sequences vanish whole, replies and keypad 5 included
        Case{"any", "\x1b[99~x\x1b[?1;2cy\x1b[Ez\x1b[1;2;3;4;5;6Qw\x1b[2 qv\x1b[>0;1$y!",
             {'x', 'y', 'z', ext(60), 'w', 'v', '!'}},
        // Esc Esc, and Esc before a key that is neither letter nor digit
        Case{"any", "\x1b\x1b[A", {kEsc, ext(72)}},
        // UTF-8 text becomes code page 437; what the page lacks, and a
        // glyph of a control code, is a key no screen takes
        Case{"utf-8", "\xc3\xa9\xc3\x84\xe2\x82\xac\xe2\x98\xba!",
             {0x82, 0x8E, ext(0), ext(0), '!'}},
        // bytes that are no UTF-8 are refused, never another letter
        Case{"latin-1", "\xe9x\x80y", {ext(0), 'x', ext(0), 'y'}}));

// Strings a terminal sends in answer to another program's query, or that a
// paste carries, vanish up to their BEL or ST: no Esc, no stray letters.
INSTANTIATE_TEST_SUITE_P(
    ControlStrings, SequenceTable,
    ::testing::Values(
        Case{"OSC colour answer, ST", "a\x1b]11;rgb:0000/0000/0000\x1b\\b", {'a', 'b'}},
        Case{"OSC colour answer, BEL", "\x1b]10;rgb:ffff/ffff/ffff\x07x", {'x'}},
        Case{"OSC clipboard", "\x1b]52;c;aGVsbG8=\x07\x1b[A", {ext(72)}},
        Case{"DCS status answer", "\x1bP1$r0;1m\x1b\\x", {'x'}},
        Case{"DCS capability answer", "\x1bP1+r544e=787465726d\x1b\\1", {'1'}},
        Case{"SOS", "\x1bXany text 123\x1b\\y", {'y'}},
        Case{"PM", "\x1b^private\x07z", {'z'}},
        Case{"APC graphics answer", "\x1b_Gi=31;OK\x1b\\q", {'q'}},
        Case{"empty strings", "\x1b]\x07\x1bP\x1b\\\x1b_\x07!", {'!'}},
        // an Esc inside a string that is not ST stays part of it
        Case{"Esc inside", "\x1b]0;a\x1b" "b\x1b\x1b\\c", {'c'}},
        Case{"8-bit text inside", "\x1b]2;\xc3\xa9t\xc3\xa9\x07" "d", {'d'}},
        // a real Esc just before an answer is still Esc
        Case{"Esc, then OSC", "\x1b\x1b]11;rgb:0/0/0\x07", {kEsc}},
        // ST without its string, as when the string's start was cut off
        Case{"lone ST", "x\x1b\\y\x1b\\", {'x', 'y'}}));

std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A bracketed paste is text: its letters come as pasted characters, its
// line ends, controls and escape sequences as nothing, and the keys around
// it stay keys.
INSTANTIATE_TEST_SUITE_P(
    Pastes, SequenceTable,
    ::testing::Values(
        Case{"lines with Enter", "\x1b[200~3/3\r\r\rPasted\ry\r\x1b[201~", pasted("3/3Pastedy")},
        Case{"LF, tab, Backspace, DEL, NUL, Ctrl-X", std::string("\x1b[200~a\nb\tc\x08\x7f") + '\0' + "\x18" "d\x1b[201~",
             pasted("abcd")},
        Case{"escape sequences", "\x1b[200~x\x1b[2Jy\x1b[A\x1bz\x1b\x1b[1;5Hw\x1b[201~", pasted("xyw")},
        Case{"Esc alone before the end", "\x1b[200~q\x1b\x1b[201~", pasted("q")},
        Case{"UTF-8 and what is none", "\x1b[200~\xc3\xa9\xe2\x82\xac\xe9!\x1b[201~",
             {kPaste + 0x82, kPaste + 256, kPaste + 256, kPaste + '!'}},
        Case{"keys around it", "a\x1b[200~b\x1b[201~\r\x1b[A", std::vector<int>{'a'} + pasted("b") + std::vector<int>{13, ext(72)}},
        Case{"an end marker alone", "\x1b[201~k", {'k'}},
        Case{"an empty paste", "\x1b[200~\x1b[201~\x1b[6~", {ext(81)}},
        Case{"a marker-like text", "\x1b[200~\x1b[200~ab\x1b[20x\x1b[201~", pasted("ab")}));

TEST(KeyDecoder, APasteWhoseEndNeverComesEndsAfterItsWait) {
  KeyDecoder decoder;
  std::vector<DecodedInput> out;
  decoder.feed("\x1b[200~ab\r", 0, out);
  decoder.feed("c\x1b[20", 1500, out);  // the end marker cut short
  decoder.expire(1500 + KeyDecoder::kPasteTimeoutMs - 1, out);
  EXPECT_TRUE(decoder.pending());
  decoder.expire(1500 + KeyDecoder::kPasteTimeoutMs, out);
  EXPECT_FALSE(decoder.pending());
  decoder.feed("\r", 4000, out);  // typed: Enter again
  EXPECT_EQ(keys_of(out), pasted("abc") + std::vector<int>{13});
}

TEST(KeyDecoder, EscAndALetterOrDigitInOneReadAreAnAltKey) {
  struct ReadsCase {
    std::vector<std::string> reads;
    std::vector<int> keys;
  } cases[] = {
      {{"\x1bx"}, {ext(45)}},  // Alt+X as a PC gives it
      {{"\x1bX"}, {ext(45)}},
      {{"\x1b" "a\x1bz\x1bm\x1bq"}, {ext(30), ext(44), ext(50), ext(16)}},
      {{"\x1b" "1\x1b" "9\x1b" "0"}, {ext(120), ext(128), ext(129)}},
      {{"\x1bO"}, {ext(24)}},  // Alt+O: no SS3 followed within the wait
      {{"\x1b\x1bx"}, {kEsc, ext(45)}},
      {{"\x1b-\x1b "}, {kEsc, '-', kEsc, ' '}},
      // A lone Esc read on its own, then a letter: two keys, however soon.
      {{"\x1b", "x"}, {kEsc, 'x'}},
      {{"\x1b", "O"}, {kEsc, 'O'}},
      {{"\x1b", "5"}, {kEsc, '5'}},
      {{"\x1b", "OA"}, {ext(72)}},  // but a split sequence stays one key
      // ESC P and ESC X also begin strings: with nothing after them they
      // are still Alt+P and Alt+X, or two keys when typed apart.
      {{"\x1bP"}, {ext(25)}},
      {{"\x1bx\x1bX"}, {ext(45), ext(45)}},
      {{"\x1b", "X"}, {kEsc, 'X'}},
      {{"\x1b", "P"}, {kEsc, 'P'}},
  };
  for (const ReadsCase& c : cases) {
    std::string shown;
    for (const std::string& r : c.reads) shown += "[" + r.substr(r[0] == '\x1b' ? 1 : 0) + "]";
    EXPECT_EQ(keys_of(decode(c.reads)), c.keys) << shown;
  }
}

TEST(KeyDecoder, LoneEscWaitsForItsTimeout) {
  KeyDecoder decoder;
  std::vector<DecodedInput> out;
  decoder.feed("\x1b", 0, out);
  decoder.expire(KeyDecoder::kEscTimeoutMs - 1, out);
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(decoder.pending());
  EXPECT_EQ(decoder.deadline(), KeyDecoder::kEscTimeoutMs);
  decoder.expire(KeyDecoder::kEscTimeoutMs, out);
  EXPECT_EQ(keys_of(out), std::vector<int>{kEsc});
  EXPECT_FALSE(decoder.pending());
}

TEST(KeyDecoder, StringArrivingInManyReadsIsSwallowedWhole) {
  KeyDecoder decoder;
  std::vector<DecodedInput> out;
  const std::string answer = "\x1b]11;rgb:1a1a/2b2b/3c3c\x1b\\";
  std::int64_t now = 0;
  // One byte a read, each just within the wait of the one before.
  for (char c : answer) {
    decoder.expire(now, out);
    decoder.feed(std::string(1, c), now, out);
    now += KeyDecoder::kEscTimeoutMs - 1;
  }
  EXPECT_FALSE(decoder.pending());
  decoder.feed("k", now, out);
  EXPECT_EQ(keys_of(out), std::vector<int>{'k'});
}

TEST(KeyDecoder, StringCutOffIsDroppedAtTheTimeout) {
  struct CutCase {
    const char* what;
    std::string start;
  } cases[] = {
      {"OSC", "\x1b]11;rgb:00"},
      {"OSC, first half of ST", "\x1b]11;rgb:0000/0000/0000\x1b"},
      {"DCS", "\x1bP1$r"},
      {"OSC introducer only", "\x1b]"},
      {"APC introducer only", "\x1b_"},
  };
  for (const CutCase& c : cases) {
    KeyDecoder decoder;
    std::vector<DecodedInput> out;
    decoder.feed(c.start, 0, out);
    decoder.expire(KeyDecoder::kEscTimeoutMs - 1, out);
    EXPECT_TRUE(decoder.pending()) << c.what;
    decoder.expire(KeyDecoder::kEscTimeoutMs, out);
    EXPECT_FALSE(decoder.pending()) << c.what;
    // What the user types next is read as keys again, Esc included.
    decoder.feed("x\x1b", 200, out);
    decoder.expire(200 + KeyDecoder::kEscTimeoutMs, out);
    EXPECT_EQ(keys_of(out), (std::vector<int>{'x', kEsc})) << c.what;
  }
}

TEST(KeyDecoder, SplitReadWithinTheTimeoutIsOneKey) {
  KeyDecoder decoder;
  std::vector<DecodedInput> out;
  decoder.feed("\x1b[", 0, out);
  decoder.expire(20, out);
  decoder.feed("6~", 30, out);
  EXPECT_EQ(keys_of(out), std::vector<int>{ext(81)});
}

TEST(KeyDecoder, EscThenKeyAfterTheTimeoutAreTwoKeys) {
  KeyDecoder decoder;
  std::vector<DecodedInput> out;
  decoder.feed("\x1b", 0, out);
  decoder.feed("[A", 200, out);  // nobody polled in between
  EXPECT_EQ(keys_of(out), (std::vector<int>{kEsc, '[', 'A'}));
}

TEST(KeyDecoder, IncompleteSequenceAtTimeoutIsSwallowed) {
  EXPECT_EQ(keys_of(decode({"\x1b[1;5"})), std::vector<int>{});
  EXPECT_EQ(keys_of(decode({"\x1b["})), (std::vector<int>{kEsc, '['}));
  EXPECT_EQ(keys_of(decode({"\x1b", "O"})), (std::vector<int>{kEsc, 'O'}));
}

// Whatever the locale: a valid UTF-8 sequence is its letter (or refused
// when the code page lacks it), anything else is refused, one key no
// screen takes for each broken sequence.
TEST(KeyDecoder, UnicodeIsReadAsUtf8AndAnythingElseIsRefused) {
  const struct {
    const char* what;
    std::string bytes;
    std::vector<int> keys;
  } cases[] = {
      {"euro and sharp s", "\xe2\x82\xac\xc3\x9f", {ext(0), 0xE1}},
      {"Latin-1 bytes", "\xe9\xc4\x85\xa4", {ext(0), ext(0), ext(0)}},  // C4 85 is U+0105
      {"a stray continuation", "\x80" "a", {ext(0), 'a'}},
      {"bytes UTF-8 never holds", "\xc0\xc1\xf5\xff", {ext(0), ext(0), ext(0), ext(0)}},
      {"cut short by ASCII", "\xe2\x82z", {ext(0), 'z'}},
      {"cut short at the end", "\xe2\x82", {ext(0)}},
      {"overlong", "\xe0\x80\xaf\xf0\x82\x82\xac", {ext(0), ext(0)}},
      {"surrogate", "\xed\xa0\x80", {ext(0)}},
      {"past Unicode", "\xf4\x90\x80\x80", {ext(0)}},
      {"a C1 control is no key", "\xc2\x85" "b", {'b'}},
  };
  for (const auto& c : cases) EXPECT_EQ(keys_of(decode({c.bytes})), c.keys) << c.what;
}

TEST(KeyDecoder, MouseReportsBecomeDriverEventsNeverKeys) {
  struct MouseCase {
    std::string bytes;
    MouseReport report;
  };
  const MouseCase cases[] = {
      {"\x1b[<0;10;5M", {0, true, 10, 5}},    // left press
      {"\x1b[<0;10;5m", {0, false, 10, 5}},   // left release
      {"\x1b[<2;80;25M", {1, true, 80, 25}},  // SGR right = DOS button 1
      {"\x1b[<1;3;4M", {2, true, 3, 4}},      // SGR middle = DOS button 2
      {"\x1b[<35;7;8M", {-1, false, 7, 8}},   // motion, no button
      {"\x1b[<64;7;8M", {-1, false, 7, 8}},   // wheel
      {"\x1b[<16;2;3M", {0, true, 2, 3}},     // Ctrl-click is still a click
      {"\x1b[M\x20\x2a\x25", {0, true, 10, 5}},  // X10 form
      {"\x1b[M\x23\x2a\x25", {-1, false, 10, 5}},
  };
  for (const MouseCase& c : cases) {
    std::vector<DecodedInput> out = decode({c.bytes});
    ASSERT_EQ(out.size(), 1u) << c.bytes.substr(1);
    EXPECT_EQ(out[0].kind, DecodedInput::kMouse);
    EXPECT_EQ(out[0].mouse, c.report) << c.bytes.substr(1);
    // Split anywhere, the report still arrives whole.
    for (std::size_t cut = 1; cut < c.bytes.size(); ++cut)
      EXPECT_EQ(decode({c.bytes.substr(0, cut), c.bytes.substr(cut)}), out);
  }
}

}  // namespace
}  // namespace platform
