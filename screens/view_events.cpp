#include "screens/view_events.h"

#include "store/due_rules.h"
#include "screen/console.h"
#include "screen/keys.h"
#include "screen/message_box.h"
#include "screen/prompts.h"
#include "screen/settings.h"
#include "screens/event_search.h"
#include "screens/view_screen.h"
#include "store/data_file.h"
#include "store/event_list.h"

ViewPointer view_pointer;

namespace {

constexpr int kNoNewDays = 100;

// The item a key stands for, 0 for none. Keys arrive upper-cased.
int item_of_key(KeyCode key) {
  switch (key) {
    case '1': case 'C': case 'N': case kSpace: case kF1: return 1;
    case '2': case 'D': case kF2: return 2;
    case '3': case 'A': case kF3: return 3;
    case '4': case 'R': case kF4: return 4;
    case '5': case 'E': case kF5: return 5;
    case '6': case 'Y': case kF6: return 6;
    default: return 0;
  }
}

class ViewWalk {
 public:
  explicit ViewWalk(int offer_search) : offer_search_(offer_search) {}
  void run();

 private:
  enum class Step { advance, no_move };

  EventRecord& shown() { return prev_->next->record; }
  int first_char() { return static_cast<unsigned char>(shown().description[0]); }
  bool holiday() { return is_holiday_event(shown()); }
  bool passed_over();
  KeyCode wait_input(bool& is_item);
  Step act(KeyCode key, bool is_item);
  Step navigate(KeyCode key);
  bool begin_action(int item);

  void go_on();
  void delete_event();
  void change_notice();
  void change_remind_date();
  void change_event_description();
  void change_reference_year();

