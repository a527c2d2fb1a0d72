/*
 * Changes global state in the calendar, store, screen and program layers, calls
 * platform::reset_globals once and checks that the start values are back. The reset at the top
 * keeps leftovers of earlier tests out; the one in the middle is the one under test. The values
 * set in the first half differ from the defaults expected in the second, so a variable the reset
 * forgot would show.
 */
#include "platform/start_state.h"

#include <gtest/gtest.h>

#include <cstring>

#include "app/globals.h"
#include "app/main_menu.h"
#include "calendar/settings.h"
#include "remind/reminder_search.h"
#include "screen/effects.h"
#include "screen/settings.h"
#include "screens/event_search.h"
#include "screens/view_events.h"
#include "store/data_file.h"
#include "store/event_list.h"
#include "tests/support/event_builder.h"

using namespace calendar;
using namespace store;
using namespace screen;
using namespace remind;
using namespace screens;
using namespace app;

namespace {

// What one run of the program leaves behind in every layer, undone by the
// one reset that every test and the program's start go through.
TEST(StartState, OneResetPutsEveryLayersStateBack) {
  platform::reset_globals();
  // The fields run year, day, month: this is 16 December 2026.
  set_today({2026, 16, 12});
  european_order = 1;
  build_paths("C:\\velmor");
  event_list.data_changed = 1;
  event_list.create_head();
  ASSERT_EQ(event_list.insert(make_event("left over", 20804, 3)), 1);
  event_list.set_due_test([](const EventRecord&) { return true; });
  ASSERT_EQ(event_list.recount(), 1);
  color_display = 0;
  explode_delay = 1;
  screen_open = 1;
  menu_started = 1;
  saved_cursor_row = 9;
  saved_screen = std::make_unique<std::uint8_t[]>(4);
  std::strcpy(search_text, "birthday");
  view_pointer = {5, 6};
  main_box_explode = 1;
  caps_lock_saved = 1;

  platform::reset_globals();
  EXPECT_EQ(today_day, 0);
  EXPECT_STREQ(today_text, "");
  EXPECT_EQ(today_date.year, 1970);
  EXPECT_EQ(european_order, 0);
  EXPECT_STREQ(event_list.data_path, "");
  EXPECT_STREQ(event_list.lock_path, "");
  EXPECT_EQ(event_list.data_changed, 0);
  EXPECT_EQ(event_list.list_head->next, nullptr);
  EXPECT_EQ(event_list.event_count, 0);
  EXPECT_EQ(event_list.due_count, 0);
  // No due rule is left behind either.
  ASSERT_EQ(event_list.insert(make_event("after", 20804, 3)), 1);
  // The event just inserted would count as 1 if the rule that calls everything due were still
  // installed, as it did before the reset.
  EXPECT_EQ(event_list.recount(), 0);
  // The list is global, so the event would otherwise stay in it after this test.
  event_list.clear();
  EXPECT_EQ(color_display, 1);
  EXPECT_EQ(explode_delay, 15);
  EXPECT_EQ(screen_open, 0);
  EXPECT_EQ(menu_started, 0);
  EXPECT_EQ(saved_cursor_row, 1);
  EXPECT_EQ(saved_screen, nullptr);
  EXPECT_STREQ(search_text, "");
  EXPECT_EQ(view_pointer.column, 30);
  EXPECT_EQ(view_pointer.row, 24);
  EXPECT_EQ(main_box_explode, 15);
  EXPECT_EQ(caps_lock_saved, -1);
}

}  // namespace
