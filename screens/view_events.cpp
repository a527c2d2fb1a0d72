/*
 * Steps through the event list one event at a time, each shown with a menu of actions.
 * ViewWalk::run asks for the search text, then repeats: passed_over skips events not to be shown,
 * the details are drawn, the menu waits and act carries out the answer. The handlers steer the
 * loop through redraw_, stay_, moved_ and quit_, which later steps read. The walk holds the node
 * before the shown event, so that event can be deleted or re-filed without losing the place.
 */
#include "screens/view_events.h"

#include "calendar/holiday_rules.h"
#include "platform/start_state.h"
#include "remind/action_menu.h"
#include "remind/event_actions.h"
#include "store/due_rules.h"
#include "screen/action_menu_layout.h"
#include "screen/console.h"
#include "screen/keys.h"
#include "screen/message_box.h"
#include "screen/option_menu.h"
#include "screen/prompts.h"
#include "screen/settings.h"
#include "screens/event_search.h"
#include "screens/view_screen.h"
#include "store/data_file.h"
#include "store/event_list.h"

using namespace calendar;
using namespace store;
using namespace screen;
using namespace remind;

namespace screens {

ViewPointer view_pointer;

namespace {

const platform::StartValues kept(view_pointer);

// Keys arrive upper-cased.
constexpr ItemKeys kItemKeys[action_menu_layout::kViewItems.size()] = {
    kFirstActionKeys[0],  kFirstActionKeys[1],  kFirstActionKeys[2],
    {{'4', 'R', kF4, 0}}, {{'5', 'E', kF5, 0}}, {{'6', 'Y', kF6, 0}},
};

class ViewWalk {
 public:
  explicit ViewWalk(int offer_search) : offer_search_(offer_search) {}
  void run();

 private:
  // advance does not yet mean the next event: run first looks at quit_ and stay_. no_move goes
  // straight back to the top of the loop.
  enum class Step { advance, no_move };

  // Needs prev_->next not null: run tests it at the top of the loop, delete_event before it reads
  // the following event.
  EventRecord& shown() { return prev_->next->record; }
  int first_char() { return static_cast<unsigned char>(shown().description[0]); }
  bool holiday() { return is_holiday(shown().description); }
  // A holiday's date, description and reference year are the rule's.
  bool usable(int item) { return item < 4 || !holiday(); }
  bool passed_over();
  Step act(MenuChoice choice);
  Step navigate(KeyCode key);
  bool begin_action(int item);

  void go_on();
  void delete_event();
  void change_notice();
  void change_remind_date();
  void change_event_description();
  void change_reference_year();

