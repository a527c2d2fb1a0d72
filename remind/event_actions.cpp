#include "remind/event_actions.h"

#include "calendar/settings.h"
#include "screen/message_box.h"
#include "store/data_file.h"
#include "store/due_rules.h"

using namespace calendar;
using namespace store;
using namespace screen;

namespace remind {

namespace {
constexpr int kNoNewDays = 100;
}  // namespace

DayNumber ask_remind_date(EventRecord& event, ActionRows rows, const MenuRedraw& redraw) {
  const DayNumber n =
      change_date(event.remind_date, rows.prompt, rows.clear_from, rows.clear_to, redraw);
  if (n != 0) set_remind_date(event, n);
  return n;
}

bool ask_description(EventRecord& event, ActionRows rows, const MenuRedraw& redraw) {
  return change_description(event.description, rows.prompt, rows.clear_from, rows.clear_to,
                            redraw);
}

NoticeAnswer ask_lower_notice(EventRecord& event, const MenuRedraw& redraw) {
  const int k = change_days_search(event.advance_days, kSearchRows.prompt, 0, redraw);
  if (k == kNoNewDays) return NoticeAnswer::abandoned;
  if (k >= event.advance_days) return NoticeAnswer::not_lower;
  lower_advance(event, static_cast<std::int16_t>(k), today_day);
  return NoticeAnswer::lowered;
}

bool ask_notice(EventRecord& event, int menu, const MenuRedraw& redraw) {
  const int r = change_days_view(event.advance_days, kViewRows.prompt, menu, redraw);
  if (r == kNoNewDays) return false;
  // Only the notice changes: the event keeps its place in the list.
  set_advance_days(event, static_cast<std::int16_t>(r));
  return true;
}

void move_event(EventRecord& event, DayNumber n) {
  event.handled = 1;
  set_remind_date(event, n);
  // Changed from here on, also when the moved event merges into an equal
  // one: a shutdown while the new date shows stores it.
  event_list.data_changed = 1;
}

void delete_event_after(EventNode* before) {
  EventList::release(event_list.unlink_next(before));
  event_list.data_changed = 1;
  timed_message("Record Deleted", 1000);
}

}  // namespace remind
