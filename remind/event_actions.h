#pragma once
// The change actions the reminder search and the view screen share: each
// asks on the screen's own prompt rows and applies an accepted answer to
// the event. The screens keep their menus, highlights and counters.
#include "calendar/day_number.h"
#include "screen/prompts.h"
#include "store/event_list.h"

namespace remind {

// Where a screen asks: the prompt's row and the rows blanked before and after.
struct ActionRows {
  int prompt, clear_from, clear_to;
};
inline constexpr ActionRows kSearchRows{17, 16, 23};
inline constexpr ActionRows kViewRows{18, 17, 23};

// Asks for a new remind date; on an answer the event has it (and the notify
// date that follows) and the date is returned, else 0 and nothing changed.
calendar::DayNumber ask_remind_date(store::EventRecord& event, ActionRows rows, const screen::MenuRedraw& redraw);
// True when a non-empty description was accepted into the event.
bool ask_description(store::EventRecord& event, ActionRows rows, const screen::MenuRedraw& redraw);

// The reminder search's notice change can only bring the notice closer.
enum class NoticeAnswer { abandoned, not_lower, lowered };
NoticeAnswer ask_lower_notice(store::EventRecord& event, const screen::MenuRedraw& redraw);
// The view screen's notice change takes any new number of days; true when
// the event changed. menu is handed on to redraw.
bool ask_notice(store::EventRecord& event, int menu, const screen::MenuRedraw& redraw);

// Remind again next week, month or year: moves the event to day n, marks
// the list changed and the event handled, so that a walk passes over it
// once it is filed again further on.
void move_event(store::EventRecord& event, calendar::DayNumber n);
// Unlinks and frees the event after before, marks the list changed and says so.
void delete_event_after(store::EventNode* before);

}  // namespace remind
