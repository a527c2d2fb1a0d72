#pragma once
// The field prompts as the reminder search runs them: prompt row 17, rows
// 16-23 cleared before and after, the search's menu drawn again.
#include <cstdint>
#include <functional>

#include "calendar/day_number.h"

using SearchMenuRedraw = std::function<void(int)>;

// The new days, or 100 when none was given.
int search_change_days(std::int16_t days, const SearchMenuRedraw& redraw);
// The new date, or 0 when abandoned.
DayNumber search_change_date(DayNumber day, const SearchMenuRedraw& redraw);
// 1 when a non-empty text was accepted into text (71 bytes), else 0.
int search_change_description(char* text, const SearchMenuRedraw& redraw);
