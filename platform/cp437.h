#pragma once
// Code page 437 as Unicode, for showing cells on a terminal and in tests.
#include <cstdint>
#include <string>

namespace platform {

// The Unicode code point shown for a CP437 byte; 00h shows as a blank and
// 01h-1Fh, 7Fh as their glyphs (a smiley, the card suits, arrows, a house).
char32_t cp437_to_unicode(std::uint8_t ch);

// The glyph as UTF-8.
std::string cp437_utf8(std::uint8_t ch);

// The CP437 byte of a code point, for text typed or written in UTF-8;
// '?' when the page has no such glyph.
std::uint8_t unicode_to_cp437(char32_t cp);

}  // namespace platform
