// The main menu's wait and dispatch: one input at a time, each handed to
// the item's screen or moving the highlight, until the user quits.
#include "app/help_screen.h"
#include "app/main_menu.h"
#include "platform/fatal.h"
#include "remind/holidays.h"
#include "remind/reminder_search.h"
#include "screen/console.h"
#include "screen/keys.h"
#include "screen/message_box.h"
#include "screen/settings.h"
#include "screens/add_event.h"
#include "screens/print_list.h"
#include "screens/view_events.h"
#include "store/data_file.h"
#include "dialog/store_dialog.h"
#include "store/event_list.h"

namespace {

// The item a key stands for, 0 for none. Item numbers as codes 1-6 come
// only from a click or a pending select: Ctrl-A to Ctrl-F typed are no items.
int item_of_key(KeyCode key) {
  switch (key) {
    case '1': case 'S': case 's': case kF1: return 1;
    case '2': case 'A': case 'a': case kF2: return 2;
    case '3': case 'V': case 'v': case kF3: return 3;
    case '4': case 'P': case 'p': case kF4: return 4;
    case '5': case 'H': case 'h': case 'I': case 'i': case kF5: return 5;
    case '6': case 'Q': case 'q': case kF6: case kEsc: case kMouseRight: return 6;
    default: return 0;
  }
}

bool something_due() { return event_count > 0 && recount_events() > 0; }

class Menu {
 public:
  int run();

 private:
  static int right_of(int item) { return item == 1 ? 77 : 50; }
  void remove_highlight() { show_item(-1, current_, right_of(current_)); }
  void highlight_again() { show_item(current_, -1, right_of(current_)); }
  void move_to(int item) {
    previous_ = current_;
    current_ = item;
    show_item(current_, previous_, right_of(current_));
  }
  // After an item's screen covered the menu. The box's fill wiped the
  // printer's dot, which would otherwise wait for the next status change.
  void redraw() {
    main_screen();
    printer_dot(menu_printer_ok);
    repaint_ = true;
  }
  void follow_printer();
  KeyCode wait_input(bool& is_item);
  // false when the user quits.
  bool dispatch(KeyCode input, int item);
  void run_item(int item, KeyCode input);
  void store_or_undo();

  int current_ = 2, previous_ = 0;
  bool repaint_ = true;
  bool select_pending_ = false;
  int pointer_column_ = 14, pointer_row_ = 5;
};

// One status read a pass: item 4 and the dot change only when it changes.
void Menu::follow_printer() {
  const bool ready = printer_ready(0);
  if (ready == menu_printer_ok) return;
  menu_printer_ok = ready;
  if (current_ == 4) show_item(4, 4, right_of(4));
  else paint_item(4);
  printer_dot(ready);
}

KeyCode Menu::wait_input(bool& is_item) {
  Console& con = console();
  flush_keys();
  if (repaint_) {
    show_item(current_, previous_, right_of(current_));
    repaint_ = false;
  }
  mouse_button(mouse_present, 0);
  mouse_limits(mouse_present, 14, 5, 24, 18);
  mouse_move_to(mouse_present, pointer_column_, pointer_row_);
  mouse_pointer(mouse_present, 1);
  flush_keys();

  KeyCode click = kNoKey;
  while (!select_pending_ && !con.key_ready()) {
    con.pause_ms(3);
    follow_printer();
    if (mouse_present != 0 && (click = main_menu_click()) != kNoKey) break;
  }
  if (mouse_present != 0) mouse_position(mouse_present, pointer_column_, pointer_row_);
  mouse_limits(mouse_present, 1, 1, 80, 25);
  mouse_pointer(mouse_present, 0);

  KeyCode input;
  is_item = false;
  if (select_pending_) {
    input = static_cast<KeyCode>(current_);
    is_item = true;
  } else if (click != kNoKey) {
    input = click;
    is_item = click >= 1 && click <= 6;
  } else {
    input = read_key(0);
    flush_keys();
  }
  select_pending_ = false;
  return input;
}

void Menu::run_item(int item, KeyCode input) {
  switch (item) {
    case 1:
      if (!something_due()) {
        beep(10);
        return;
      }
      reminder_search(0);
      current_ = something_due() ? 1 : 2;
      break;
    case 2:
      add_event_screen();
      current_ = 2;
      break;
    case 3:
      if (event_count == 0) {
        beep(10);
        return;
      }
      view_events(input == 'V' ? 0 : 1);
      current_ = event_count > 0 ? 3 : 2;
      break;
    case 4:
      if (event_count == 0) {
        beep(10);
        return;
      }
      remove_highlight();
      if (wait_printer(0, color_display, 0, nullptr)) {
        print_event_list();
        current_ = 4;
        repaint_ = true;
      }
      highlight_again();
      return;
    case 5:
      help_screen();
      current_ = 5;
      break;
  }
  redraw();
}

void Menu::store_or_undo() {
  remove_highlight();
  if (data_changed == 1) {
    store_dialog(1);
    const bool undone = data_changed == 1;
    // Undo: the list as the data file holds it; a store that took in what
    // another copy stored meanwhile holds other events than the menu shows.
    // The bar may rest on an item that list cannot reach (no due event, no
    // event at all).
    if (undone || save_took_in_changes()) {
      if (undone) {
        if (const char* message = load_events()) fatal_error("%s", message);
      }
      const bool unreachable = current_ == 1 ? !something_due()
                                             : (current_ == 3 || current_ == 4) && event_count == 0;
      if (unreachable) current_ = 2;
      redraw();
    } else {
      paint_item(6);
    }
  } else {
    timed_message("The Event List is Up-to-Date", 1000);
  }
  highlight_again();
}

bool Menu::dispatch(KeyCode input, int item) {
  if (item == 6) {
    mouse_pointer(mouse_present, 0);
    remove_highlight();
    return false;
  }
  if (item != 0) {
    run_item(item, input);
    return true;
  }
  switch (input) {
    case kEnter:
    case kMouseLeft:
    case kMouseMiddle:
      select_pending_ = true;
      break;
    case kSpace:
    case kDown:
    case kPgDn: {
      int next = current_ == 6 ? 1 : current_ + 1;
      if (next == 1 && !something_due()) next = 2;
      if (next == 3 && event_count == 0) next = 5;
      move_to(next);
      break;
    }
    case kUp:
    case kPgUp: {
      int next = current_ == 1 ? 6 : current_ - 1;
      if (next == 1 && !something_due()) next = 6;
      if (next == 4 && event_count == 0) next = 2;
      move_to(next);
      break;
    }
    case kHome:
      previous_ = current_;
      current_ = something_due() ? 1 : 2;
      repaint_ = true;
      break;
    case kEnd:
      previous_ = current_;
      current_ = 6;
      repaint_ = true;
      break;
    case 'F':
      fill_holidays(1);
      redraw();
      break;
    case 'W': store_or_undo(); break;
    case 'X':
      remove_highlight();
      toggle_explode();
      highlight_again();
      break;
    default: flash_screen(10, 1); break;
  }
  return true;
}

int Menu::run() {
  menu_printer_ok = printer_ready(0);
  printer_dot(menu_printer_ok);
  for (;;) {
    bool is_item = false;
    KeyCode input = wait_input(is_item);
    if (!dispatch(input, is_item ? input : item_of_key(input))) return 0;
  }
}

}  // namespace

int main_loop() {
  Menu menu;
  return menu.run();
}
