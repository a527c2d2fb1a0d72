/*
 * Tests the wildcard matcher by itself and then the prompt that uses a search text to pick events.
 * The matcher tests compare result codes and make an allocation fail through a replaced operator
 * new[]. The prompt tests put three events in the list, queue keys, call search_prompt and look at
 * what comes back: the number of events to show or -1 for Esc, the search_on flag and the frames
 * drawn. The text itself lives in the global search_text, which the prompt offers again on the
 * next call, so the tests set or clear it first.
 */
#include "screens/event_search.h"

#include <new>

#include "screen/keys.h"
#include "tests/support/remind_fixture.h"

using namespace calendar;
using namespace store;
using namespace screen;
using namespace screens;

// The next nothrow array allocation fails once armed: the matcher's "no
// memory" answer.
namespace {
// The number of coming nothrow array allocations that fail. A failure counts it down, so 1 spoils
// a single allocation and the next one works again; 0 leaves allocation as usual.
int failing_allocations = 0;
}  // namespace

// A replacement for a library operator has to stand in the global namespace, which is why it sits
// between two unnamed ones. It serves the whole test program, but plain new and new[] do not pass
// through it.
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  if (failing_allocations > 0) {
    --failing_allocations;
    return nullptr;
  }
  // The memory comes from the ordinary array form, so the ordinary delete[] can release it.
  return ::operator new[](size);
}

