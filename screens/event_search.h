#pragma once
// The search text prompt of the view screen and the wildcard matcher.
#include <cstdint>

namespace screens {

extern char search_text[71];  // the last search text, offered again

// The number of events the walk is to show (as many as the list holds), or
// -1 when the user left.
std::int32_t search_prompt(int offer_search, int& search_on);
// 0 match, 1 no match, 2 the text holds "*" or "?", 3 no memory.
int wildcard_match(const char* text, const char* pattern);
// The description holds the search text anywhere ("*" search_text "*").
bool matches_search_text(const char* description);

}  // namespace screens
