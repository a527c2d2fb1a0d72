#include "interop/cp437_text.h"

#include <array>
#include <cstdint>
#include <unordered_map>
#include <mutex>
#include <string_view>

#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>

#include "interop/nearest_letter.h"
#include "platform/cp437.h"
#include "store/event_list.h"

namespace interop {
namespace {

constexpr std::size_t kMaxDescription = description_size - 1;

// Code point -> byte for 80h-FFh and the glyphs of 01h-1Fh and 7Fh, built
// once: the list's 256-entry table read backwards.
const std::unordered_map<char32_t, std::uint8_t>& reverse_table() {
  static const auto table = [] {
    std::unordered_map<char32_t, std::uint8_t> t;
    for (int ch = 1; ch < 256; ++ch) {
      if (ch >= 0x20 && ch < 0x7F) continue;
      t.emplace(platform::cp437_to_unicode(static_cast<std::uint8_t>(ch)),
                static_cast<std::uint8_t>(ch));
    }
    return t;
  }();
  return table;
}

// One code point from s at i, moving i past it; -1 for a malformed,
// overlong or surrogate sequence.
long next_code_point(std::string_view s, std::size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i++]);
  if (b0 < 0x80) return b0;
  int extra;
  long cp, min;
  if ((b0 & 0xE0) == 0xC0) extra = 1, cp = b0 & 0x1F, min = 0x80;
  else if ((b0 & 0xF0) == 0xE0) extra = 2, cp = b0 & 0x0F, min = 0x800;
  else if ((b0 & 0xF8) == 0xF0) extra = 3, cp = b0 & 0x07, min = 0x10000;
  else return -1;
  for (int k = 0; k < extra; ++k) {
    if (i >= s.size()) return -1;
    const auto b = static_cast<unsigned char>(s[i++]);
    if ((b & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
  return cp;
}

// The page's byte for a character it holds: printable ASCII, or a glyph of
// 80h-FFh; of the glyphs it shows for control codes only the holidays'
// frame (10h, 11h), since a printout would send any other as the control.
int page_code(char32_t cp) {
  if (cp >= 0x20 && cp < 0x7F) return static_cast<int>(cp);
  const auto& table = reverse_table();
  const auto it = table.find(cp);
  if (it == table.end()) return -1;
  return it->second >= 0x20 || it->second == 0x10 || it->second == 0x11 ? it->second : -1;
}
bool in_page(char32_t cp) { return page_code(cp) >= 0; }
char page_byte(char32_t cp) { return static_cast<char>(page_code(cp)); }

// A letter of a script other than Latin (Greek, Cyrillic, Han...).
bool other_script(char32_t cp) {
  UErrorCode status = U_ZERO_ERROR;
  const UScriptCode script = uscript_getScript(static_cast<UChar32>(cp), &status);
  return U_SUCCESS(status) && script != USCRIPT_LATIN && script != USCRIPT_COMMON &&
         script != USCRIPT_INHERITED;
}

bool letter(char32_t cp) {
  return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_ALPHABETIC) ||
         u_getIntPropertyValue(static_cast<UChar32>(cp), UCHAR_GENERAL_CATEGORY_MASK) & U_GC_M_MASK;
}

// ICU's transliterator is built once and is not safe to share between the
// threads that read a large calendar: one at a time uses it.
std::string latin_letters(std::u32string_view text) {
  static std::mutex lock;
  static icu::Transliterator* const to_latin = [] {
    UErrorCode status = U_ZERO_ERROR;
    icu::Transliterator* t =
        icu::Transliterator::createInstance("Any-Latin; Latin-ASCII", UTRANS_FORWARD, status);
    return U_SUCCESS(status) ? t : nullptr;
  }();
  if (!to_latin) return {};
  icu::UnicodeString u = icu::UnicodeString::fromUTF32(reinterpret_cast<const UChar32*>(text.data()),
                                                       static_cast<int32_t>(text.size()));
  {
    const std::lock_guard<std::mutex> hold(lock);
    to_latin->transliterate(u);
  }
  std::string out;
  u.toUTF8String(out);
  return out;
}

// The text in Latin letters into the page: a script without capitals
// (Chinese, Korean) gets them at each word's start, as names are written;
// what still is no letter of the page becomes its nearest or '?'.
void put_latin(std::u32string_view text, std::string& out) {
  bool cased = false;
  for (char32_t cp : text) cased = cased || u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_CASED);
  const std::string latin = latin_letters(text);
  bool word_start = true;
  for (std::size_t i = 0; i < latin.size();) {
    const long cp = next_code_point(latin, i);
    if (cp < 0) break;
    const auto c = static_cast<char32_t>(cp);
    if (in_page(c)) {
      char byte = page_byte(c);
      if (!cased && word_start && byte >= 'a' && byte <= 'z') byte = static_cast<char>(byte - 'a' + 'A');
      out += byte;
    } else if (const char* near = nearest_letters(c)) {
      out += near;
    } else {
      out += '?';
    }
    word_start = c == ' ' || c == '-';
  }
  if (latin.empty()) out.append(text.size(), '?');
}

}  // namespace

