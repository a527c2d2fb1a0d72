#pragma once
// Option words are compared without regard to letter case, as DOS did.
#include <cctype>

inline bool same_text_any_case(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b)))
      return false;
  return *a == *b;
}
