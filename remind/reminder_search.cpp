/*
 * Walks the event list and stops at each due event, shows it with a menu of eight actions and
 * carries out the one chosen. Search::run is the loop: it draws what is out of date, waits for a
 * choice and hands it to dispatch. The actions do not step through the list themselves; they mark,
 * change, move or delete the event, and the next turn of the loop decides whether to show it again
 * or go on. The screen is opened only when a due event turns up, which is what the result of
 * reminder_search rests on.
 */
#include "remind/reminder_search.h"

#include <cstdio>

#include "calendar/date_format.h"
#include "calendar/holiday_rules.h"
#include "calendar/settings.h"
#include "platform/fatal.h"
#include "platform/start_state.h"
#include "remind/action_menu.h"
#include "remind/event_actions.h"
#include "store/due_rules.h"
#include "screen/action_menu_layout.h"
#include "screen/console.h"
#include "screen/effects.h"
#include "screen/keys.h"
#include "screen/message_box.h"
#include "screen/option_menu.h"
#include "screen/settings.h"
#include "screen/windows.h"
#include "store/data_file.h"
#include "store/event_list.h"

using namespace calendar;
using namespace store;
using namespace screen;

namespace remind {

namespace {

using action_menu_layout::kEscLeft;
using action_menu_layout::kEscRow;
using action_menu_layout::kReminderItems;

// Where the mouse pointer was last seen; kept from one search to the next.
int pointer_column = kEscLeft, pointer_row = kEscRow;
const platform::StartValues kept(pointer_column, pointer_row);

// In the order of kReminderItems: the entry at index i serves item i + 1.
constexpr ItemKeys kItemKeys[kReminderItems.size()] = {
    kFirstActionKeys[0],  kFirstActionKeys[1],  kFirstActionKeys[2],
    {{'4', 'Y', kF4, 0}}, {{'5', 'R', kF5, 0}}, {{'6', 'E', kF6, 0}},
    {{'7', 'W', kF7, 0}}, {{'8', 'M', kF8, 0}},
};

// One walk through the list. position_ is the node before the event shown, so that event can be
// unlinked or repositioned without looking for its predecessor.
class Search {
 public:
  explicit Search(int mode) : mode_(mode) {}
  void run();

 private:
  // Needs position_->next, which may be null once the last event is deleted. Painting still works
  // then, because state_of reads holiday_menu_ and not the event.
  EventRecord& event() { return position_->next->record; }
  bool holiday() { return is_holiday(event().description); }
  // Items 5-8 are drawn disabled while the holiday menu is up.
  int state_of(int item) const { return item >= 5 && holiday_menu_ ? kItemDisabled : 0; }
  // A holiday's date and description are the rule's: items 5-8 refuse it.
  bool usable(int item) { return item < 5 || !holiday(); }

  void paint(int item, int normal);
  void paint_all();
  void highlight(int item, bool remove_previous = true);
  void remove_highlight() { paint(menu_.current, 1); }
  void refuse();
  void draw_screen();
  void draw_details();
  void show_new_date();
  // false when the search ends.
  bool dispatch(MenuChoice choice);
  void move(int item, DayNumber n);
  void change_advance();
  void change_remind_date();
  void change_description();

