#pragma once
// UTF-8 read one code point at a time, for the code page's conversions.
#include <cstddef>
#include <string_view>

namespace interop {

// One code point from s at i, moving i past it; -1 for a malformed,
// overlong or surrogate sequence.
long next_code_point(std::string_view s, std::size_t& i);

}  // namespace interop
