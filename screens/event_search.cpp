#include "screens/event_search.h"

#include <cstring>
#include <memory>
#include <new>

#include "platform/ascii_case.h"
#include "platform/start_state.h"
#include "screen/colors.h"
#include "screen/console.h"
#include "screen/keys.h"
#include "screen/line_editor.h"
#include "screen/windows.h"
#include "store/event_list.h"

using namespace store;
using namespace screen;

namespace screens {

char search_text[71] = "";

namespace {

const platform::StartValues kept(search_text);

constexpr int kBlinkingWhite = 143;
constexpr KeyCode kSearchExitKeys[] = {kUp, kDown, 0};

using Copy = std::unique_ptr<char[]>;

// An upper-cased copy (a-z only, whatever the locale), null without memory.
Copy upper_copy(const char* text) {
  const std::size_t length = std::strlen(text);
  Copy copy{new (std::nothrow) char[length + 1]};
  if (!copy) return copy;
  for (std::size_t i = 0; i <= length; ++i) copy[i] = platform::ascii_upper(text[i]);
  return copy;
}

// segment[0, length) matches s at its start; "?" takes one character but
// not the end of s.
bool segment_at(const char* s, const char* segment, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    if (s[i] == '\0') return false;
    if (segment[i] != '?' && segment[i] != s[i]) return false;
  }
  return true;
}

std::int32_t count_matches() {
  std::int32_t count = 0;
  for (EventNode* node = event_list.list_head->next; node; node = node->next)
    if (matches_search_text(node->record.description)) ++count;
  return count;
}

}  // namespace

// The first- and last-character tests below only tell with patterns that do
// not start and end with "*", which the search never builds; kept as they are.
int wildcard_match(const char* text, const char* pattern) {
  Copy p = upper_copy(pattern);
  Copy s = upper_copy(text);
  if (!p || !s) return 3;
  if (std::strpbrk(s.get(), "*?")) return 2;
  const std::size_t p_length = std::strlen(p.get()), s_length = std::strlen(s.get());
  if (!std::strchr(p.get(), '*') && p_length != s_length) return 1;
  if (p[0] != '*' && p[0] != '?' && p[0] != s[0]) return 1;
  if (p_length > 0) {
    const char last = p[p_length - 1];
    const char s_last = s_length > 0 ? s[s_length - 1] : '\0';
    if (last != '*' && last != '?' && last != s_last) return 1;
  }
  if (std::strcmp(s.get(), p.get()) == 0) return 0;

  const char* at = s.get();
  const char* segment = p.get();
  for (;;) {
    while (*segment == '*') ++segment;
    if (*segment == '\0') return 0;
    const std::size_t length = std::strcspn(segment, "*");
    for (;;) {
      if (*at == '\0') return 1;
      if (segment_at(at, segment, length)) break;
      ++at;
    }
    at += length;
    segment += length;
  }
}

bool matches_search_text(const char* description) {
  char pattern[sizeof search_text + 2] = "*";
  std::strcat(pattern, search_text);
  std::strcat(pattern, "*");
  return wildcard_match(description, pattern) == 0;
}

std::int32_t search_prompt(int offer_search, int& search_on) {
  const std::int32_t all = event_list.event_count;
  if (event_list.event_count == 1 || offer_search != 1) return all;
  write_at(15, 18, "Enter all or part of an Event Description for Search,");
  write_at(22, 19, "or press <return> to view all records.");
  color_foreground(kLightCyan);
  write_at(6, 9, "Enter Event Description");
  color_foreground(kCyan);
  write_at(10, 13, "F1 - Clear    F2 - Restore Previous   F3 - Clear to end of line");

  for (;;) {
    cursor_mode(1);
    KeyCode r = get_string(search_text, 70, 0, 6, 11, field_search, kSearchExitKeys);
    cursor_mode(0);
    if (r == 0) return -1;
    if (search_text[0] == '\0') {
      // All without filtering, also after a text that matched nothing: the
      // matcher would pass over a description holding "*" or "?".
      search_on = 0;
      return all;
    }
    search_on = 1;
    const std::int32_t count = count_matches();
    if (count > 0) return count;
    color_foreground(kBlinkingWhite);
    write_at(52, 9, "No Match, try again...");
    flash_screen(20, 1);
    // The field keeps its first look, not the message's blinking.
    color_foreground(kCyan);
  }
}

}  // namespace screens
