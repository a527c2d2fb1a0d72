#include "screens/event_search.h"

char search_text[71] = "";

std::int16_t search_prompt(int, int&) { return -1; }
int wildcard_match(const char*, const char*) { return 1; }
