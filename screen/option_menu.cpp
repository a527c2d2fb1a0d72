/*
 * Runs one round of a menu at a time: wait shows the pointer, takes a pending select, a click or a
 * key, and turns it into an item number. The caller can then hand the input to move, which shifts
 * current, or to ask_select, which sets pending so that the next wait returns current at once.
 * Both wait and move copy current into previous, so the caller knows which highlight to take away.
 */
#include "screen/option_menu.h"

#include <algorithm>

#include "screen/console.h"
#include "screen/settings.h"

namespace screen {

MenuChoice OptionMenu::wait(const MenuWait& w) {
  Console& con = console();
  mouse_limits(mouse_present, w.limits.left, w.limits.top, w.limits.right, w.limits.bottom);
  mouse_move_to(mouse_present, w.pointer_column, w.pointer_row);
  mouse_pointer(mouse_present, 1);
  if (w.flush_first) flush_keys();

  KeyCode click = kNoKey;
  if (!pending) {
    // One blocking wait at a time, until an input, a signal or the next
    // pass: a screen at rest takes no processor time.
    int until_pass = w.pass_every_ms;
    while (!con.key_ready()) {
      if (mouse_present != 0 && (click = w.click()) != kNoKey) break;
      if (w.each_pass && until_pass <= 0) {
        w.each_pass();
        until_pass = w.pass_every_ms;
      }
      until_pass -= con.wait_input(w.each_pass ? std::max(until_pass, 1) : -1);
    }
  }
  mouse_pointer(mouse_present, 0);
  if (mouse_present != 0) mouse_position(mouse_present, w.pointer_column, w.pointer_row);

  previous = current;
  MenuChoice choice{};
  const bool typed = !pending && click == kNoKey;
  if (pending) {
    choice = {static_cast<KeyCode>(current), current};
  } else if (click != kNoKey) {
    // A click code from 1 to items_ is the item itself, so with 8 items code 3 is item 3; any
    // other code is looked up as a hot key.
    choice = {click, click >= 1 && click <= items_ ? click : item_of_key(click)};
  } else {
    choice.input = read_key(w.read_mode);
    choice.item = item_of_key(choice.input);
  }
  if (typed || w.flush_always) flush_keys();
  pending = false;
  return choice;
}

bool OptionMenu::ask_select(KeyCode input) {
  if (input != kEnter && input != kMouseLeft && input != kMouseMiddle) return false;
  pending = true;
  return true;
}

int OptionMenu::item_of_key(KeyCode key) const {
  for (int item = 1; item <= items_; ++item)
    for (const KeyCode* k = keys_[item - 1].keys; *k != 0; ++k)
      if (*k == key) return item;
  return 0;
}

// The first item from `from` on, going by +1 or -1 round the menu, that is
// usable; `from` itself when none is.
int OptionMenu::step(int from, int by, const std::function<bool(int)>& usable) const {
  int item = from;
  for (int tries = 0; tries < items_; ++tries) {
    if (usable(item)) return item;
    // Wraps at both ends: with 8 items, going up from 1 gives (0 - 1 + 8) % 8 + 1 = 8, and going
    // down from 8 gives 1.
    item = (item - 1 + by + items_) % items_ + 1;
  }
  return from;
}

int OptionMenu::move(KeyCode input, const std::function<bool(int)>& usable) {
  int next = 0;
  switch (input) {
    case kHome: next = step(1, 1, usable); break;
    case kEnd: next = step(items_, -1, usable); break;
    case kUp:
    case kPgUp: next = step(current == 1 ? items_ : current - 1, -1, usable); break;
    case kDown:
    case kPgDn: next = step(current == items_ ? 1 : current + 1, 1, usable); break;
    case kLeft:
    case kRight:
      if (column_rows_ >= items_) return 0;
      // With 10 items, 5 to a column, item 3 goes to 8 and 8 back to 3.
      next = current > column_rows_ ? current - column_rows_ : current + column_rows_;
      if (!usable(next)) {
        beep(10);
        return -1;
      }
      break;
    default: return 0;
  }
  previous = current;
  current = next;
  return next;
}

}  // namespace screen
