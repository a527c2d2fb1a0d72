#include "screen/option_menu.h"

#include <set>

#include "tests/support/toolkit_fixture.h"

using namespace screen;

namespace {

constexpr ItemKeys kKeys[8] = {
    {{'1', 'C', kSpace, 0}}, {{'2', 'D', 0}}, {{'3', 0}}, {{'4', 0}},
    {{'5', 0}},              {{'6', kEsc, 0}}, {{'7', 0}}, {{'8', 0}},
};

using Menu = ToolkitFixtureT<3>;

TEST_F(Menu, MovesGoRoundToTheNearestUsableItem) {
  struct Case {
    int items, column_rows, from;
    KeyCode key;
    std::set<int> unusable;
    int result, current;
  } cases[] = {
      // One column of six, 1 and 3-4 unusable: the main menu with an empty list.
      {6, 6, 2, kDown, {1, 3, 4}, 5, 5},
      {6, 6, 6, kDown, {1, 3, 4}, 2, 2},
      {6, 6, 6, kPgDn, {}, 1, 1},
      {6, 6, 5, kUp, {1, 3, 4}, 2, 2},
      {6, 6, 2, kPgUp, {1}, 6, 6},
      {6, 6, 4, kHome, {1}, 2, 2},
      {6, 6, 3, kEnd, {}, 6, 6},
      {6, 6, 3, kLeft, {}, 0, 3},
      {6, 6, 3, 'Z', {}, 0, 3},
      // Two columns of four, 5-8 unusable: the search on a holiday.
      {8, 4, 1, kUp, {5, 6, 7, 8}, 4, 4},
      {8, 4, 4, kDown, {5, 6, 7, 8}, 1, 1},
      {8, 4, 2, kEnd, {5, 6, 7, 8}, 4, 4},
      {8, 4, 2, kRight, {}, 6, 6},
      {8, 4, 7, kLeft, {}, 3, 3},
      {8, 4, 2, kLeft, {5, 6, 7, 8}, -1, 2},
      // Two columns of three: the view screen.
      {6, 3, 3, kRight, {}, 6, 6},
      {6, 3, 5, kRight, {}, 2, 2},
  };
  for (const Case& c : cases) {
    OptionMenu menu{kKeys, c.items, c.column_rows, c.from};
    const std::size_t tones = backend.tones().size();
    const int result = menu.move(c.key, [&](int item) { return !c.unusable.count(item); });
    const std::string where = std::to_string(c.from) + " key " + std::to_string(c.key);
    EXPECT_EQ(result, c.result) << where;
    EXPECT_EQ(menu.current, c.current) << where;
    if (c.result > 0) {
      EXPECT_EQ(menu.previous, c.from) << where;
    }
    // Only a column the item cannot go to beeps.
    EXPECT_EQ(backend.tones().size(), tones + (c.result == -1 ? 1 : 0)) << where;
  }
}

struct Wait : Menu {
  void SetUp() override {
    Menu::SetUp();
    console().write_string("a screen");  // before it, typed keys are not ours to drop
  }
  int column = 30, row = 24;
  MenuWait rules(bool flush_always = true) {
    return {.click = view_click,
            .read_mode = 1,
            .limits = {10, 18, 72, 24},
            .pointer_column = column,
            .pointer_row = row,
            .flush_always = flush_always};
  }
};

TEST_F(Wait, TypedKeysStandForTheItemsOfTheirTable) {
  OptionMenu menu{kKeys, 6, 3, 4};
  // Ctrl-B has the code of item 2 but is typed: no item.
  const std::pair<KeyCode, int> cases[] = {{'2', 2}, {'d', 2}, {2, 0}, {kSpace, 1},
                                           {kEsc, 6}, {'7', 0}, {kF1, 0}};
  for (const auto& [key, item] : cases) {
    backend.push_key(key);
    const MenuChoice choice = menu.wait(rules());
    EXPECT_EQ(choice.item, item) << key;
    EXPECT_EQ(menu.previous, 4);
  }
}

TEST_F(Wait, APendingSelectTakesTheHighlightedItemWithoutWaiting) {
  OptionMenu menu{kKeys, 6, 3, 5};
  EXPECT_FALSE(menu.ask_select('Q'));
  EXPECT_TRUE(menu.ask_select(kEnter));
  backend.push_keys("z");
  const MenuChoice choice = menu.wait(rules(false));
  EXPECT_EQ(choice.input, 5);
  EXPECT_EQ(choice.item, 5);
  EXPECT_FALSE(menu.pending);
  EXPECT_FALSE(backend.script_done());  // "z" was neither read nor dropped
  EXPECT_EQ(menu.wait(rules()).input, 'Z');
}

// A click mapping that types "q" while it takes a click, as a hand on the
// keyboard may.
platform::MemoryConsole* typing_backend = nullptr;
KeyCode click_and_type() {
  const KeyCode click = view_click();
  if (click != kNoKey) typing_backend->push_keys("q");
  return click;
}

TEST_F(Wait, AClickIsItsItemAndTheKeysBehindItGoOnlyWhenAsked) {
  typing_backend = &backend;
  for (bool flush_always : {true, false}) {
    OptionMenu menu{kKeys, 6, 3, 1};
    backend.push_click(0, 43, 22);
    MenuWait typing = rules(flush_always);
    typing.click = click_and_type;
    const MenuChoice choice = menu.wait(typing);
    EXPECT_EQ(choice.input, 6);
    EXPECT_EQ(choice.item, 6);
    EXPECT_EQ(backend.script_done(), flush_always);
    if (!flush_always) {
      EXPECT_EQ(menu.wait(rules()).input, 'Q');
    }
  }
  OptionMenu menu{kKeys, 6, 3, 1};
  backend.push_click(1, 43, 22);  // the right button: no number, its key's item
  EXPECT_EQ(menu.wait(rules()).input, kMouseRight);
}

TEST_F(Wait, ThePointerIsHeldInItsLimitsAndComesBackWhereItWasLeft) {
  OptionMenu menu{kKeys, 6, 3, 1};
  int passes = 0;
  MenuWait w = rules();
  w.each_pass = [&] { ++passes; };
  backend.push_idle(30);
  backend.push_move(3, 5);
  backend.push_keys("1");
  menu.wait(w);
  EXPECT_GE(passes, 10);  // 3 ms a pass
  EXPECT_EQ(column, 10);
  EXPECT_EQ(row, 18);
  EXPECT_FALSE(backend.mouse().pointer_shown());
  column = 40;
  row = 20;
  backend.push_keys("1");
  menu.wait(w);
  EXPECT_EQ(column, 40);
  EXPECT_EQ(row, 20);
}

}  // namespace
