#pragma once
// The plain ASCII letters nearest to a character code page 437 lacks.

namespace interop {

// "e" for U+0119, "oe" for U+0153, "'" for U+2019; null when there is none.
const char* nearest_letters(char32_t code_point);

}  // namespace interop
