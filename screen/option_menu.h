#pragma once
// The option menus of the full screens: which item is highlighted, the wait
// for a key or a click (skipped when Enter asked for the highlighted item),
// the item an input stands for, and the highlight's moves over items in one
// column or two. The screen paints and acts; it passes in what differs.
#include <functional>

#include "screen/keys.h"
#include "screen/rect.h"

namespace screen {

// The keys that choose one item, ended by 0.
struct ItemKeys {
  KeyCode keys[8];
};

// What the waits of one screen differ in.
struct MenuWait {
  KeyCode (*click)();  // the screen's click mapping, polled while waiting
  int read_mode;       // read_key's
  // Where the pointer is held while waiting.
  Rect limits;
  // Where the pointer is put, and where it was left: it comes back there.
  int& pointer_column;
  int& pointer_row;
  // Keys typed before the pointer showed are dropped.
  bool flush_first = false;
  // Also after a click or a pending select, not only after a typed key.
  bool flush_always = true;
  // Run every pass_every_ms while the wait goes on, for what the screen
  // must draw without an input; without it the wait blocks until an input
  // or a signal.
  std::function<void()> each_pass = nullptr;
  int pass_every_ms = 0;
};

struct MenuChoice {
  KeyCode input;  // the key, the click's code, or the pending item
  int item;       // the item it stands for, 0 for none
};

class OptionMenu {
 public:
  // keys[0..items) for items 1..items; column_rows items to a column, so
  // two columns when it is below items.
  OptionMenu(const ItemKeys* keys, int items, int column_rows, int first)
      : current(first), keys_(keys), items_(items), column_rows_(column_rows) {}

  // Waits for an input unless a select is pending. Item numbers come only
  // from a click or a pending select: a typed control key with the same
  // code (Backspace is 8) is no item.
  MenuChoice wait(const MenuWait& w);

  // Enter or a left or middle click: the highlighted item is to be carried
  // out at the next wait, without waiting. False for any other input.
  bool ask_select(KeyCode input);

  // Home, End, Up, PgUp, Down, PgDn, and with two columns Left and Right,
  // to the nearest item usable says yes to: previous takes current and
  // current the new item, which is returned. 0 for an input that is no
  // move; -1, after a beep, when the other column is not usable.
  int move(KeyCode input, const std::function<bool(int)>& usable);

  int current;       // the highlighted item
  int previous = 0;  // the item whose highlight is to be taken away, 0 none
  bool pending = false;

 private:
  int item_of_key(KeyCode key) const;
  int step(int from, int by, const std::function<bool(int)>& usable) const;

  const ItemKeys* keys_;
  int items_, column_rows_;
};

}  // namespace screen
