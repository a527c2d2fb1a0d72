#include "screen/keys.h"

#include <span>
#include <utility>

#include "screen/action_menu_layout.h"
#include "tests/support/toolkit_fixture.h"

using namespace screen;

namespace {

using Keys = ToolkitFixture;
using ThreeButtons = ToolkitFixtureT<3>;
using TwoButtons = ToolkitFixtureT<2>;

// A screen's wait loop polls for a key first, which lets the backend hand
// pending clicks to the driver, then asks its click mapping.
KeyCode poll(KeyCode (*mapping)()) {
  EXPECT_FALSE(console().key_ready());
  return mapping();
}

TEST_F(Keys, ReadKeyCodesAndCase) {
  struct Case {
    int pushed, mode;
    KeyCode expected;
  } cases[] = {{kF1, 0, 315},   {'a', 1, 65}, {'a', 2, 97},  {'a', 0, 97}, {'A', 2, 97},
               {kCtrlX, 1, 24}, {'[', 1, '['}, {'{', 2, '{'}, {kDel, 1, kDel}, {0xE1, 1, 0xE1}};
  for (const Case& c : cases) {
    backend.push_key(c.pushed);
    EXPECT_EQ(read_key(c.mode), c.expected) << c.pushed << " mode " << c.mode;
  }
}

// A paste reaches only a field being edited; before any other reader's
// key it is dropped unread, and a paste alone is no key at all.
TEST_F(Keys, APasteIsDroppedUnlessAFieldTakesIt) {
  backend.push_paste("ab\xE1");
  backend.push_key('x');
  EXPECT_TRUE(console().key_ready());
  EXPECT_EQ(read_key(1), 'X');
  backend.push_paste("zz");
  EXPECT_FALSE(console().key_ready());
  EXPECT_TRUE(backend.script_done());
  backend.push_paste("q");
  backend.push_key(kF2);
  EXPECT_EQ(read_key(0), kF2);

  backend.accept_paste(true);
  backend.push_paste("a\xE1");
  backend.push_pasted(256);
  EXPECT_TRUE(console().key_ready());
  EXPECT_EQ(read_key(1), kPasted + 'a');  // a pasted letter keeps its case
  EXPECT_EQ(read_key(0), kPasted + 0xE1);
  EXPECT_EQ(read_key(0), kPasted + kNoGlyph);
  backend.accept_paste(false);
  EXPECT_TRUE(backend.script_done());
}

TEST_F(ThreeButtons, APasteDoesNotStopAWaitForAClick) {
  backend.push_paste("y");
  backend.push_click(0, 5, 5);
  EXPECT_EQ(wait_key_or_click(1), kMouseLeft);
  EXPECT_TRUE(backend.script_done());
}

TEST_F(Keys, FlushKeysReportsAnEsc) {
  // Before anything is shown the keys are not ours: they stay.
  backend.push_keys("z");
  EXPECT_EQ(flush_keys(), 0);
  EXPECT_FALSE(backend.script_done());
  console().write_string("a screen");
  backend.push_key(kEsc);
  backend.push_key(kEsc);
  backend.push_keys("q");
  EXPECT_EQ(flush_keys(), kEsc);  // "z" too
  EXPECT_TRUE(backend.script_done());
  backend.push_keys("xy");
  backend.push_key(kF2);
  EXPECT_EQ(flush_keys(), 0);
  EXPECT_TRUE(backend.script_done());
}

TEST_F(Keys, KeysTypedAheadGoBeforeTheScreenThatWaitsShows) {
  // A key typed once the new screen is visible is meant for it: the keys
  // dropped are those that came before, so the screen appears only after.
  console().write_string("old screen");
  console().flush();
  const int shown = backend.presents();
  console().move_cursor(1, 1);
  console().write_string("new screen");
  backend.push_keys("ab");
  flush_keys();
  EXPECT_EQ(backend.presents(), shown);
  EXPECT_TRUE(backend.script_done());
  EXPECT_FALSE(console().key_ready());
  EXPECT_EQ(backend.presents(), shown + 1);
}

TEST_F(Keys, AScriptThatRunsOutFailsOnlyTheTestThatRanIt) {
  // A screen left waiting, for a key or in a polling loop, throws out of
  // the screen with what was waiting instead of ending the test binary.
  auto message_of = [](auto&& wait) {
    try {
      wait();
    } catch (const platform::ScriptRanOut& e) {
      return std::string(e.what());
    }
    return std::string("no exception");
  };
  backend.push_key('a');
  EXPECT_EQ(read_key(2), 'a');
  EXPECT_NE(message_of([] { read_key(2); }).find("read_key_byte, waiting for a key"),
            std::string::npos);
  EXPECT_NE(message_of([] {
              while (!console().key_ready()) console().pause_ms(55);
            }).find("pause_ms"),
            std::string::npos);
  // The console goes on for whatever the test does next.
  backend.push_key('b');
  EXPECT_EQ(read_key(2), 'b');
}

TEST_F(Keys, BeepAndFlash) {
  beep(0);
  EXPECT_TRUE(backend.tones().empty());
  beep(30);
  EXPECT_EQ(backend.tones(), std::vector<int>{1000});
  EXPECT_EQ(backend.pauses(), std::vector<int>{30});

  scribble();
  con.move_cursor(12, 7);
  con.set_cursor_shape(6, 7);
  Frame before = screen();
  backend.frames.clear();
  EXPECT_FALSE(flash_screen(0, 1));
  ASSERT_TRUE(flash_screen(10, 1));
  ASSERT_EQ(backend.frames.size(), 1u);
  EXPECT_EQ(cell_of(backend.frames[0], 33, 20).attr, 0x70);
  EXPECT_EQ(cell_of(backend.frames[0], 33, 20).ch, before[19 * 80 + 32].ch);
  EXPECT_EQ(backend.tones().size(), 2u);
  EXPECT_EQ(screen(), before);
  EXPECT_EQ(con.cursor_x_absolute(), 1);
  EXPECT_EQ(con.cursor_y_absolute(), 7);
  EXPECT_EQ(con.cursor_start(), 6);
}

TEST_F(Keys, WithoutAMouseEveryMouseCallIsANoOp) {
  EXPECT_EQ(mouse_reset(), 0);
  // Our driver's answer is final: no retries after pauses at every start.
  EXPECT_TRUE(backend.pauses().empty());
  EXPECT_EQ(backend.elapsed_ms(), 0);
  EXPECT_EQ(mouse_button(0, 1), 0);
  int col = 5, row = 5;
  mouse_position(0, col, row);
  EXPECT_EQ(col, -1);
  EXPECT_EQ(row, -1);
  EXPECT_TRUE(mouse_pointer(0, 1));
  EXPECT_FALSE(mouse_in_zone(0, 20, 8, 18, 8, 63, 8));
  for (KeyCode (*mapping)() : {main_menu_click, reminder_click, view_click})
    EXPECT_EQ(mapping(), kNoKey);
  EXPECT_TRUE(backend.tones().empty());  // a screen polling without a mouse stays silent
  backend.push_click(0, 20, 8);
  backend.push_keys("k");
  EXPECT_EQ(wait_key_or_click(1), 'K');
}

TEST_F(ThreeButtons, ResetLimitsMoveAndPointer) {
  EXPECT_EQ(mouse_reset(), 3);
  mouse_limits(3, 30, 12, 52, 12);
  mouse_move_to(3, 10, 3);  // outside: lands on the nearest edge
  int col = 0, row = 0;
  mouse_position(3, col, row);
  EXPECT_EQ(col, 30);
  EXPECT_EQ(row, 12);
  mouse_move_to(3, 41, 12);
  mouse_position(3, col, row);
  EXPECT_EQ(col, 41);

  mouse_pointer(3, 1);
  mouse_pointer(3, 1);
  EXPECT_TRUE(con.mouse().pointer_shown());
  mouse_pointer(3, 0);
  EXPECT_FALSE(con.mouse().pointer_shown());
  EXPECT_FALSE(mouse_pointer(3, 2));
}

TEST_F(ThreeButtons, WaitKeyOrClickGivesTheButton) {
  backend.push_idle(30);
  backend.push_click(1, 5, 5);
  EXPECT_EQ(wait_key_or_click(0), kMouseRight);
  backend.push_click(2, 5, 5);
  EXPECT_EQ(wait_key_or_click(0), kMouseMiddle);
  backend.push_keys("a");
  EXPECT_EQ(wait_key_or_click(1), 'A');
}

TEST_F(ThreeButtons, ClickMappingsAtZoneEdges) {
  struct Case {
    KeyCode (*mapping)();
    int button, col, row;
    KeyCode expected;
  } cases[] = {
      {main_menu_click, 0, 63, 8, 1},   {main_menu_click, 0, 64, 8, -1},
      {main_menu_click, 0, 18, 8, 1},   {main_menu_click, 0, 17, 8, -1},
      {main_menu_click, 0, 45, 18, 6},  {main_menu_click, 0, 46, 18, -1},
      {main_menu_click, 0, 14, 5, 27},  {main_menu_click, 0, 15, 5, -1},
      {main_menu_click, 0, 30, 9, -1},  {main_menu_click, 1, 64, 8, 502},
      {main_menu_click, 2, 64, 8, 503}, {reminder_click, 0, 38, 22, 4},
      {reminder_click, 0, 42, 22, 8},   {reminder_click, 0, 40, 22, -1},
      {reminder_click, 0, 30, 24, 27},  {reminder_click, 0, 51, 24, -1},
      {view_click, 0, 5, 18, 1},        {view_click, 0, 72, 22, 6},
      {view_click, 0, 5, 16, -1},       {view_click, 0, 50, 24, 27},
  };
  for (const Case& c : cases) {
    backend.push_click(c.button, c.col, c.row);
    size_t tones = backend.tones().size();
    EXPECT_EQ(poll(c.mapping), c.expected) << c.button << " at " << c.col << "," << c.row;
    // Only a left click outside every zone beeps.
    EXPECT_EQ(backend.tones().size(), tones + (c.expected == -1 ? 1 : 0));
  }
  EXPECT_EQ(poll(main_menu_click), -1);  // nothing pressed
}

TEST_F(ThreeButtons, ZonesAreTestedWhereTheClickHappened) {
  // The reminder search confines the pointer to columns 10-71, rows 16-24;
  // its items' zones reach beyond that, and a terminal's pointer too.
  mouse_limits(3, 10, 16, 71, 24);
  struct Case {
    int col, row;
    KeyCode expected;
  } cases[] = {
      {7, 16, 1},    // the "1." of item 1
      {72, 22, 8},   // the end of item 8
      {5, 20, 3},    {4, 16, -1},  // left of every zone, inside no limit
      {40, 14, -1},  // above the area: not on row 16's edge
      {100, 22, -1}, // beside 80 x 25 in a wide terminal
  };
  for (const Case& c : cases) {
    backend.push_click(0, c.col, c.row);
    size_t tones = backend.tones().size();
    EXPECT_EQ(poll(reminder_click), c.expected) << c.col << "," << c.row;
    EXPECT_EQ(backend.tones().size(), tones + (c.expected == -1 ? 1 : 0));
    // The drawn pointer never leaves the confinement.
    int col = 0, row = 0;
    mouse_position(3, col, row);
    EXPECT_GE(col, 10);
    EXPECT_LE(col, 71);
    EXPECT_GE(row, 16);
  }
}

// The action menus' clicks read the same table as their painting: each
// item is chosen on its own row over its column's whole click span and not
// one cell beyond it, and the Esc label over its width.
TEST_F(ThreeButtons, ActionMenuClicksFollowTheirLayoutTables) {
  using namespace action_menu_layout;
  struct Menu {
    KeyCode (*mapping)();
    std::span<const MenuItem> items;
  } menus[] = {{reminder_click, kReminderItems}, {view_click, kViewItems}};
  for (const Menu& m : menus) {
    for (std::size_t i = 0; i < m.items.size(); ++i) {
      const MenuItem& item = m.items[i];
      const Column& column = column_of(item);
      SCOPED_TRACE(item.text);
      const std::pair<int, KeyCode> clicks[] = {{column.click_left - 1, kNoKey},
                                                {column.click_left, static_cast<KeyCode>(i + 1)},
                                                {column.click_right, static_cast<KeyCode>(i + 1)},
                                                {column.click_right + 1, kNoKey}};
      for (const auto& [col, expected] : clicks) {
        backend.push_click(0, col, item.row);
        EXPECT_EQ(poll(m.mapping), expected) << "column " << col;
      }
    }
    for (const auto& [col, expected] : {std::pair<int, KeyCode>{kEscLeft - 1, kNoKey},
                                        {kEscLeft, kEsc}, {kEscRight, kEsc}, {kEscRight + 1, kNoKey}}) {
      backend.push_click(0, col, kEscRow);
      EXPECT_EQ(poll(m.mapping), expected) << "Esc label, column " << col;
    }
  }
}

TEST_F(ThreeButtons, OnePressIsTakenOnce) {
  backend.push_click(0, 20, 8);
  backend.push_click(1, 20, 8);  // at the same poll
  EXPECT_EQ(poll(main_menu_click), 1);  // the right press went with the counters
  EXPECT_EQ(poll(main_menu_click), -1);
}

TEST_F(TwoButtons, NeverGivesTheMiddleButton) {
  backend.push_click(2, 20, 8);
  EXPECT_EQ(poll(main_menu_click), -1);
  backend.push_click(2, 20, 8);
  con.key_ready();
  EXPECT_EQ(mouse_button(2, 1), -1);
  backend.push_click(2, 20, 8);
  backend.push_idle(10);
  backend.push_keys("z");
  EXPECT_EQ(wait_key_or_click(0), 'z');
}

TEST_F(ThreeButtons, StoreChangesInput) {
  backend.push_click(0, 40, 12);  // between the buttons: beep, wait on
  backend.push_idle(10);
  backend.push_click(2, 35, 12);  // middle: ignored
  backend.push_idle(10);
  backend.push_click(0, 38, 12);
  EXPECT_EQ(store_changes_input(), 'O');
  EXPECT_EQ(backend.tones().size(), 1u);
  EXPECT_FALSE(con.mouse().pointer_shown());

  // Off the buttons' row, where the confined pointer cannot follow: a
  // click beside the buttons, which beeps, even though the drawn pointer
  // stands on row 12 below it.
  backend.push_click(0, 44, 5);
  backend.push_idle(10);
  backend.push_click(0, 44, 12);
  EXPECT_EQ(store_changes_input(), kEsc);
  EXPECT_EQ(backend.tones().size(), 2u);
  backend.push_click(1, 30, 12);
  EXPECT_EQ(store_changes_input(), kEsc);
  backend.push_keys("n");
  EXPECT_EQ(store_changes_input(), 'N');
  EXPECT_FALSE(con.mouse().pointer_shown());
}

}  // namespace
