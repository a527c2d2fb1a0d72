// The main menu's wait and dispatch: one input at a time, each handed to
// the item's screen or moving the highlight, until the user quits.
#include "app/help_screen.h"
#include "app/main_menu.h"
#include "platform/fatal.h"
#include "remind/holidays.h"
#include "remind/reminder_search.h"
#include "screen/console.h"
#include "screen/keys.h"
#include "screen/main_menu_layout.h"
#include "screen/message_box.h"
#include "screen/option_menu.h"
#include "screen/settings.h"
#include "screens/add_event.h"
#include "screens/print_list.h"
#include "screens/view_events.h"
#include "store/data_file.h"
#include "dialog/store_dialog.h"
#include "store/event_list.h"

using namespace store;
using namespace screen;
using namespace dialog;
using namespace remind;
using namespace screens;

namespace app {

namespace {

// The keys of each item, in either case: the menu reads keys as typed.
constexpr ItemKeys kItemKeys[6] = {
    {{'1', 'S', 's', kF1, 0}},
    {{'2', 'A', 'a', kF2, 0}},
    {{'3', 'V', 'v', kF3, 0}},
    {{'4', 'P', 'p', kF4, 0}},
    {{'5', 'H', 'h', 'I', 'i', kF5, 0}},
    {{'6', 'Q', 'q', kF6, kEsc, kMouseRight, 0}},
};

constexpr int kPrinterCheckMs = 1000;

bool something_due() { return event_list.event_count > 0 && event_list.recount() > 0; }

// Search needs a due event, View and Print an event at all.
bool usable(int item) {
  if (item == 1) return something_due();
  if (item == 3 || item == 4) return event_list.event_count > 0;
  return true;
}

class Menu {
 public:
  int run();

 private:
  void show_highlight() { show_item(menu_.current, menu_.previous); }
  void remove_highlight() { show_item(-1, menu_.current); }
  void highlight_again() { show_item(menu_.current, -1); }
  // After an item's screen covered the menu. The box's fill wiped the
  // printer's dot, which would otherwise wait for the next status change.
  void redraw() {
    main_screen();
    printer_dot(menu_printer_ok);
    repaint_ = true;
  }
  void follow_printer();
  MenuChoice wait_input();
  // false when the user quits.
  bool dispatch(MenuChoice choice);
  void run_item(int item, KeyCode input);
  void store_or_undo();

  OptionMenu menu_{kItemKeys, main_menu_layout::kItems, main_menu_layout::kItems, 2};
  bool repaint_ = true;
  int pointer_column_ = main_menu_layout::kEscColumn, pointer_row_ = main_menu_layout::kEscRow;
};

// The printer tells no one when it comes or goes: its status is read once
// a second while the menu waits (the printer command is looked up as
// often), and item 4 and the dot change only when it changed.
void Menu::follow_printer() {
  const bool ready = printer_ready(0);
  if (ready == menu_printer_ok) return;
  menu_printer_ok = ready;
  if (menu_.current == 4) show_item(4, 4);
  else paint_item(4);
  printer_dot(ready);
}

MenuChoice Menu::wait_input() {
  flush_keys();
  if (repaint_) {
    show_highlight();
    repaint_ = false;
  }
  mouse_button(mouse_present, 0);
  MenuChoice choice = menu_.wait({.click = main_menu_click,
                                  .read_mode = 0,
                                  .limits = main_menu_layout::kPointerLimits,
                                  .pointer_column = pointer_column_,
                                  .pointer_row = pointer_row_,
                                  .flush_first = true,
                                  .flush_always = false,
                                  .each_pass = [this] { follow_printer(); },
                                  .pass_every_ms = kPrinterCheckMs});
  // The items' screens hold the pointer where they need it.
  mouse_limits(mouse_present, 1, 1, 80, 25);
  return choice;
}

void Menu::run_item(int item, KeyCode input) {
  switch (item) {
    case 1:
      if (!something_due()) {
        beep(10);
        return;
      }
      reminder_search(0);
      menu_.current = something_due() ? 1 : 2;
      break;
    case 2:
      add_event_screen();
      menu_.current = 2;
      break;
    case 3:
      if (event_list.event_count == 0) {
        beep(10);
        return;
      }
      view_events(input == 'V' ? 0 : 1);
      menu_.current = event_list.event_count > 0 ? 3 : 2;
      break;
    case 4:
      if (event_list.event_count == 0) {
        beep(10);
        return;
      }
      remove_highlight();
      if (wait_printer(0, color_display, 0, nullptr)) {
        print_event_list();
        menu_.current = 4;
        repaint_ = true;
      }
      highlight_again();
      return;
    case 5:
      help_screen();
      menu_.current = 5;
      break;
  }
  redraw();
}

void Menu::store_or_undo() {
  remove_highlight();
  if (event_list.data_changed == 1) {
    const int answer = store_dialog(1);
    if (answer == kStorePutOff) {  // another copy kept storing: still unstored
      highlight_again();
      return;
    }
    const bool undone = answer == 0;
    // Undo: the list as the data file holds it; a store that took in what
    // another copy stored meanwhile holds other events than the menu shows.
    // The bar may rest on an item that list cannot reach (no due event, no
    // event at all).
    if (undone || save_took_in_changes()) {
      if (undone) {
        if (const platform::Result loaded = load_events(); !loaded)
          fatal_error("%s", loaded.reason().c_str());
      }
      if (!usable(menu_.current)) menu_.current = 2;
      redraw();
    } else {
      paint_item(6);
    }
  } else {
    timed_message("The Event List is Up-to-Date", 1000);
  }
  highlight_again();
}

bool Menu::dispatch(MenuChoice choice) {
  const KeyCode input = choice.input;
  if (choice.item == 6) {
    mouse_pointer(mouse_present, 0);
    remove_highlight();
    return false;
  }
  if (choice.item != 0) {
    run_item(choice.item, input);
    return true;
  }
  if (menu_.ask_select(input)) return true;
  switch (input) {
    case kSpace:
    case kDown:
    case kPgDn:
    case kUp:
    case kPgUp:
      menu_.move(input == kSpace ? kDown : input, usable);
      show_highlight();
      break;
    case kHome:
    case kEnd:
      menu_.move(input, usable);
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
  for (;;)
    if (!dispatch(wait_input())) return 0;
}

}  // namespace

int main_loop() {
  Menu menu;
  return menu.run();
}

}  // namespace app