  int offer_search_;
  EventNode* prev_ = list_head;
  int sel_ = 1, old_sel_ = 0;
  int index_ = 1, total_ = 0;
  bool redraw_ = true, stay_ = false, quit_ = false, moved_ = false, pending_ = false;
  int search_on_ = 0;
  int first_drawn_ = 0, holiday_items_ = 0, due_ = 0;
};

// Passes over an event re-filed during this walk (or left marked by the
// fill or the reminder search), and one the search text does not match.
bool ViewWalk::passed_over() {
  const EventRecord& e = shown();
  if (!moved_ && e.handled == 1) {
    prev_ = prev_->next;
    return true;
  }
  if (search_on_ == 1 && !matches_search_text(e.description)) {
    if (moved_) {
      // A changed date is filed before the event is left behind, or the
      // list would stay out of date order.
      reposition_event(prev_, 1);
      moved_ = false;
    } else {
      prev_ = prev_->next;
    }
    return true;
  }
  return false;
}

KeyCode ViewWalk::wait_input(bool& is_item) {
  Console& con = console();
  mouse_limits(mouse_present, 10, 18, 72, 24);
  mouse_move_to(mouse_present, view_pointer.column, view_pointer.row);
  mouse_pointer(mouse_present, 1);
  KeyCode key = kNoKey;
  if (!pending_) {
    while (!con.key_ready()) {
      con.pause_ms(3);
      if (mouse_present != 0 && (key = view_click()) != kNoKey) break;
    }
  }
  mouse_pointer(mouse_present, 0);
  if (mouse_present != 0) {
    int column = 0, row = 0;
    mouse_position(mouse_present, column, row);
    view_pointer = {static_cast<std::int16_t>(column), static_cast<std::int16_t>(row)};
  }
  old_sel_ = sel_;
  // Item numbers come only from a click or Enter: a typed control key with
  // the same code is no item.
  is_item = pending_ || (key >= 1 && key <= 6);
  if (pending_) key = static_cast<KeyCode>(sel_);
  else if (key == kNoKey) key = read_key(1);
  flush_keys();
  pending_ = false;
  return key;
}

bool ViewWalk::begin_action(int item) {
  stay_ = true;
  if (first_char() == kItemDisabled) {
    redraw_ = false;
    beep(10);
    return false;
  }
  sel_ = item;
  move_highlight(item, old_sel_, first_char());
  return true;
}

void ViewWalk::go_on() {
  const int fc = first_char();
  sel_ = 1;
  if (moved_) {
    ++index_;
    moved_ = false;
    stay_ = true;
    // The next pass starts again from prev_; the handled mark passes over
    // the event should it stand there again.
    reposition_event(prev_, 1);
  }
  move_highlight(1, old_sel_, fc);
}

void ViewWalk::delete_event() {
  move_highlight(-1, old_sel_, first_char());
  sel_ = 2;
  ++index_;
  moved_ = false;
  release_event(unlink_next(prev_));
  stay_ = true;
  data_changed = 1;
  timed_message("Record Deleted", 1000);
  move_highlight(2, -1, prev_->next ? first_char() : 0);
}

void ViewWalk::change_notice() {
  const int fc = first_char();
  sel_ = 3;
  stay_ = true;
  EventRecord& e = shown();
  int r = change_days_view(e.advance_days, 18, fc, draw_action_menu);
  if (r == kNoNewDays) {
    redraw_ = false;
  } else {
    // Only the notice changes: the event keeps its place in the list.
    e.advance_days = static_cast<std::int16_t>(r);
    e.notify_date = e.remind_date - r;
  }
  move_highlight(3, old_sel_, fc);
}

void ViewWalk::change_remind_date() {
  if (!begin_action(4)) return;
  EventRecord& e = shown();
  DayNumber n = change_date(e.remind_date, 18, 17, 23, draw_action_menu);
  if (n != 0) {
    e.handled = 1;
    e.remind_date = n;
    e.notify_date = n - e.advance_days;
    moved_ = true;
  } else {
    redraw_ = false;
  }
  move_highlight(4, old_sel_, first_char());
}

void ViewWalk::change_event_description() {
  if (!begin_action(5)) return;
  if (change_description(shown().description, 18, 17, 23, draw_action_menu) == 0) redraw_ = false;
  move_highlight(5, old_sel_, first_char());
}

void ViewWalk::change_reference_year() {
  if (!begin_action(6)) return;
  EventRecord& e = shown();
  int y = change_year(e.reference_year, draw_action_menu);
  if (y == 0) {
    redraw_ = false;
  } else {
    e.reference_year = static_cast<std::int16_t>(y);  // -1 clears it
    data_changed = 1;
  }
  move_highlight(6, old_sel_, first_char());
}

ViewWalk::Step ViewWalk::navigate(KeyCode key) {
  const bool h = holiday();
  int next = sel_;
  switch (key) {
    case kHome: next = 1; break;
    case kEnd: next = h ? 3 : 6; break;
    case kUp:
    case kPgUp: next = sel_ == 1 ? (h ? 3 : 6) : sel_ - 1; break;
    case kDown:
    case kPgDn: next = sel_ == 6 || (h && sel_ == 3) ? 1 : sel_ + 1; break;
    case kLeft:
    case kRight:
      if (h) {
        beep(10);
        return Step::no_move;
      }
      next = sel_ <= 3 ? sel_ + 3 : sel_ - 3;
      break;
    default: break;
  }
  sel_ = next;
  move_highlight(sel_, old_sel_, first_char());
  return Step::no_move;
}

ViewWalk::Step ViewWalk::act(KeyCode key, bool is_item) {
  switch (is_item ? key : item_of_key(key)) {
    case 1: go_on(); return Step::advance;
    case 2: delete_event(); return Step::advance;
    case 3: change_notice(); return Step::advance;
    case 4: change_remind_date(); return Step::advance;
    case 5: change_event_description(); return Step::advance;
    case 6: change_reference_year(); return Step::advance;
    default: break;
  }
  switch (key) {
    case kEnter:
    case kMouseLeft:
    case kMouseMiddle:
      pending_ = true;
      return Step::no_move;
    case kEsc:
    case 'Q':
    case kMouseRight:
      if (moved_) reposition_event(prev_, 1);
      quit_ = true;
      return Step::advance;
    case 'X':
      move_highlight(-1, sel_, first_char());
      toggle_explode();
      move_highlight(sel_, -1, first_char());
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
  std::int16_t total = search_prompt(offer_search_, search_on_);
  if (total == -1 || total == 0) return;
  total_ = total;
  clear_rows(7, 13);
  clear_rows(17, 23);
  mouse_button(mouse_present, 0);

  flush_keys();
  while (prev_->next) {
    if (passed_over()) continue;
    if (redraw_) {
      show_event_details(prev_, sel_, old_sel_, index_, total_, first_drawn_, holiday_items_,
                         due_);
    } else {
      redraw_ = true;
    }
    if (holiday() && sel_ >= 4) {
      // The event before left the highlight on an item this one refuses.
      sel_ = 1;
      move_highlight(1, -1, first_char());
    }
    bool is_item = false;
    KeyCode key = wait_input(is_item);
    if (act(key, is_item) == Step::no_move) continue;
    if (quit_) break;
    if (stay_) {
      stay_ = false;
      continue;
    }
    ++index_;
    prev_ = prev_->next;
  }
  mouse_pointer(mouse_present, 0);
  mouse_limits(mouse_present, 1, 1, 80, 25);
}

}  // namespace

void view_events(int offer_search) {
  flush_keys();
  if (event_count < 1) return;
  ViewWalk walk(offer_search);
  walk.run();
  console().set_window(1, 1, 80, 25);
}
