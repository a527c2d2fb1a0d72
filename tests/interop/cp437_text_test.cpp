#include "interop/cp437_text.h"

#include <gtest/gtest.h>

namespace {

using namespace interop;

TEST(Cp437Text, AccentedLettersTheCodePageHoldsComeBackExactly) {
  std::string every = "\x10\x11";  // the holidays' frame
  for (int ch = 0x20; ch < 256; ++ch) every += static_cast<char>(ch);
  const Cp437Text back = utf8_to_cp437(cp437_to_utf8(every));
  ASSERT_TRUE(back.valid);
  EXPECT_FALSE(back.approximated);
  EXPECT_EQ(back.text, every);
  // A control code's glyph never becomes the control byte: ESC, BEL, FF.
  const Cp437Text controls = utf8_to_cp437(cp437_to_utf8("a\x1B\x07\x0C\x01z"));
  EXPECT_EQ(controls.text, "a?*??z");  // 07h shows as a bullet
  EXPECT_TRUE(controls.approximated);
  EXPECT_EQ(cp437_to_utf8("Caf\x82 \x9C"), "Caf\xC3\xA9 \xC2\xA3");
}

TEST(Cp437Text, MissingCharactersBecomeTheirNearestLetters) {
  struct Case {
    const char* utf8;
    const char* cp437;
    bool approximated;
  };
  const Case cases[] = {
      {"\xC3\xA9\xC3\xBC\xC3\xB1\xC3\x9F\xC3\xA5\xC2\xA3", "\x82\x81\xA4\xE1\x86\x9C", false},
      {"\xC5\x81\xC3\xB3" "d\xC5\xBA", "L\xA2" "dz", true},     // Łódź: ó is in the page
      {"\xC5\x93uvre \xE2\x80\x9Cx\xE2\x80\x9D", "oeuvre \"x\"", true},
      {"tea \xF0\x9F\x8D\xB5", "tea ?", true},                  // an emoji has no letter
      {"a\tb\nc", "a b c", false},
      // Other scripts in Latin letters, a word at a time; names without
      // capitals in their script get them.
      {"Birthday: \xE7\x8E\x8B\xE8\x8A\xB3", "Birthday: Wang Fang", true},               // 王芳
      {"\xCE\x95\xCE\xBB\xCE\xAD\xCE\xBD\xCE\xB7", "Elene", true},                      // Ελένη
      {"\xCE\xA0\xCE\xB1\xCF\x80\xCF\x80\xCE\xAC", "Pappa", true},  // Παππά: not the page's α, π
      {"\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0", "Moskva", true},           // Москва
      {"M\xC3\xBCller-\xC5\x81ukasz", "M\x81ller-Lukasz", true},  // a Latin word keeps its ü
      {"\xEA\xB9\x80 \xE2\x82\xAC", "Gim EUR", true},                                  // 김 €
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    const Cp437Text t = utf8_to_cp437(c.utf8);
    EXPECT_TRUE(t.valid);
    EXPECT_EQ(t.text, c.cp437);
    EXPECT_EQ(t.approximated, c.approximated);
  }
  for (const char* bad : {"\xFF", "a\xC3", "\xC0\xAF", "\xED\xA0\x80"}) {
    EXPECT_FALSE(utf8_to_cp437(bad).valid) << bad;
    EXPECT_NE(utf8_error_at(bad), std::string_view::npos);
  }
}

TEST(Cp437Text, LongDescriptionsAreCutAtAWordBoundary) {
  const std::string words = "Birthday party for my dear old friend Bartholomew at the lake house "
                            "with cake";  // 78 characters, "with" from 69 on
  EXPECT_EQ(fit_description(words), words.substr(0, 67));
  EXPECT_EQ(fit_description(std::string(80, 'x')), std::string(70, 'x'));
  EXPECT_EQ(fit_description(std::string(70, 'y') + " z"), std::string(70, 'y'));
  EXPECT_EQ(fit_description("  short  words "), "short  words");
  EXPECT_FALSE(cut_to_fit(std::string(70, 'y') + "  "));
  EXPECT_TRUE(cut_to_fit(std::string(70, 'y') + " z"));
}

}  // namespace