std::string cp437_to_utf8(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (char c : cp437) {
    const auto ch = static_cast<std::uint8_t>(c);
    if (ch >= 0x20 && ch < 0x7F) out += c;
    else out += platform::cp437_utf8(ch);
  }
  return out;
}

std::size_t utf8_error_at(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t at = i;
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;  // the common case, without the decoder's call
      continue;
    }
    if (next_code_point(text, i) < 0) return at;
  }
  return std::string_view::npos;
}

Cp437Text utf8_to_cp437(std::string_view utf8) {
  Cp437Text result;
  std::u32string code_points;
  code_points.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const long cp = next_code_point(utf8, i);
    if (cp < 0) return Cp437Text{{}, false, false};
    code_points += static_cast<char32_t>(cp);
  }
  result.text.reserve(utf8.size());
  // Word by word: a word of another script is written in Latin letters
  // whole, so that no Greek word keeps the few Greek letters the page has;
  // a Latin word keeps every letter the page has.
  for (std::size_t i = 0; i < code_points.size();) {
    if (code_points[i] == ' ' || code_points[i] == '\t' || code_points[i] == '\n' || code_points[i] == '\r') {
      result.text += ' ';
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < code_points.size() && code_points[end] != ' ' && code_points[end] != '\t' &&
           code_points[end] != '\n' && code_points[end] != '\r')
      ++end;
    const std::u32string_view word(code_points.data() + i, end - i);
    bool whole = true, foreign = false;
    for (char32_t cp : word) {
      whole = whole && in_page(cp);
      foreign = foreign || other_script(cp);
    }
    if (whole) {
      for (char32_t cp : word) result.text += page_byte(cp);
    } else if (foreign) {
      put_latin(word, result.text);
      result.approximated = true;
    } else {
      for (std::size_t k = 0; k < word.size();) {
        if (in_page(word[k])) {
          result.text += page_byte(word[k++]);
          continue;
        }
        if (const char* near = nearest_letters(word[k])) {
          result.text += near;
          ++k;
        } else if (!letter(word[k])) {
          result.text += '?';  // a sign: ICU would spell it ("EUR")
          ++k;
        } else {
          std::size_t run = k;
          while (run < word.size() && letter(word[run]) && !in_page(word[run]) && !nearest_letters(word[run]))
            ++run;
          put_latin(word.substr(k, run - k), result.text);
          k = run;
        }
        result.approximated = true;
      }
    }
    i = end;
  }
  return result;
}

std::string fit_description(std::string_view text) {
  auto blank = [](char c) { return c == ' '; };
  if (text.size() > kMaxDescription) {
    std::size_t cut = kMaxDescription;
    // A blank right after the 70th character keeps the whole last word.
    if (!blank(text[cut])) {
      const std::size_t space = text.substr(0, cut).find_last_of(' ');
      if (space != std::string_view::npos && space > 0) cut = space;
    }
    text = text.substr(0, cut);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  }
  return std::string(text);
}

}  // namespace interop