namespace {

struct WildcardCase {
  const char* text;
  const char* pattern;
  // 0 is a match, 1 no match, and 2 means that the text itself holds a wildcard. The code 3, no
  // memory, has its own test below.
  int result;
};

// A segment between stars needs its own stretch of text, found to the right of the one before:
// ABAB has room for AB twice, AB does not. The 2 takes precedence over an obvious match, as with
// "?" against "?". In the byte cases the escapes end before l or L, which are not hex digits, so
// \x84 stays one byte.
TEST(WildcardMatch, Cases) {
  const WildcardCase cases[] = {
      {"ABC", "A?C", 0},
      {"XABC", "A?C", 1},  // no "*" and the lengths differ
      {"AB", "*AB*AB*", 1},
      {"ABAB", "*AB*AB*", 0},
      {"XAB", "AB*", 1},     // first characters differ
      {"A-AB-D", "AB*D", 0},  // only the ends are tied; AB stands anywhere
      {"ABX", "*AB", 1},     // last characters differ
      {"abc", "ABC", 0},     // letter case ignored on both sides
      {"Mom's Birthday", "*birth*", 0},
      {"BIRTHDAY PARTY", "*birth*", 0},
      {"Mom's Birthday", "*mom*day*", 0},
      {"Mom's Birthday", "*day*mom*", 1},
      {"Birthday", "*b?rth*", 0},
      {"x", "*?*", 0},
      {"", "*?*", 1},
      {"A", "*A?*", 1},  // "?" does not take the end of the text
      {"anything", "**", 0},
      {"", "**", 0},
      {"", "", 0},
      {"AB", "", 1},
      {"ABA", "*ABA*ABA*", 1},  // segments do not overlap
      {"\x84lt", "*\x84L*", 0},  // bytes above 7Fh compare as they are
      {"\x84lt", "*\x94L*", 1},
      {"A?C", "ABC", 2},  // a "?" or "*" in the text: no comparison
      {"what*", "*", 2},
      {"?", "?", 2},
  };
  // The assertion is shared by all cases, so the text and pattern are printed to tell which one
  // failed.
  for (const WildcardCase& c : cases)
    EXPECT_EQ(wildcard_match(c.text, c.pattern), c.result) << c.text << " / " << c.pattern;
}

TEST(WildcardMatch, NoMemoryForACopyGivesThree) {
  for (int which = 0; which < 2; ++which) {
    failing_allocations = 1;
    // The first copy made may succeed: let the second fail on the second round.
    if (which == 1) {
      failing_allocations = 0;
      // With nothing armed the same pair matches, so the 3 below comes from the failed allocation
      // and not from the strings.
      EXPECT_EQ(wildcard_match("abc", "*b*"), 0);
      failing_allocations = 1;
    }
    EXPECT_EQ(wildcard_match("abc", "*b*"), 3);
    // Disarmed again, so that a failure not used up cannot hit an allocation of a later test.
    failing_allocations = 0;
  }
}

struct SearchPrompt : RemindFixtureT<> {
  void SetUp() override {
    RemindFixtureT::SetUp();
    // The text is global and outlives a test, and the prompt would offer what an earlier one left
    // there.
    search_text[0] = '\0';
    // Two descriptions contain birth in different letter case and Dentist does not, so a search
    // for it tells a partial match from all three events.
    event_list.insert(event("Mom's Birthday", today_day + 5, 3));
    event_list.insert(event("BIRTHDAY PARTY", today_day + 9, 3));
    event_list.insert(event("Dentist", today_day + 2, 1));
  }
  // The header's yellow on blue, as the view screen leaves it.
  std::int16_t run(int offer_search, int& search_on) {
    con.set_attribute(0x1E);
    return search_prompt(offer_search, search_on);
  }
};

// With the offer off, all 3 events are counted without a question. With the offer on but a single
// event, the answer is 1 at once, as there is nothing to choose from. No key is queued; the empty
// seen and the blank row 18, where the help would stand, show that no prompt came up.
TEST_F(SearchPrompt, NothingIsAskedForOneEventOrWhenNotOffered) {
  int search_on = 0;
  EXPECT_EQ(run(0, search_on), 3);
  event_list.clear();
  event_list.insert(event("Alone", today_day + 5, 3));
  EXPECT_EQ(run(1, search_on), 1);
  EXPECT_EQ(search_on, 0);
  EXPECT_TRUE(backend.seen.empty());
  EXPECT_EQ(text(1, 18, 80), std::string(80, ' '));
}

// The text is found inside a description without typed stars, and in either letter case, which
// gives the 2. What is kept in search_text is the text as typed.
TEST_F(SearchPrompt, TextsColoursAndACountOfTheMatches) {
  keys("birth");
  key(kEnter);
  int search_on = 0;
  EXPECT_EQ(run(1, search_on), 2);
  EXPECT_EQ(search_on, 1);
  EXPECT_STREQ(search_text, "birth");
  // The help yellow, the label light cyan, the editing keys cyan, the
  // field black on cyan with the cursor shown at its start.
  EXPECT_SCREEN(backend.snapshot_seen(0), R"(
|                                                                                | 07*80
|                                                                                | 07*80
|                                                                                | 07*80
|                                                                                | 07*80
|                                                                                | 07*80
|                                                                                | 07*80
|                                                                                | 07*80
|                                                                                | 07*80
|     Enter Event Description                                                    | 07*5 1B*23 07*52
|                                                                                | 07*80
|                                                                                | 07*5 30*70 07*5
|                                                                                | 07*80
|         F1 - Clear    F2 - Restore Previous   F3 - Clear to end of line        | 07*9 13*63 07*8
|                                                                                | 07*80
|                                                                                | 07*80
|                                                                                | 07*80
|                                                                                | 07*80
|              Enter all or part of an Event Description for Search,             | 07*14 1E*53 07*13
|                     or press <return> to view all records.                     | 07*21 1E*38 07*21
|                                                                                | 07*80
|                                                                                | 07*80
|                                                                                | 07*80
|                                                                                | 07*80
|                                                                                | 07*80
|                                                                                | 07*80
cursor 6,11 shown lines 6-7
)");
  // Entry 5 belongs to the Enter, the sixth key: the field starts at column 6, and five letters on
  // is 11.
  EXPECT_EQ(backend.cursors.at(5).column, 11);  // after the five letters
  EXPECT_TRUE((con.cursor_start() & 0x20) != 0) << "hidden once the text is taken";
}

// Six keys give six frames: 0 to 2 before the letters, 3 before the first Enter, 4 before F1 and 5
// before the last Enter. Frame 4 is therefore the first one after the failed search.
TEST_F(SearchPrompt, NoMatchFlashesAndAsksAgainUntilAnEmptyTextShowsAll) {
  keys("zzz");
  key(kEnter);  // nothing matches
  key(kF1);     // the field cleared
  key(kEnter);  // an empty text: every event
  int search_on = 0;
  EXPECT_EQ(run(1, search_on), 3);
  EXPECT_EQ(search_text[0], '\0');
  ASSERT_EQ(backend.seen.size(), 6u);
  // The message blinking white on blue, the text kept in the field.
  EXPECT_SCREEN(backend.snapshot_seen(4), R"(
|                                                                                | 07*80
|                                                                                | 07*80
|                                                                                | 07*80
|                                                                                | 07*80
|                                                                                | 07*80
|                                                                                | 07*80
|                                                                                | 07*80
|                                                                                | 07*80
|     Enter Event Description                       No Match, try again...       | 07*5 1B*23 07*20 10*3 9F*22 10*7
|                                                                                | 07*80
|     zzz                                                                        | 07*5 30*70 07*5
|                                                                                | 07*80
|         F1 - Clear    F2 - Restore Previous   F3 - Clear to end of line        | 07*9 13*63 07*8
|                                                                                | 07*80
|                                                                                | 07*80
|                                                                                | 07*80
|                                                                                | 07*80
|              Enter all or part of an Event Description for Search,             | 07*14 1E*53 07*13
|                     or press <return> to view all records.                     | 07*21 1E*38 07*21
|                                                                                | 07*80
|                                                                                | 07*80
|                                                                                | 07*80
|                                                                                | 07*80
|                                                                                | 07*80
|                                                                                | 07*80
cursor 9,11 shown lines 6-7
)");
  // The failed search sounds the one tone of the run; the empty text that ends it sounds none.
  EXPECT_EQ(backend.tones(), std::vector<int>{1000});
  EXPECT_NE(std::find(backend.pauses().begin(), backend.pauses().end(), 20),
            backend.pauses().end());
  // The first key typed again wipes the message.
  EXPECT_EQ(frame_text(backend.seen.back(), 52, 9, 22), std::string(22, ' '));
}

TEST_F(SearchPrompt, TheLastTextIsOfferedAgainAndEscLeaves) {
  // Stands for the text of an earlier search. A bare Enter takes it as it is, and it matches Mom's
  // Birthday alone.
  std::strcpy(search_text, "mom*day");
  key(kEnter);
  int search_on = 0;
  EXPECT_EQ(run(1, search_on), 1);
  EXPECT_EQ(frame_text(backend.seen.at(0), 6, 11, 8), "mom*day ");

  // This text matches no event, yet Esc returns -1 without a search, leaves search_on at 0 and
  // keeps the text for the next time.
  std::strcpy(search_text, "day*mom");
  key(kEsc);
  search_on = 0;
  EXPECT_EQ(run(1, search_on), -1);
  EXPECT_EQ(search_on, 0);
  EXPECT_STREQ(search_text, "day*mom");
  EXPECT_TRUE((con.cursor_start() & 0x20) != 0);
}

// part*day finds nothing although BIRTHDAY PARTY holds both words, because they stand there in the
// other order. A lone ? asks for any one character, which all three descriptions have, and DENT
// finds Dentist without regard to letter case.
TEST_F(SearchPrompt, WildcardsInTheSearchText) {
  struct Case {
    const char* typed;
    int count;
  };
  const Case cases[] = {{"b?rth", 2}, {"?", 3}, {"mom*day", 1}, {"part*day", 0}, {"DENT", 1}};
  for (const Case& c : cases) {
    // matches_search_text takes just the description and gets the pattern from this global, so it
    // has to be set before the loop.
    std::strcpy(search_text, c.typed);
    int n = 0;
    // The walk starts behind list_head, which holds no event, and ends at the null after the last
    // node.
    for (EventNode* node = event_list.list_head->next; node; node = node->next)
      n += matches_search_text(node->record.description);
    EXPECT_EQ(n, c.count) << c.typed;
  }
}

}  // namespace
