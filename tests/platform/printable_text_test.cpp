/*
 * Feeds controls, terminal escape sequences and malformed UTF-8 to the text filters and compares
 * the results byte for byte. In printable_text() a complete escape sequence shrinks to one
 * replacement mark, while malformed UTF-8 gives one mark for each bad byte. printable_lines() also
 * replaces controls but lets line feeds through.
 */
#include "platform/printable_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// U+FFFD in UTF-8, itself well-formed and no control, so it passes the filter unchanged.
const std::string R = "\xEF\xBF\xBD";  // what a control becomes

// An OSC that nothing ends loses only its ESC and bracket, so "0;title" stays readable instead of
// the rest of the text being swallowed. A raw 9Bh is just a bad byte and leaves "2J" standing,
// whereas C2h 9Bh is the real C1 CSI and takes "2J" with it.
TEST(PrintableText, EachKindOfControlBecomesOneReplacement) {
  const struct {
    const char* name;
    // Strings rather than pointers, so that the NUL row keeps all three of its bytes. Some
    // literals are split because a \x escape takes every hex digit after it: "\x1Fb" would be one
    // escape, not US and a b.
    std::string in, out;
  } cases[] = {
      {"plain text", "Mom's Birthday", "Mom's Birthday"},
      {"UTF-8 letters and signs", "\xE2\x82\xAC \xC3\x9F \xE6\x97\xA5 \xF0\x9F\x8E\x82 \xC2\xA0",
       "\xE2\x82\xAC \xC3\x9F \xE6\x97\xA5 \xF0\x9F\x8E\x82 \xC2\xA0"},
      {"NUL", std::string("a\0b", 3), "a" + R + "b"},
      {"BEL", "a\ab", "a" + R + "b"},
      {"backspace", "a\bb", "a" + R + "b"},
      {"tab", "a\tb", "a" + R + "b"},
      {"line feed", "a\nb", "a" + R + "b"},
      {"carriage return", "a\rb", "a" + R + "b"},
      {"the last C0, US", "a\x1F" "b", "a" + R + "b"},
      {"DEL", "a\x7F" "b", "a" + R + "b"},
      {"CSI that clears the screen", "a\x1B[2Jb", "a" + R + "b"},
      {"CSI that asks the cursor's place", "a\x1B[6nb", "a" + R + "b"},
      {"CSI with parameters and an intermediate", "a\x1B[?1049;2 qb", "a" + R + "b"},
      {"CSI cut short by a letter no CSI ends with", "a\x1B[12\xC3\xA9", "a" + R + "\xC3\xA9"},
      {"CSI at the end", "a\x1B[1;", "a" + R},
      {"OSC up to BEL: a window title", "a\x1B]0;owned\ab", "a" + R + "b"},
      {"OSC up to ST", "a\x1B]8;;http://x\x1B\\link", "a" + R + "link"},
      {"OSC up to the C1 ST", "a\x1B]2;t\xC2\x9C" "b", "a" + R + "b"},
      {"OSC cut short by another ESC", "a\x1B]0;t\x1B[2Jb", "a" + R + R + "b"},
      {"OSC that nothing ends", "a\x1B]0;title", "a" + R + "0;title"},
      {"DCS", "a\x1BP+q544e\x1B\\b", "a" + R + "b"},
      {"APC, PM and SOS", "\x1B_x\a\x1B^y\a\x1BXz\x1B\\b", R + R + R + "b"},
      {"a character set chosen", "a\x1B(Bb", "a" + R + "b"},
      {"a reset and a saved cursor", "a\x1B" "c\x1B" "7b", "a" + R + R + "b"},
      {"a lone ESC", "a\x1B", "a" + R},
      {"ESC before a line feed", "a\x1B\nb", "a" + R + R + "b"},
      {"C1 as UTF-8: NEL", "a\xC2\x85" "b", "a" + R + "b"},
      {"C1 CSI", "a\xC2\x9B" "2Jb", "a" + R + "b"},
      {"C1 OSC up to BEL", "a\xC2\x9D" "0;t\ab", "a" + R + "b"},
      {"C1 DCS up to the C1 ST", "a\xC2\x90q\xC2\x9C" "b", "a" + R + "b"},
      {"a raw C1 byte", "a\x9B" "2Jb", "a" + R + "2Jb"},
      {"a lone continuation byte", "a\x80" "b", "a" + R + "b"},
      {"a cut sequence", "a\xE2\x82", "a" + R + R},
      {"an overlong ESC", "a\xC0\x9B" "b", "a" + R + R + "b"},
      {"a surrogate", "a\xED\xA0\x80" "b", "a" + R + R + R + "b"},
      {"above U+10FFFF", "a\xF4\x90\x80\x80", "a" + R + R + R + R},
      {"Latin-1 bytes", "caf\xE9", "caf" + R},
  };
  for (const auto& c : cases) {
    const std::string out = platform::printable_text(c.in);
    EXPECT_EQ(out, c.out) << c.name;
    // Text may pass the filter more than once, so its own output has to come back unchanged.
    EXPECT_EQ(platform::printable_text(out), out) << c.name << ": filtered twice";
  }
}

TEST(PrintableText, AMessageKeepsItsOwnLineEnds) {
  EXPECT_EQ(platform::printable_lines("one\ntwo\x1B[2J\n"), "one\ntwo" + R + "\n");
  // The screen's line ends, in messages it shares with standard error.
  EXPECT_EQ(platform::printable_lines("disk full\n\r   kept in /x\r\ny"), "disk full\n   kept in /x\ny");
  // A carriage return beside a line feed is dropped, as in the message above; these two stand
  // alone, so each becomes a mark.
  EXPECT_EQ(platform::printable_lines("a\rb\r"), "a" + R + "b" + R);
  EXPECT_EQ(platform::printable_lines(""), "");
}

}  // namespace
