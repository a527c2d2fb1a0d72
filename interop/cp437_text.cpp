#include "interop/cp437_text.h"

#include <string_view>

#include "interop/utf8_code_points.h"
#include "platform/cp437.h"
#include "store/event_list.h"

using namespace store;

namespace interop {
namespace {

// One byte is left for the zero that ends the description in the record.
constexpr std::size_t kMaxDescription = description_size - 1;

}  // namespace

// One code point from s at i, moving i past it; -1 for a malformed,
// overlong or surrogate sequence.
long next_code_point(std::string_view s, std::size_t& i) {
  // Needs i < s.size(). E2 82 AC gives 2, then 82h, then 20ACh. After a failure i stands somewhere
  // past the lead byte, not at the next character, so a caller cannot just go on.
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
  // min catches overlong forms: C0 80 decodes to 0, below the 80h a two-byte sequence must reach.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
  return cp;
}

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
namespace {

// The calendar format's reader drops blanks at a value's start and end, so a
// description read never has them: it would come back from its own copy
// on a server as another text.
std::string_view without_outer_blanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

std::string fit_description(std::string_view text) {
  text = without_outer_blanks(text);
  if (text.size() > kMaxDescription) {
    std::size_t cut = kMaxDescription;
    // A blank right after the 70th character keeps the whole last word.
    if (text[cut] != ' ') {
      const std::size_t space = text.substr(0, cut).find_last_of(' ');
      if (space != std::string_view::npos && space > 0) cut = space;
    }
    text = without_outer_blanks(text.substr(0, cut));
  }
  return std::string(text);
}

bool cut_to_fit(std::string_view text) { return without_outer_blanks(text).size() > kMaxDescription; }

}  // namespace interop
