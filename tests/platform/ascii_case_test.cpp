#include "platform/ascii_case.h"

#include <gtest/gtest.h>

namespace {

TEST(AsciiCase, OnlyAsciiLettersChangeWhateverTheLocale) {
  // Code page 437 bytes above 7Fh are glyphs of their own: 84h is a-umlaut,
  // 8Eh A-umlaut; a locale's case rules must not touch them.
  EXPECT_EQ(platform::ascii_upper("velmor -s 1993 \x84\x8E@[`{"), "VELMOR -S 1993 \x84\x8E@[`{");
  EXPECT_EQ(platform::ascii_lower('Q'), 'q');
  EXPECT_EQ(platform::ascii_lower('\x8E'), '\x8E');
  const struct {
    const char *a, *b;
    bool same;
  } cases[] = {
      {"-check", "-CHECK", true}, {"/Check", "/cHECK", true}, {"-check", "-checks", false},
      {"", "", true},            {"\x84", "\x8E", false},     {"@", "`", false},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::same_any_case(c.a, c.b), c.same) << c.a << " " << c.b;
}

}  // namespace
