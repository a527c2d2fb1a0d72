#pragma once
// Lists longer than 16 bits count, and a console to walk them on that keeps
// no frames: a recording console would hold one screen per keystroke.
#include <cstdio>
#include <string>

#include "platform/terminal/memory_console.h"
#include "screen/console.h"
#include "screen/settings.h"
#include "store/event_list.h"
#include "tests/support/event_builder.h"

struct LongListConsole {
  platform::MemoryConsole backend{0, 3};
  screen::Console con{backend};

  // Takes over from the fixture's console, without a mouse.
  void install() {
    screen::install_console(&con);
    screen::mouse_present = 0;
  }
  // A keystroke after a pause, so that a screen's dropping of waiting keys
  // after each one leaves it be.
  void step(int code) {
    backend.push_idle(1);
    backend.push_key(code);
  }
  std::string text(int column, int row, int length) const {
    std::string s;
    for (int i = 0; i < length; ++i) s += static_cast<char>(con.char_at(column + i, row));
    return s;
  }
};

// count events "Event 00001" on, eight to a day from first on, in date order
// so that they are filed in linear time. advance is each one's notice.
inline void fill_long_list(int count, calendar::DayNumber first, std::int16_t advance) {
  store::EventNode* at = store::event_list.list_head;
  char text[16];
  for (int i = 1; i <= count; ++i) {
    std::snprintf(text, sizeof text, "Event %05d", i);
    store::event_list.insert_from(at, make_event(text, first + i / 8, advance));
  }
}

// The node count places after the first event.
inline const store::EventNode* event_after(int count) {
  const store::EventNode* node = store::event_list.list_head->next;
  for (int i = 0; i < count && node; ++i) node = node->next;
  return node;
}
