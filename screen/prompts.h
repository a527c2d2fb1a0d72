#pragma once
// The prompts through which an event's four fields are entered (remind
// date, days of advance notice, reference year, description), and the
// change actions that run one of them in a cleared area of a screen.
// Positions are relative to the current window.
#include <cstdint>
#include <functional>

#include "calendar/day_number.h"
#include "store/event_list.h"  // description_size

namespace screen {

// Draws the caller's option menu again; called with 0 or the caller's menu
// argument.
using MenuRedraw = std::function<void(int)>;

// True when accepted, false when abandoned. day (0 = none) gives the starting text and
// receives the date read at every attempt; no date before today passes.
bool prompt_date(calendar::DayNumber& day, int row);
// 0 abandoned (or, when changing, emptied: value kept), otherwise the
// nonzero result of get_string; days receives the value accepted (an empty
// entry is 10 for a new event).
int prompt_days(std::int16_t& days, int row, int changing);
// 1 accepted or skipped, 0 abandoned or kept, -1 cleared (0 typed while
// changing). year: -1 for none.
int prompt_year(std::int16_t& year, int row, int adding);
// True when accepted, false when abandoned; text holds description_size bytes.
bool prompt_description(char* text, int label_row, int help_row);

// Blanks every row from `from` to `to`, from column 3 to the window's edge.
void clear_rows(int from, int to);

// The new DayNumber, or 0 when abandoned; marks the list as changed on
// every accepted date.
calendar::DayNumber change_date(calendar::DayNumber day, int row, int from, int to,
                                const MenuRedraw& redraw);
// True when accepted with a non-empty text (stored into text, marking the
// list changed only when it differs).
bool change_description(char* text, int row, int from, int to, const MenuRedraw& redraw);
// The view screen's year change: the new year, -1 when cleared, 0 when
// nothing changed.
int change_year(std::int16_t year, const MenuRedraw& redraw);
// The new number of days, or 100 when there is none. The reminder search
// marks its own changes; the view screen's version marks a changed value.
int change_days_search(std::int16_t days, int row, int menu, const MenuRedraw& redraw);
int change_days_view(std::int16_t days, int row, int menu, const MenuRedraw& redraw);

}  // namespace screen
