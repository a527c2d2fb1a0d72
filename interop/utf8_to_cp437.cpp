// UTF-8 into the list's code page: the import's and the sync's road, and
// the only one that needs ICU for the scripts the page lacks. It has a file
// of its own so that a program that only writes the list out (the agenda)
// links no ICU.
#include <cstdint>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>

#include "interop/cp437_text.h"
#include "interop/nearest_letter.h"
#include "interop/utf8_code_points.h"
#include "platform/cp437.h"

namespace interop {
namespace {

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

}  // namespace interop
