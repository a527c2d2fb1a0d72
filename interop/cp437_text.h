#pragma once
// Descriptions between the list's code page 437 and the UTF-8 of every other
// program: exact both ways for every character the code page holds.
#include <string>
#include <string_view>

namespace interop {

std::string cp437_to_utf8(std::string_view cp437);

// The offset of the first byte that is not part of UTF-8 text, or npos.
std::size_t utf8_error_at(std::string_view text);

struct Cp437Text {
  std::string text;           // code page 437
  bool approximated = false;  // a character became its nearest letters or '?'
  bool valid = true;          // false: the input is not UTF-8 (text is empty)
};

// Characters the code page lacks become their nearest plain letters or '?';
// tabs and line breaks become blanks, since a description is one line. The
// glyphs the page shows for control codes (a smiley for 01h, an arrow for
// 1Bh) become '?' too, but for the holidays' frame (10h, 11h): the list
// would hold a control byte that a printout sends as it is.
Cp437Text utf8_to_cp437(std::string_view utf8);

// The description cut to the list's 70 characters at the last blank that
// keeps it within them (at 70 when a word alone is longer), without the
// blanks before the cut, at the start and at the end. A shorter one keeps
// its words.
std::string fit_description(std::string_view cp437);
// Whether fit_description leaves words out of it.
bool cut_to_fit(std::string_view cp437);

}  // namespace interop
