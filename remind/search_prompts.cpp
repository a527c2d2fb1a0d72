/*
 * Thin forwarding to the shared prompts of screen/prompts.h: the search's fixed rows are added to
 * the caller's arguments, and the shared prompt's result goes back unchanged.
 */
#include "remind/search_prompts.h"

#include "screen/prompts.h"

namespace {
constexpr int kPromptRow = 17;
constexpr int kClearFrom = 16;
constexpr int kClearTo = 23;
}  // namespace

int search_change_days(std::int16_t days, const SearchMenuRedraw& redraw) {
  return change_days_search(days, kPromptRow, 0, redraw);
}

DayNumber search_change_date(DayNumber day, const SearchMenuRedraw& redraw) {
  return change_date(day, kPromptRow, kClearFrom, kClearTo, redraw);
}

int search_change_description(char* text, const SearchMenuRedraw& redraw) {
  return change_description(text, kPromptRow, kClearFrom, kClearTo, redraw);
}
