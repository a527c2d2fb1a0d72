// The menu's item 3: the capital V walks every event at once, every other
// way of choosing the item asks for a search text first.
#include <vector>

#include "screen/keys.h"
#include "tests/app/menu_fixture.h"

namespace {

using MouseMenu = MenuFixtureT<3>;

TEST_F(MouseMenu, OnlyCapitalVViewsWithoutASearchText) {
  insert_event(make_event("Dentist", today_day + 20, 5));
  insert_event(make_event("Taxes", today_day + 30, 5));
  struct Case {
    std::vector<int> keys;  // a negative entry is a left click on item 3
    bool asks;
  } cases[] = {
      {{'V'}, false}, {{'v'}, true},          {{'3'}, true},
      {{kF3}, true},  {{kDown, kEnter}, true}, {{-1}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys.back());
    backend.seen.clear();
    std::size_t typed = 0;
    for (int k : c.keys) {
      if (k < 0) {
        click(0, 25, 12);
      } else {
        key(k);
        ++typed;
      }
    }
    key(kEsc);  // leaves the search prompt or the walk
    key('q');
    EXPECT_EQ(run(), 0);
    ASSERT_EQ(backend.seen.size(), typed + 2);
    const Frame& view = backend.seen.at(typed);
    EXPECT_EQ(frame_text(view, 6, 4, 19), "VELMOR / View Event");
    EXPECT_EQ(frame_text(view, 6, 9, 23) == "Enter Event Description", c.asks);
    EXPECT_EQ(frame_text(view, 28, 4, 6) == " 1 of ", !c.asks);
  }
}

TEST_F(MouseMenu, OneEventIsShownWithoutASearchText) {
  insert_event(make_event("Dentist", today_day + 20, 5));
  key('v');
  key(kEsc);
  key('q');
  EXPECT_EQ(run(), 0);
  ASSERT_EQ(backend.seen.size(), 3u);
  EXPECT_EQ(frame_text(backend.seen.at(1), 28, 4, 11), " 1 of 1    ");
  EXPECT_EQ(frame_text(backend.seen.at(1), 6, 14, 7), "Dentist");
}

}  // namespace