  int offer_search_;
  EventNode* prev_ = event_list.list_head;
  OptionMenu menu_{kItemKeys, action_menu_layout::kViewItems.size(), 3, 1};
  int index_ = 1, total_ = 0;
  // redraw_ false spares one redraw, then run sets it back; stay_ keeps prev_ in place for the
  // next pass; moved_ says the shown event has a new date but still stands at its old place.
  bool redraw_ = true, stay_ = false, quit_ = false, moved_ = false;
  int search_on_ = 0;
  int first_drawn_ = 0, holiday_items_ = 0, due_ = 0;
};

// Passes over an event re-filed during this walk (or left marked by the
// fill or the reminder search), and one the search text does not match.
bool ViewWalk::passed_over() {
  const EventRecord& e = shown();
  // With moved_ set the mark belongs to the event just changed, which stays on view until it is
  // filed.
  if (!moved_ && e.handled == 1) {
    prev_ = prev_->next;
    return true;
  }
  if (search_on_ == 1 && !matches_search_text(e.description)) {
    if (moved_) {
      // A changed date is filed before the event is left behind, or the
      // list would stay out of date order.
      event_list.reposition(prev_, 1);
      moved_ = false;
    } else {
      prev_ = prev_->next;
    }
    return true;
  }
  return false;
}

// Opens items 4 to 6. usable keeps menu moves off them on a holiday; this check refuses one that
// is picked all the same.
bool ViewWalk::begin_action(int item) {
  stay_ = true;
  if (holiday()) {
    redraw_ = false;
    beep(10);
    return false;
  }
  menu_.current = item;
  move_highlight(item, menu_.previous, first_char());
  return true;
}

void ViewWalk::go_on() {
  const int fc = first_char();
  menu_.current = 1;
  if (moved_) {
    // stay_ keeps run from counting and stepping on, so the count goes up here. prev_ must not
    // step: once the event is re-filed, its follower may already stand at prev_->next.
    ++index_;
    moved_ = false;
    stay_ = true;
    // The next pass starts again from prev_; the handled mark passes over
    // the event should it stand there again.
    event_list.reposition(prev_, 1);
  }
  move_highlight(1, menu_.previous, fc);
}

// The highlight comes off while the event still exists, as first_char reads it. prev_ stays and
// index_ rises, while total_ does not fall: after deleting the second of five, the next is shown
// with 3 and 5.
void ViewWalk::delete_event() {
  move_highlight(-1, menu_.previous, first_char());
  menu_.current = 2;
  ++index_;
  moved_ = false;
  delete_event_after(prev_);
  stay_ = true;
  move_highlight(2, -1, prev_->next ? first_char() : 0);
}

void ViewWalk::change_notice() {
  const int fc = first_char();
  menu_.current = 3;
  stay_ = true;
  if (!ask_notice(shown(), fc, draw_action_menu)) redraw_ = false;
  move_highlight(3, menu_.previous, fc);
}

void ViewWalk::change_remind_date() {
  if (!begin_action(4)) return;
  EventRecord& e = shown();
  if (ask_remind_date(e, kViewRows, draw_action_menu) != 0) {
    // Only marked here, not moved, so the user still sees the event and may change more. Going on,
    // quitting or no longer matching the search text files it; deleting it drops the pending move.
    e.handled = 1;
    moved_ = true;
  } else {
    redraw_ = false;
  }
  move_highlight(4, menu_.previous, first_char());
}

void ViewWalk::change_event_description() {
  if (!begin_action(5)) return;
  if (!ask_description(shown(), kViewRows, draw_action_menu)) redraw_ = false;
  move_highlight(5, menu_.previous, first_char());
}

void ViewWalk::change_reference_year() {
  if (!begin_action(6)) return;
  EventRecord& e = shown();
  int y = change_year(e.reference_year, draw_action_menu);
  if (y == 0) {
    redraw_ = false;
  } else {
    e.reference_year = static_cast<std::int16_t>(y);  // -1 clears it
    event_list.data_changed = 1;
  }
  move_highlight(6, menu_.previous, first_char());
}

ViewWalk::Step ViewWalk::navigate(KeyCode key) {
  if (menu_.move(key, [this](int item) { return usable(item); }) > 0)
    move_highlight(menu_.current, menu_.previous, first_char());
  return Step::no_move;
}

ViewWalk::Step ViewWalk::act(MenuChoice choice) {
  const KeyCode key = choice.input;
  switch (choice.item) {
    case 1: go_on(); return Step::advance;
    case 2: delete_event(); return Step::advance;
    case 3: change_notice(); return Step::advance;
    case 4: change_remind_date(); return Step::advance;
    case 5: change_event_description(); return Step::advance;
    case 6: change_reference_year(); return Step::advance;
    default: break;
  }
  // redraw_ is still true here, so the details are drawn anew after this; cases below switch that
  // off.
  if (menu_.ask_select(key)) return Step::no_move;
  switch (key) {
    case kEsc:
    case 'Q':
    case kMouseRight:
      if (moved_) event_list.reposition(prev_, 1);
      quit_ = true;
      return Step::advance;
    case 'X':
      move_highlight(-1, menu_.current, first_char());
      toggle_explode();
      move_highlight(menu_.current, -1, first_char());
      redraw_ = false;
      return Step::no_move;
    case kHome: case kEnd: case kUp: case kPgUp: case kDown: case kPgDn: case kLeft: case kRight:
      redraw_ = false;
      return navigate(key);
    default:
      redraw_ = false;
      flush_keys();
      beep(10);
      return Step::no_move;
  }
}

void ViewWalk::run() {
  draw_view_frame();
  const std::int32_t total = search_prompt(offer_search_, search_on_);
  if (total == -1 || total == 0) return;
  total_ = total;
  clear_rows(7, 13);
  clear_rows(17, 23);
  mouse_button(mouse_present, 0);

  flush_keys();
  while (prev_->next) {
    if (passed_over()) continue;
    if (redraw_) {
      show_event_details(prev_, menu_.current, menu_.previous, index_, total_, first_drawn_,
                         holiday_items_, due_);
    } else {
      redraw_ = true;
    }
    if (!usable(menu_.current)) {
      // The event before left the highlight on an item this one refuses.
      menu_.current = 1;
      move_highlight(1, -1, first_char());
    }
    const MenuChoice choice = menu_.wait({.click = view_click,
                                          .read_mode = 1,
                                          .limits = action_menu_layout::kViewPointerLimits,
                                          .pointer_column = view_pointer.column,
                                          .pointer_row = view_pointer.row});
    if (act(choice) == Step::no_move) continue;
    if (quit_) break;
    if (stay_) {
      stay_ = false;
      continue;
    }
    ++index_;
    prev_ = prev_->next;
  }
  mouse_pointer(mouse_present, 0);
  // The menu wait was given the view's own pointer limits; the whole 80 by 25 screen is opened
  // again.
  mouse_limits(mouse_present, 1, 1, 80, 25);
}

}  // namespace

// Returns before drawing when the list is empty. The window is set back here, so that leaving at
// the search prompt is covered too.
void view_events(int offer_search) {
  flush_keys();
  if (event_list.event_count < 1) return;
  ViewWalk walk(offer_search);
  walk.run();
  console().set_window(1, 1, 80, 25);
}

}  // namespace screens