  int mode_;
  EventNode* position_ = event_list.list_head;
  OptionMenu menu_{kItemKeys, kReminderItems.size(), 4, 1};
  // The first number in "1 of 5"; raised by the actions that finish with an event, not by the
  // walk.
  int ordinal_ = 1;
  bool frame_drawn_ = false;
  // Cleared by a choice that leaves the details as they stand. It holds for one turn: run sets it
  // back to true.
  bool redraw_details_ = true;
  // Whether items 5-8 were last painted for a holiday, so that they are repainted only when that
  // changes.
  bool holiday_menu_ = false;
};

void Search::paint(int item, int normal) {
  paint_menu_item(kReminderItems[item - 1], normal, state_of(item));
}

void Search::paint_all() {
  for (int item = 1; item <= static_cast<int>(kReminderItems.size()); ++item) paint(item, 1);
}

// The old item is painted before the new one, so the highlight survives when both are the same.
// remove_previous is false where the menu was already put back, by remove_highlight or around a
// prompt.
void Search::highlight(int item, bool remove_previous) {
  if (remove_previous && menu_.previous != 0) paint(menu_.previous, 1);
  paint(item, 0);
  menu_.current = item;
}

void Search::refuse() {
  beep(10);
  redraw_details_ = false;
}

void Search::draw_screen() {
  Console& con = console();
  con.set_window(1, 1, 80, 25);
  color_background(1);
  const BoxColors frame = display_colors(3, 1);
  if (!draw_box({2, 2, 79, 24}, 2, frame, explode_delay, false) ||
      !draw_divider(2, 6, 79, 3, frame) ||
      !draw_divider(2, 14, 79, 3, frame))
    internal_error();
  draw_esc_label();
  draw_mouse_marker(kEscLeft, kEscRow);
  if (mode_ != 0 && color_display == 1) {
    // Through the attribute, so that the blink bit of -b survives.
    con.set_foreground(reminder_border_color);
    con.set_background(4);
    if (!draw_box({1, 1, 80, 25}, 219, kCurrentAttribute, 0, false)) internal_error();
  }
  color_foreground(14);
  color_background(1);
  con.move_cursor(6, 4);
  con.write_string("VELMOR / Important Event Reminder");
  con.move_cursor(68, 4);
  con.write_string(today_text);
  // Clearing a line stops short of the right frame.
  con.set_window(1, 1, 77, 25);
  // Set before paint_all, since state_of takes the disabled look of items 5-8 from it.
  holiday_menu_ = holiday();
  paint_all();
  paint(menu_.current, 0);
  frame_drawn_ = true;
}

// Draws over the details of the event before. The window from draw_screen starts at 1,1, so the
// coordinates are the screen's, and clear_eol stops at column 77.
void Search::draw_details() {
  Console& con = console();
  const EventRecord& e = event();
  color_background(1);
  con.move_cursor(42, 4);
  color_foreground(14);
  con.write_formatted("%2d of %d\n", ordinal_, static_cast<int>(event_list.due_count));

  if (holiday() != holiday_menu_) {
    holiday_menu_ = holiday();
    for (int item = 5; item <= 8; ++item) paint(item, 1);
    color_background(1);
  }

  char text[40];
  con.move_cursor(6, 8);
  color_foreground(15);
  con.write_string(long_date(e.remind_date, text, 1));
  con.clear_eol();

  con.move_cursor(6, 12);
  if (age_text(e, text, sizeof text)) {
    color_foreground(15);
    con.write_string(text);
  }
  // Runs without an age text too, to wipe the previous event's.
  con.clear_eol();

  // On the row of the date, whose clear_eol has already blanked it to column 77. Drawn before the
  // date, this text would be erased.
  con.move_cursor(46, 8);
  int color = distance_text(e, DistanceScreen::search, text, sizeof text, color_display == 1);
  color_foreground(color);
  con.write_string(text);

  con.move_cursor(6, 10);
  color_foreground(15);
  const bool markers = holiday() && color_display == 1;
  // One character at a time, because the colour applies to a whole write: in a holiday the bytes
  // 16 and 17 stand out in colour 12.
  for (const char* p = e.description; *p; ++p) {
    const bool marker = *p == 16 || *p == 17;
    if (markers) color_foreground(marker ? 12 : 15);
    const char one[2] = {*p, 0};
    con.write_glyphs(one);
  }
  color_foreground(15);
  con.clear_eol();
}

void Search::show_new_date() {
  char text[40];
  timed_message(long_date(event().remind_date, text, 1), 2500);
}

void Search::move(int item, DayNumber n) {
  if (n == 0) {  // past 2069
    refuse();
    return;
  }
  EventRecord& e = event();
  remove_highlight();
  move_event(e, n);
  // Before reposition: that may put another event behind position_, and show_new_date reads the
  // date through event().
  show_new_date();
  highlight(item, false);
  event_list.reposition(position_, 1);
  ++ordinal_;
}

void Search::change_advance() {
  EventRecord& e = event();
  // Only an event still ahead can have its notice lowered; from its day on the choice is refused.
  if (e.remind_date <= today_day) {
    refuse();
    return;
  }
  highlight(3);
  const NoticeAnswer answer = ask_lower_notice(e, [this](int) { paint_all(); });
  if (answer != NoticeAnswer::abandoned) {
    if (answer == NoticeAnswer::not_lower) {
      redraw_details_ = false;
    } else {
      // With a shorter notice the event may no longer be due, and then it counts as dealt with.
      if (!is_due(e)) {
        ++ordinal_;
        e.handled = 1;
      }
      event_list.reposition(position_, 1);
      event_list.data_changed = 1;
    }
  }
  highlight(3, false);
}

void Search::change_remind_date() {
  remove_highlight();
  EventRecord& e = event();
  if (ask_remind_date(e, kSearchRows, [this](int) { paint_all(); }) == 0) {
    redraw_details_ = false;
  } else {
    if (!is_due(e)) {
      ++ordinal_;
      e.handled = 1;
    } else {
      // Still due on the new date: without the mark, run shows it again.
      e.handled = 0;
    }
    show_new_date();
    event_list.reposition(position_, 1);
  }
  highlight(5, false);
}

void Search::change_description() {
  if (!ask_description(event(), kSearchRows, [this](int) { paint_all(); }))
    redraw_details_ = false;
  highlight(6);
}

// Item choices come first, then the direct selection of an item, the keys that quit, X, and last
// the moves of the highlight. Only Esc and the right mouse button return false.
bool Search::dispatch(MenuChoice choice) {
  const KeyCode input = choice.input;
  const int item = choice.item;
  if (!usable(item)) {
    refuse();
    return true;
  }
  switch (item) {
    case 1:
      ++ordinal_;
      // run clears this mark as it steps past, so a later search shows the event again.
      event().handled = 1;
      highlight(1);
      return true;
    case 2: {
      remove_highlight();
      // position_ stays where it is; its next is now the event that followed.
      delete_event_after(position_);
      ++ordinal_;
      highlight(2);
      return true;
    }
    case 3: change_advance(); return true;
    case 4: move(4, next_year(event().remind_date, event().description, today_day)); return true;
    case 5: change_remind_date(); return true;
    case 6: change_description(); return true;
    case 7: move(7, next_week(event().remind_date, today_day)); return true;
    case 8: move(8, next_month(event().remind_date, today_day)); return true;
    default: break;
  }

  if (menu_.ask_select(input)) return true;
  switch (input) {
    case kEsc:
    case kMouseRight:
      return false;
    case 'X':
      remove_highlight();
      toggle_explode();
      highlight(menu_.current, false);
      redraw_details_ = false;
      return true;
    default: break;
  }
  // The predicate keeps the highlight off items that a holiday refuses. 0 means the input was no
  // move: it beeps, with the keys flushed on both sides so that a held key does not queue up
  // beeps.
  const int next = menu_.move(input, [this](int i) { return usable(i); });
  if (next == 0) {
    flush_keys();
    refuse();
    flush_keys();
    return true;
  }
  if (next > 0) highlight(next);
  redraw_details_ = false;
  return true;
}

void Search::run() {
  while (position_->next) {
    EventRecord& e = event();
    flush_keys();
    // The one place where the walk advances. An event just finished with is recognised here by its
    // mark or by being no longer due.
    if (e.handled == 1 || !is_due(e)) {
      e.handled = 0;
      position_ = position_->next;
      continue;
    }
    // Reached only with a due event in hand, so a list with nothing due leaves the screen as it
    // was.
    if (screen_open == 0) opening_effect();
    if (!frame_drawn_) draw_screen();
    mouse_button(mouse_present, 0);
    if (redraw_details_) draw_details();
    else redraw_details_ = true;
    // The highlight may have stayed on items 5-8 from the last event. draw_details has repainted
    // those as normal, so previous is zeroed and highlight has nothing to put back.
    if (!usable(menu_.current)) {
      menu_.previous = 0;
      highlight(1);
    }
    const MenuChoice choice = menu_.wait({.click = reminder_click,
                                          .read_mode = 1,
                                          .limits = action_menu_layout::kReminderPointerLimits,
                                          .pointer_column = pointer_column,
                                          .pointer_row = pointer_row});
    if (!dispatch(choice)) break;
  }
  if (frame_drawn_) {
    remove_highlight();
    mouse_pointer(mouse_present, 0);
    mouse_limits(mouse_present, 1, 1, 80, 25);
  }
}

}  // namespace

std::int16_t reminder_search(int mode) {
  flush_keys();
  if (event_list.event_count == 0) return 0;
  cursor_mode(0);
  // Before the walk, since draw_details shows due_count as the total.
  event_list.recount();
  Search search(mode);
  search.run();
  return screen_open == 1 ? 1 : 0;
}

void reset_search_pointer() {
  pointer_column = kEscLeft;
  pointer_row = kEscRow;
}

}  // namespace remind
