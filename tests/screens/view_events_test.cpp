/*
 * Drives view_events() with scripted keys and mouse clicks, then checks the screens it drew, the
 * events left in event_list and the tones it sounded. A test first inserts its events, then queues
 * the whole input, and only then calls view_events(0) for a walk over the list or view_events(1)
 * for one that can begin with the search prompt. The backend keeps one frame for a keystroke read,
 * taken before that key takes effect, so frame 0 is the opening screen and frame i shows the
 * result of the input before keystroke i. The frame numbers used below are therefore sums of
 * keystrokes, those typed into prompts included, while clicks add none. The fixture resets the
 * globals that view_events() carries from one call to the next.
 */
#include "screens/view_events.h"

#include "screen/keys.h"
#include "screens/event_search.h"
#include "tests/support/long_list.h"
#include "tests/support/remind_fixture.h"

using namespace calendar;
using namespace store;
using namespace screen;
using namespace screens;

namespace {

// Attributes are text-mode bytes: the high digit is the background, the low digit the text colour,
// and bit 0x80 makes the cell blink. 0x30 is thus background 3 with text colour 0. The snapshots
// write the same bytes as runs of value*count, so 30*34 is the 34-cell bar of the highlighted
// item.
constexpr std::uint8_t kHighlight = 0x30;  // black on cyan
constexpr std::uint8_t kNormal = 0x13;     // cyan on blue
constexpr std::uint8_t kDisabled = 0x10;   // black on blue
// White marks an event that is due, which means today has reached its date less its notice; light
// cyan marks one that is not. With a date 20 days off, a notice of 5 gives light cyan and a notice
// of 40 gives white.
constexpr std::uint8_t kWhite = 0x1F;
constexpr std::uint8_t kLightCyan = 0x1B;
// The bytes 0x11 and 0x10 are drawn as triangles, and the view treats a description framed by them
// as a holiday whose items 4 to 6 are locked. The text is 21 characters long: 3 + 1 + 13 + 1 + 3.
// The space after the last \x11 also ends the hex escape; without it the C of Christmas would be
// read as a further hex digit.
constexpr const char* kChristmas = "\x11\x11\x11 Christmas Day \x10\x10\x10";

// Fixture for the whole file. Columns and rows in its helpers count from 1, so the title is in row
// 4, the date in row 8, the notice in row 10, the reference year in row 12, the description in row
// 14 and the menu in rows 18, 20 and 22. Texts in the left column begin at column 6.
struct View : RemindFixtureT<3> {
  void SetUp() override {
    // The base class is set up first, so that the assignments below have the last word on these
    // globals.
    RemindFixtureT::SetUp();
    screen_open = 1;
    menu_started = 1;
    // The pointer position and the search text outlive a call of view_events(): the pointer comes
    // back where it was left, and the last text is offered again in the search prompt. Without
    // this reset a test would depend on the one run before it.
    view_pointer = {};
    search_text[0] = '\0';
  }
  // The index is checked, so a script that was read less far than a test expects fails here
  // instead of reading past the stored frames.
  const Frame& at(std::size_t i) const { return backend.seen.at(i); }
  // The field starts one cell before a one-digit number, because the number is padded to two
  // places: event 1 of 2 reads as a space, "1 of 2" and four trailing spaces, 11 cells in all. The
  // trailing spaces show that nothing longer was left standing.
  std::string counter(std::size_t i) const { return frame_text(at(i), 28, 4, 11); }
  // A length one greater than the expected text also proves that the text ends there, which is why
  // some tests compare with "Alpha " or "New text " and a trailing space.
  std::string description(std::size_t i, int length) const {
    return frame_text(at(i), 6, 14, length);
  }
  // The item drawn highlighted when keystroke i was read (0: none, -1: several).
  int highlighted(std::size_t i) const {
    // Column and row of the first cell of each item's bar, one cell left of its number. The bars
    // cover columns 5 to 38 and 43 to 76, so one cell is enough to tell whether an item is
    // highlighted. The order is items 1 to 3 down the left side, then 4 to 6 down the right.
    static constexpr int kPlaces[6][2] = {{5, 18}, {5, 20}, {5, 22}, {43, 18}, {43, 20}, {43, 22}};
    // Starts at 0, takes the number of the first highlighted item, and turns to -1 at a second
    // one. As -1 counts as true, a third leaves it at -1. A test that expects an item number
    // therefore also proves that no other item is barred.
    int found = 0;
    for (int item = 1; item <= 6; ++item)
      if (frame_attr(at(i), kPlaces[item - 1][0], kPlaces[item - 1][1]) == kHighlight)
        found = found ? -1 : item;
    return found;
  }
  // Counts the sounds made since the backend began recording. The tests use it to tell a refused
  // key, which beeps, from one that is dropped or carried out silently.
  std::size_t tones() const { return backend.tones().size(); }
  // Types a date into the open date prompt.
  void date(const char* text) {
    // F1 clears the date the prompt offers; without it the typed text would meet the old one. For
    // a date such as "12/26" the helper reads 1 + 5 + 1 = 7 keystrokes, and tests that index
    // frames after it must add those 7.
    key(kF1);
    keys(text);
    key(kEnter);
  }
};

// Esc is the only key, so frame 0 is the opening screen of a walk over two events. The date shown
// is today plus 2, and with a notice of 1 the notify date is one day earlier: today is December
// 16th, the event falls on the 18th and the notice on the 17th.
TEST_F(View, FrameTitleAndMenu) {
  event_list.insert(event("Dentist", today_day + 2, 1));
  event_list.insert(event("Taxes", today_day + 30, 5));
  key(kEsc);
  view_events(0);
  // The frame kept whole by clearing the rows, the mouse diamond before
  // the ESC label, item 1 barred and the hot letters D A R E Y.
  EXPECT_EQ(highlighted(0), 1);
  // A snapshot row holds the 80 characters between the bars and then the attribute runs, which add
  // up to 80. The last line gives the cursor: it stands at column 58 because the 12 characters of
  // "2 Days Away." start at column 46 and were drawn last.
  EXPECT_SCREEN(backend.snapshot_seen(0), R"(
|                                                                                | 07*80
| ╔════════════════════════════════════════════════════════════════════════════╗ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║   VELMOR / View Event    1 of 2                                 12/16/26   ║ | 07*1 13*4 1E*20 13*2 1E*11 13*29 1E*8 13*4 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ╟────────────────────────────────────────────────────────────────────────────╢ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*1 1E*75 13*2 07*1
| ║   Friday, December 18th, 2026             2 Days Away.                     ║ | 07*1 13*1 1E*3 1B*72 13*2 07*1
| ║                                                                            ║ | 07*1 13*1 1E*75 13*2 07*1
| ║   Notify 1 Day in Advance on Thursday, December 17th, 2026                 ║ | 07*1 13*1 1E*3 1B*72 13*2 07*1
| ║                                                                            ║ | 07*1 13*1 1E*75 13*2 07*1
| ║                                                                            ║ | 07*1 13*1 1E*3 1B*72 13*2 07*1
| ║                                                                            ║ | 07*1 13*1 1E*75 13*2 07*1
| ║   Dentist                                                                  ║ | 07*1 13*4 1B*72 13*2 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ╟────────────────────────────────────────────────────────────────────────────╢ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*1 1E*75 13*2 07*1
| ║   1.  Continue / Next (SPACE BAR).      4.  Change Remind Date.            ║ | 07*1 13*1 1E*2 30*34 1E*4 13*12 1E*1 13*21 1E*1 13*2 07*1
| ║                                                                            ║ | 07*1 13*1 1E*7 13*1 1E*10 13*1 1E*33 13*1 1E*22 13*2 07*1
| ║   2.  Delete.                           5.  Change Event Description.      ║ | 07*1 13*1 1E*2 13*5 1E*1 13*28 1E*4 13*12 1E*1 13*21 1E*1 13*2 07*1
| ║                                                                            ║ | 07*1 13*1 1E*7 13*1 1E*44 13*1 1E*22 13*2 07*1
| ║   3.  Change Advance Notice.            6.  Change Reference Year.         ║ | 07*1 13*1 1E*2 13*12 1E*1 13*21 1E*4 13*22 1E*1 13*11 1E*1 13*2 07*1
| ║                                                                            ║ | 07*1 13*1 1E*14 13*1 1E*47 13*1 1E*12 13*2 07*1
| ╚═══════════════════════════♦ Press ESC to quit  ════════════════════════════╝ | 07*1 13*28 70*1 30*20 13*29 07*1
|                                                                                | 07*80
cursor 58,8 shown lines 6-7
)");
  EXPECT_TRUE(backend.script_done());
  // Looking at events and leaving must not mark the list as changed.
  EXPECT_EQ(event_list.data_changed, 0);
}

// Walks five events with one space each and compares every text field and its colour with the
// table. The events are chosen so that each takes another form of the distance text.
TEST_F(View, DetailsAndColoursOfEachEventInListOrder) {
  // An event together with what the view must make of it. The distance has an attribute of its own
  // because, for a due event, its colour depends on how near the date is, while the other fields
  // are plain white.
  struct Shown {
    EventRecord record;
    const char* date;
    const char* distance;
    std::uint8_t distance_attr;
    const char* notice;
    const char* reference;
    std::uint8_t record_attr;
  };
  // The rows stand in ascending date order, so list order equals table order and row i is seen in
  // frame i. By days from today: -2 is overdue and blinks, 0x9F being 0x1F with bit 0x80; 0 reads
  // "Today!"; 1 with a notice of 3 is due and uses the singular "Day"; 20 with a notice of 5 is
  // not yet due; 365 no longer gives a number of days but "Over 1 year to go.".
  const Shown shown[] = {
      {event("Pay the rent", today_day - 2, 0), "Monday, December 14th, 2026", "2 Days OVERDUE!",
       0x9F, "", "", kWhite},
      {event("Dentist", today_day, 1), "Wednesday, December 16th, 2026", "Today!", 0x1A,
       "Notify 1 Day in Advance on Tuesday, December 15th, 2026", "", kWhite},
      {event("Mom's Birthday", today_day + 1, 3, 1950), "Thursday, December 17th, 2026",
       "1 Day Away.", 0x1E, "Notify 3 Days in Advance on Monday, December 14th, 2026",
       "Reference Year is 1950", kWhite},
      {event("Taxes", today_day + 20, 5), "Tuesday, January 5th, 2027", "20 Days Away.",
       kLightCyan, "Notify 5 Days in Advance on Thursday, December 31st, 2026", "", kLightCyan},
      {event("Far off", today_day + 365, 0), "Thursday, December 16th, 2027",
       "Over 1 year to go.", kLightCyan, "", "", kLightCyan},
  };
  for (const Shown& s : shown) event_list.insert(s.record);
  for (std::size_t i = 0; i < std::size(shown); ++i) key(' ');  // the last one ends the walk
  view_events(0);
  // Five spaces mean five frames. A larger number would mean that the walk asked for input again
  // after the last event, and a smaller one would make the loop below read frames that do not
  // exist.
  ASSERT_EQ(backend.seen.size(), std::size(shown));
  for (std::size_t i = 0; i < std::size(shown); ++i) {
    const Shown& s = shown[i];
    const Frame& f = at(i);
    SCOPED_TRACE(s.record.description);
    EXPECT_EQ(counter(i), " " + std::to_string(i + 1) + " of 5    ");
    // One cell more than the date is read and must be blank, so a longer date from the event
    // before cannot have left its tail behind. The longest, "Wednesday, December 16th, 2026", has
    // 30 characters and is followed by a shorter one.
    EXPECT_EQ(frame_text(f, 6, 8, std::strlen(s.date) + 1), std::string(s.date) + " ");
    EXPECT_EQ(frame_attr(f, 6, 8), s.record_attr);
    // The field runs from column 46 to column 76, 31 cells. Padding the expected text with 31
    // spaces and cutting it to 31 checks the rest of the field as well as the words, so "Today!"
    // must have wiped out "2 Days OVERDUE!".
    EXPECT_EQ(frame_text(f, 46, 8, 31), (s.distance + std::string(31, ' ')).substr(0, 31));
    EXPECT_EQ(frame_attr(f, 46, 8), s.distance_attr);
    // The notice, reference year and description rows are each compared over columns 6 to 76, 71
    // cells, again to catch remains of the previous event.
    EXPECT_EQ(frame_text(f, 6, 10, 71), (s.notice + std::string(71, ' ')).substr(0, 71));
    // The colour is compared just where a notice is expected, since otherwise there is no text in
    // the row to carry it.
    if (*s.notice) {
      EXPECT_EQ(frame_attr(f, 6, 10), s.record_attr);
    }
    EXPECT_EQ(frame_text(f, 6, 12, 71), (s.reference + std::string(71, ' ')).substr(0, 71));
    EXPECT_EQ(description(i, 71),
              (s.record.description + std::string(71, ' ')).substr(0, 71));
    EXPECT_EQ(frame_attr(f, 6, 14), s.record_attr);
    // Going on with the space bar leaves the bar on item 1 for the next event.
    EXPECT_EQ(highlighted(i), 1);
  }
  // The overdue one whole: white, its distance blinking.
  EXPECT_SCREEN(backend.snapshot_seen(0), R"(
|                                                                                | 07*80
| ╔════════════════════════════════════════════════════════════════════════════╗ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║   VELMOR / View Event    1 of 5                                 12/16/26   ║ | 07*1 13*4 1E*20 13*2 1E*11 13*29 1E*8 13*4 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ╟────────────────────────────────────────────────────────────────────────────╢ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*1 1E*75 13*2 07*1
| ║   Monday, December 14th, 2026             2 Days OVERDUE!                  ║ | 07*1 13*1 1E*3 1F*40 9F*15 1F*17 13*2 07*1
| ║                                                                            ║ | 07*1 13*1 1E*75 13*2 07*1
| ║                                                                            ║ | 07*1 13*1 1E*3 1F*72 13*2 07*1
| ║                                                                            ║ | 07*1 13*1 1E*75 13*2 07*1
| ║                                                                            ║ | 07*1 13*1 1E*3 1F*72 13*2 07*1
| ║                                                                            ║ | 07*1 13*1 1E*75 13*2 07*1
| ║   Pay the rent                                                             ║ | 07*1 13*4 1F*72 13*2 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ╟────────────────────────────────────────────────────────────────────────────╢ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*1 1E*75 13*2 07*1
| ║   1.  Continue / Next (SPACE BAR).      4.  Change Remind Date.            ║ | 07*1 13*1 1E*2 30*34 1E*4 13*12 1E*1 13*21 1E*1 13*2 07*1
| ║                                                                            ║ | 07*1 13*1 1E*7 13*1 1E*10 13*1 1E*33 13*1 1E*22 13*2 07*1
| ║   2.  Delete.                           5.  Change Event Description.      ║ | 07*1 13*1 1E*2 13*5 1E*1 13*28 1E*4 13*12 1E*1 13*21 1E*1 13*2 07*1
| ║                                                                            ║ | 07*1 13*1 1E*7 13*1 1E*44 13*1 1E*22 13*2 07*1
| ║   3.  Change Advance Notice.            6.  Change Reference Year.         ║ | 07*1 13*1 1E*2 13*12 1E*1 13*21 1E*4 13*22 1E*1 13*11 1E*1 13*2 07*1
| ║                                                                            ║ | 07*1 13*1 1E*14 13*1 1E*47 13*1 1E*12 13*2 07*1
| ╚═══════════════════════════♦ Press ESC to quit  ════════════════════════════╝ | 07*1 13*28 70*1 30*20 13*29 07*1
|                                                                                | 07*80
cursor 61,8 shown lines 6-7
)");
  EXPECT_TRUE(backend.script_done());
  EXPECT_EQ(event_list.data_changed, 0);
}

// In both literals the character after the escape matters: the space ends \x07, which would
// otherwise take the a of "and" as a hex digit. The two control bytes must fill one cell each, so
// that the text after them keeps its place.
TEST_F(View, ControlBytesOfADescriptionAreDrawnAsGlyphs) {
  event_list.insert(event("Bell\x07 and\r return", today_day + 3, 1));
  key(kEsc);
  view_events(0);
  // The bell and the return each one glyph in its own cell.
  EXPECT_SCREEN(backend.snapshot_seen(0), R"(
|                                                                                | 07*80
| ╔════════════════════════════════════════════════════════════════════════════╗ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║   VELMOR / View Event    1 of 1                                 12/16/26   ║ | 07*1 13*4 1E*20 13*2 1E*11 13*29 1E*8 13*4 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ╟────────────────────────────────────────────────────────────────────────────╢ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*1 1E*75 13*2 07*1
| ║   Saturday, December 19th, 2026           3 Days Away.                     ║ | 07*1 13*1 1E*3 1B*72 13*2 07*1
| ║                                                                            ║ | 07*1 13*1 1E*75 13*2 07*1
| ║   Notify 1 Day in Advance on Friday, December 18th, 2026                   ║ | 07*1 13*1 1E*3 1B*72 13*2 07*1
| ║                                                                            ║ | 07*1 13*1 1E*75 13*2 07*1
| ║                                                                            ║ | 07*1 13*1 1E*3 1B*72 13*2 07*1
| ║                                                                            ║ | 07*1 13*1 1E*75 13*2 07*1
| ║   Bell• and♪ return                                                        ║ | 07*1 13*4 1B*72 13*2 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ╟────────────────────────────────────────────────────────────────────────────╢ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*1 1E*75 13*2 07*1
| ║   1.  Continue / Next (SPACE BAR).      4.  Change Remind Date.            ║ | 07*1 13*1 1E*2 30*34 1E*4 13*12 1E*1 13*21 1E*1 13*2 07*1
| ║                                                                            ║ | 07*1 13*1 1E*7 13*1 1E*10 13*1 1E*33 13*1 1E*22 13*2 07*1
| ║   2.  Delete.                           5.  Change Event Description.      ║ | 07*1 13*1 1E*2 13*5 1E*1 13*28 1E*4 13*12 1E*1 13*21 1E*1 13*2 07*1
| ║                                                                            ║ | 07*1 13*1 1E*7 13*1 1E*44 13*1 1E*22 13*2 07*1
| ║   3.  Change Advance Notice.            6.  Change Reference Year.         ║ | 07*1 13*1 1E*2 13*12 1E*1 13*21 1E*4 13*22 1E*1 13*11 1E*1 13*2 07*1
| ║                                                                            ║ | 07*1 13*1 1E*14 13*1 1E*47 13*1 1E*12 13*2 07*1
| ╚═══════════════════════════♦ Press ESC to quit  ════════════════════════════╝ | 07*1 13*28 70*1 30*20 13*29 07*1
|                                                                                | 07*80
cursor 58,8 shown lines 6-7
)");
  // The byte 7 in the description must not reach the speaker as a bell.
  EXPECT_EQ(tones(), 0u);
}

// Enter and the middle button both act on the item that is highlighted at that moment. Three
// keystrokes give three frames: First, Second, and Second again with item 2 barred.
TEST_F(View, EnterAndTheMiddleButtonCarryOutTheHighlightedItem) {
  event_list.insert(event("First", today_day + 1, 0));
  event_list.insert(event("Second", today_day + 2, 0));
  event_list.insert(event("Third", today_day + 3, 0));
  key(kEnter);  // item 1 at once: the second event, index 2
  key(kDown);
  key(kEnter);  // on item 2: deleted
  // Column 60 in row 20 lies on the bar of item 5, but it is item 2 that is carried out: the
  // middle button ignores what is under the pointer. It can hit item 2 because the highlight stays
  // there after the first deletion, and so it removes Third.
  click(2, 60, 20);  // the middle button: item 2 again
  view_events(0);
  ASSERT_EQ(backend.seen.size(), 3u);
  EXPECT_EQ(description(1, 6), "Second");
  // The counter is the position in the walk, not in what is left of the list, and it is read here
  // before anything has been deleted.
  EXPECT_EQ(counter(1), " 2 of 3    ");
  EXPECT_EQ(description(2, 6), "Second");
  EXPECT_EQ(highlighted(2), 2);
  EXPECT_EQ(event_list.event_count, 1);
  // A listing entry is the description, then @ and the event's own date as a day number, then /
  // and the notice in days. The date is not the notify date: an event with a notice of 3 still
  // lists its full date.
  EXPECT_EQ(listing(), std::vector<std::string>{"First@" + std::to_string(today_day + 1) + "/0"});
  EXPECT_EQ(event_list.data_changed, 1);
  EXPECT_TRUE(backend.script_done());  // deleting the last event ended the walk
}

// Deletes by hot letter, without moving the highlight first. The three frames belong to "d", to
// the "z" that ends the message, and to the Esc read while the next event is shown.
TEST_F(View, DeleteShowsTheNextEventAtOnce) {
  event_list.insert(event("First", today_day + 1, 0));
  event_list.insert(event(kChristmas, today_day + 9, 10));
  key('d');
  // A key while "Record Deleted" shows: it ends the message and is dropped.
  backend.push_idle(500);
  backend.push_key('z');
  key(kEsc);
  view_events(0);
  // Three frames show that the key pressed during the message was read by the message itself and
  // not passed on to the menu afterwards.
  ASSERT_EQ(backend.seen.size(), 3u);
  // The message over the view, then the next event with item 2 still
  // highlighted and a holiday's items disabled.
  EXPECT_SCREEN(backend.snapshot_seen(1), R"(
|                                                                                | 07*80
| ╔════════════════════════════════════════════════════════════════════════════╗ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║   VELMOR / View Event    1 of 2                                 12/16/26   ║ | 07*1 13*4 1E*20 13*2 1E*11 13*29 1E*8 13*4 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ╟────────────────────────────────────────────────────────────────────────────╢ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*1 1E*75 13*2 07*1
| ║   Thursday, December 17th, 2026           1 Day Away.                      ║ | 07*1 13*1 1E*3 1B*72 13*2 07*1
| ║                                                                            ║ | 07*1 13*1 1E*75 13*2 07*1
| ║                                                                            ║ | 07*1 13*1 1E*3 1B*72 13*2 07*1
| ║                            ┌──────────────────┐                            ║ | 07*1 13*1 1E*28 60*20 1E*27 13*2 07*1
| ║                            │                  │                            ║ | 07*1 13*1 1E*3 1B*25 60*20 08*2 1B*25 13*2 07*1
| ║                            │  Record Deleted  │                            ║ | 07*1 13*1 1E*28 60*3 67*14 60*3 08*2 1E*25 13*2 07*1
| ║   First                    │                  │                            ║ | 07*1 13*4 1B*25 60*20 08*2 1B*25 13*2 07*1
| ║                            └──────────────────┘                            ║ | 07*1 13*29 60*20 08*2 13*27 07*1
| ╟────────────────────────────────────────────────────────────────────────────╢ | 07*1 13*31 08*20 13*27 07*1
| ║                                                                            ║ | 07*1 13*1 1E*75 13*2 07*1
| ║   1.  Continue / Next (SPACE BAR).      4.  Change Remind Date.            ║ | 07*1 13*1 1E*2 13*5 1E*1 13*10 1E*1 13*17 1E*4 13*12 1E*1 13*21 1E*1 13*2 07*1
| ║                                                                            ║ | 07*1 13*1 1E*7 13*1 1E*10 13*1 1E*33 13*1 1E*22 13*2 07*1
| ║   2.  Delete.                           5.  Change Event Description.      ║ | 07*1 13*1 1E*2 13*5 1E*1 13*28 1E*4 13*12 1E*1 13*21 1E*1 13*2 07*1
| ║                                                                            ║ | 07*1 13*1 1E*7 13*1 1E*44 13*1 1E*22 13*2 07*1
| ║   3.  Change Advance Notice.            6.  Change Reference Year.         ║ | 07*1 13*1 1E*2 13*12 1E*1 13*21 1E*4 13*22 1E*1 13*11 1E*1 13*2 07*1
| ║                                                                            ║ | 07*1 13*1 1E*14 13*1 1E*47 13*1 1E*12 13*2 07*1
| ╚═══════════════════════════♦ Press ESC to quit  ════════════════════════════╝ | 07*1 13*28 70*1 30*20 13*29 07*1
|                                                                                | 07*80
cursor 48,13 hidden lines 0-0
)");
  // The counter says 2 of 2 although just one event is left: the total is fixed when the walk
  // starts, and a deletion does not lower it. The holiday is due, as it is 9 days away with a
  // notice of 10, so its texts are white. Its items 4 to 6 carry attribute 10.
  EXPECT_SCREEN(backend.snapshot_seen(2), R"(
|                                                                                | 07*80
| ╔════════════════════════════════════════════════════════════════════════════╗ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║   VELMOR / View Event    2 of 2                                 12/16/26   ║ | 07*1 13*4 1E*20 13*2 1E*11 13*29 1E*8 13*4 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ╟────────────────────────────────────────────────────────────────────────────╢ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*1 1E*75 13*2 07*1
| ║   Friday, December 25th, 2026             9 Days Away.                     ║ | 07*1 13*1 1E*3 1F*40 1E*12 1F*20 13*2 07*1
| ║                                                                            ║ | 07*1 13*1 1E*75 13*2 07*1
| ║   Notify 10 Days in Advance on Tuesday, December 15th, 2026                ║ | 07*1 13*1 1E*3 1F*72 13*2 07*1
| ║                                                                            ║ | 07*1 13*1 1E*75 13*2 07*1
| ║                                                                            ║ | 07*1 13*1 1E*3 1F*72 13*2 07*1
| ║                                                                            ║ | 07*1 13*1 1E*75 13*2 07*1
| ║   ◄◄◄ Christmas Day ►►►                                                    ║ | 07*1 13*4 1C*3 1F*15 1C*3 1F*51 13*2 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ╟────────────────────────────────────────────────────────────────────────────╢ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*1 1E*75 13*2 07*1
| ║   1.  Continue / Next (SPACE BAR).      4.  Change Remind Date.            ║ | 07*1 13*1 1E*2 13*5 1E*1 13*10 1E*1 13*17 1E*4 10*34 1E*1 13*2 07*1
| ║                                                                            ║ | 07*1 13*1 1E*7 13*1 1E*10 13*1 1E*33 13*1 1E*22 13*2 07*1
| ║   2.  Delete.                           5.  Change Event Description.      ║ | 07*1 13*1 1E*2 30*34 1E*4 10*34 1E*1 13*2 07*1
| ║                                                                            ║ | 07*1 13*1 1E*7 13*1 1E*44 13*1 1E*22 13*2 07*1
| ║   3.  Change Advance Notice.            6.  Change Reference Year.         ║ | 07*1 13*1 1E*2 13*12 1E*1 13*21 1E*4 10*34 1E*1 13*2 07*1
| ║                                                                            ║ | 07*1 13*1 1E*14 13*1 1E*47 13*1 1E*12 13*2 07*1
| ╚═══════════════════════════♦ Press ESC to quit  ════════════════════════════╝ | 07*1 13*28 70*1 30*20 13*29 07*1
|                                                                                | 07*80
cursor 58,8 shown lines 6-7
)");
  EXPECT_EQ(event_list.event_count, 1);
  EXPECT_EQ(event_list.data_changed, 1);
  // The "z" made no sound, although a key that means nothing to the menu beeps. This confirms that
  // it was used up by the message.
  EXPECT_EQ(tones(), 0u);
}

// Opens item 3 by letter, digit and function key in turn, and takes a new notice twice. A notice
// has no influence on where the event stands in the list, and one larger than the days that remain
// is accepted.
TEST_F(View, AdvanceNoticeTakesAnyValueWithoutMovingTheEvent) {
  event_list.insert(event("First", today_day + 20, 5));
  event_list.insert(event("Same day", today_day + 20, 3));
  key('a');
  // The prompt offers the present notice, so F1 clears it before the digits are typed.
  key(kF1);
  keys("40");
  key(kEnter);  // larger than before: taken
  key('3');
  key(kEsc);  // abandoned: unchanged
  key(kF3);
  key(kF1);
  keys("0");
  key(kEnter);
  key(kEsc);
  view_events(0);
  // First stays ahead of Same day with 0 days against 3. The two share a date, so a new filing by
  // notice would have shown up in this order.
  const std::vector<std::string> order = {"First@" + std::to_string(today_day + 20) + "/0",
                                          "Same day@" + std::to_string(today_day + 20) + "/3"};
  EXPECT_EQ(listing(), order);  // not re-filed, although the notice is now smaller
  // With a notice of 0 the notify date equals the event's date; with 40 it was 20 days before
  // today. The notify date has to be recomputed whenever the notice changes.
  const EventRecord& e = find("First")->record;
  EXPECT_EQ(e.notify_date, today_day + 20);
  // Stays set although the middle attempt was abandoned, since the other two did change the event.
  EXPECT_EQ(event_list.data_changed, 1);
  // Each time the same event again, with its new notice and item 3 highlighted.
  const std::size_t after_40 = 5, after_esc = 7, after_0 = 11;
  // 40 days: due now, so white; after Esc the same; with 0 no notice line
  // and light cyan again.
  EXPECT_SCREEN(backend.snapshot_seen(after_40), R"(
|                                                                                | 07*80
| ╔════════════════════════════════════════════════════════════════════════════╗ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║   VELMOR / View Event    1 of 2                                 12/16/26   ║ | 07*1 13*4 1E*20 13*2 1E*11 13*29 1E*8 13*4 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ╟────────────────────────────────────────────────────────────────────────────╢ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*1 1E*75 13*2 07*1
| ║   Tuesday, January 5th, 2027              20 Days Away.                    ║ | 07*1 13*1 1E*3 1F*40 1E*13 1F*19 13*2 07*1
| ║                                                                            ║ | 07*1 13*1 1E*75 13*2 07*1
| ║   Notify 40 Days in Advance on Thursday, November 26th, 2026               ║ | 07*1 13*1 1E*3 1F*72 13*2 07*1
| ║                                                                            ║ | 07*1 13*1 1E*75 13*2 07*1
| ║                                                                            ║ | 07*1 13*1 1E*3 1F*72 13*2 07*1
| ║                                                                            ║ | 07*1 13*1 1E*75 13*2 07*1
| ║   First                                                                    ║ | 07*1 13*4 1F*72 13*2 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ╟────────────────────────────────────────────────────────────────────────────╢ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║   1.  Continue / Next (SPACE BAR).      4.  Change Remind Date.            ║ | 07*1 13*8 1E*1 13*10 1E*1 13*33 1E*1 13*24 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║   2.  Delete.                           5.  Change Event Description.      ║ | 07*1 13*8 1E*1 13*44 1E*1 13*24 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║   3.  Change Advance Notice.            6.  Change Reference Year.         ║ | 07*1 13*3 30*34 13*26 1E*1 13*14 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ╚═══════════════════════════♦ Press ESC to quit  ════════════════════════════╝ | 07*1 13*28 70*1 30*20 13*29 07*1
|                                                                                | 07*80
cursor 59,8 hidden lines 0-0
)");
  // Same event and same notice as before the prompt was opened, so abandoning it restores the rows
  // it covered. The cursor differs, at the end of item 3's bar in column 39, and not after the
  // distance text.
  EXPECT_SCREEN(backend.snapshot_seen(after_esc), R"(
|                                                                                | 07*80
| ╔════════════════════════════════════════════════════════════════════════════╗ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║   VELMOR / View Event    1 of 2                                 12/16/26   ║ | 07*1 13*4 1E*20 13*2 1E*11 13*29 1E*8 13*4 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ╟────────────────────────────────────────────────────────────────────────────╢ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*1 1E*75 13*2 07*1
| ║   Tuesday, January 5th, 2027              20 Days Away.                    ║ | 07*1 13*1 1E*3 1F*40 1E*13 1F*19 13*2 07*1
| ║                                                                            ║ | 07*1 13*1 1E*75 13*2 07*1
| ║   Notify 40 Days in Advance on Thursday, November 26th, 2026               ║ | 07*1 13*1 1E*3 1F*72 13*2 07*1
| ║                                                                            ║ | 07*1 13*1 1E*75 13*2 07*1
| ║                                                                            ║ | 07*1 13*1 1E*3 1F*72 13*2 07*1
| ║                                                                            ║ | 07*1 13*1 1E*75 13*2 07*1
| ║   First                                                                    ║ | 07*1 13*4 1F*72 13*2 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ╟────────────────────────────────────────────────────────────────────────────╢ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║   1.  Continue / Next (SPACE BAR).      4.  Change Remind Date.            ║ | 07*1 13*8 1E*1 13*10 1E*1 13*33 1E*1 13*24 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║   2.  Delete.                           5.  Change Event Description.      ║ | 07*1 13*8 1E*1 13*44 1E*1 13*24 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║   3.  Change Advance Notice.            6.  Change Reference Year.         ║ | 07*1 13*3 30*34 13*26 1E*1 13*14 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ╚═══════════════════════════♦ Press ESC to quit  ════════════════════════════╝ | 07*1 13*28 70*1 30*20 13*29 07*1
|                                                                                | 07*80
cursor 39,22 hidden lines 0-0
)");
  EXPECT_SCREEN(backend.snapshot_seen(after_0), R"(
|                                                                                | 07*80
| ╔════════════════════════════════════════════════════════════════════════════╗ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║   VELMOR / View Event    1 of 2                                 12/16/26   ║ | 07*1 13*4 1E*20 13*2 1E*11 13*29 1E*8 13*4 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ╟────────────────────────────────────────────────────────────────────────────╢ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*1 1E*75 13*2 07*1
| ║   Tuesday, January 5th, 2027              20 Days Away.                    ║ | 07*1 13*1 1E*3 1B*72 13*2 07*1
| ║                                                                            ║ | 07*1 13*1 1E*75 13*2 07*1
| ║                                                                            ║ | 07*1 13*1 1E*3 1B*72 13*2 07*1
| ║                                                                            ║ | 07*1 13*1 1E*75 13*2 07*1
| ║                                                                            ║ | 07*1 13*1 1E*3 1B*72 13*2 07*1
| ║                                                                            ║ | 07*1 13*1 1E*75 13*2 07*1
| ║   First                                                                    ║ | 07*1 13*4 1B*72 13*2 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ╟────────────────────────────────────────────────────────────────────────────╢ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║   1.  Continue / Next (SPACE BAR).      4.  Change Remind Date.            ║ | 07*1 13*8 1E*1 13*10 1E*1 13*33 1E*1 13*24 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║   2.  Delete.                           5.  Change Event Description.      ║ | 07*1 13*8 1E*1 13*44 1E*1 13*24 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║   3.  Change Advance Notice.            6.  Change Reference Year.         ║ | 07*1 13*3 30*34 13*26 1E*1 13*14 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ╚═══════════════════════════♦ Press ESC to quit  ════════════════════════════╝ | 07*1 13*28 70*1 30*20 13*29 07*1
|                                                                                | 07*80
cursor 59,8 hidden lines 0-0
)");
  EXPECT_TRUE(backend.script_done());
}

// A new date does not move the event at once. It keeps its place while it is shown and is filed
// when the user goes on; the walk then continues from its old place and must not show it a second
// time further down.
TEST_F(View, AChangedDateIsFiledWhenTheUserGoesOnAndPassedOverWhenMetAgain) {
  event_list.insert(event("Alpha", today_day + 1, 0));
  event_list.insert(event("Beta", today_day + 2, 0));
  event_list.insert(event("Gamma", today_day + 3, 0));
  // The hot letter of item 4 is drawn as a capital R, and both cases choose it.
  key('r');  // lower case works as well
  date("12/26");
  key(' ');  // Alpha filed behind Gamma
  key(' ');
  key(' ');  // past Gamma: Alpha is met again and passed over, the walk ends
  view_events(0);
  // One key for item 4, seven for the date and three spaces make 11. A twelfth frame would mean
  // that Alpha was shown again at its new place behind Gamma.
  ASSERT_EQ(backend.seen.size(), 11u);
  // Still shown, with its new date, until the user goes on.
  EXPECT_EQ(frame_text(at(8), 6, 8, 30), "Saturday, December 26th, 2026 ");
  // December 26th is 10 days after December 16th. The prompt was given no year, and the present
  // one was used.
  EXPECT_EQ(frame_text(at(8), 46, 8, 13), "10 Days Away.");
  EXPECT_EQ(description(8, 5), "Alpha");
  EXPECT_EQ(counter(8), " 1 of 3    ");
  // The bar stays on the item that was just used, so that the user sees where he is; it returns to
  // item 1 with the next event.
  EXPECT_EQ(highlighted(8), 4);
  EXPECT_EQ(description(9, 4), "Beta");
  EXPECT_EQ(counter(9), " 2 of 3    ");
  EXPECT_EQ(highlighted(9), 1);
  EXPECT_EQ(description(10, 5), "Gamma");
  EXPECT_EQ(counter(10), " 3 of 3    ");
  // Alpha is last in the list, so its new place was found by date: 10 days against 2 and 3 for the
  // others.
  EXPECT_EQ(find("Alpha")->next, nullptr);
  EXPECT_EQ(find("Alpha")->record.notify_date, today_day + 10);
  EXPECT_EQ(event_list.data_changed, 1);
  EXPECT_TRUE(backend.script_done());
}

// Covers the two other ways a date change can end: an event filed ahead of the current place, and
// one filed because the user leaves the view and not because he goes on.
TEST_F(View, ADateChangeIsFiledOnLeavingAndAnEarlierOneIsNotMetAgain) {
  event_list.insert(event("Alpha", today_day + 1, 0));
  event_list.insert(event("Beta", today_day + 5, 0));
  event_list.insert(event("Gamma", today_day + 6, 0));
  key(' ');
  key('4');
  // December 17th is one day from now, the same date as Alpha's, and Beta lands in front of Alpha.
  // The next event must still be Gamma, the one that followed Beta's old place, and not Alpha,
  // which now follows Beta but was already shown.
  date("12/17");  // Beta moves before Alpha
  key('1');       // Gamma next
  key('4');
  date("12/16");  // today: filed first when the user leaves
  // Opens the prompt again while Gamma's new date has not been filed yet. Abandoning it must keep
  // that pending change, which the last frame and the final listing both confirm.
  key('4');
  key(kEsc);  // the date prompt abandoned: nothing changes
  // The letter q leaves the view as Esc does, and the date change still pending is filed on the
  // way out.
  key('q');
  view_events(0);
  // The extra parentheses are needed because the macro would otherwise split its argument at the
  // commas inside the braces.
  EXPECT_EQ(listing(), (std::vector<std::string>{
                           "Gamma@" + std::to_string(today_day) + "/0",
                           "Beta@" + std::to_string(today_day + 1) + "/0",
                           "Alpha@" + std::to_string(today_day + 1) + "/0",
                       }));
  // A space and "4" are frames 0 and 1, the date takes 2 to 8, "1" is frame 9, and the second "4"
  // is read in frame 10 with Gamma on the screen.
  const std::size_t gamma = 10;
  EXPECT_EQ(description(gamma, 5), "Gamma");
  EXPECT_EQ(counter(gamma), " 3 of 3    ");
  // The last frame belongs to "q", after the abandoned prompt, and still shows today's date for
  // Gamma.
  EXPECT_EQ(frame_text(at(backend.seen.size() - 1), 6, 8, 30), "Wednesday, December 16th, 2026");
  EXPECT_TRUE(backend.script_done());
}

// Two events with the same description may stand in the list as long as their dates differ. When a
// change makes them equal, the conflict is settled at filing time and the moved event is dropped,
// so one Alpha remains.
TEST_F(View, ADateThatMakesADuplicateDropsTheEventWhenItIsFiled) {
  event_list.insert(event("Alpha", today_day + 1, 0));
  event_list.insert(event("Alpha", today_day + 5, 0));
  event_list.insert(event("Beta", today_day + 6, 0));
  key('r');
  date("12/21");  // the other Alpha's date
  // This is the moment of filing. Until then the changed Alpha is still on the screen, and both
  // Alphas are in the list.
  key(' ');
  key(' ');
  key(' ');
  view_events(0);
  EXPECT_EQ(listing(), (std::vector<std::string>{"Alpha@" + std::to_string(today_day + 5) + "/0",
                                                 "Beta@" + std::to_string(today_day + 6) + "/0"}));
  EXPECT_EQ(event_list.event_count, 2);
  EXPECT_EQ(event_list.data_changed, 1);
  // The last two frames are those of the other Alpha and of Beta. Counting from the end leaves out
  // the frames of the date prompt.
  const std::size_t twin = backend.seen.size() - 2;
  EXPECT_EQ(description(twin, 6), "Alpha ");
  // The total stays 3 after the drop, as it does after a deletion, and the surviving Alpha is
  // number 2 because the dropped one was number 1.
  EXPECT_EQ(counter(twin), " 2 of 3    ");
  EXPECT_EQ(description(twin + 1, 5), "Beta ");
  EXPECT_EQ(counter(twin + 1), " 3 of 3    ");
  EXPECT_TRUE(backend.script_done());
}

// Changes the text once and the reference year twice on one event, and checks after each prompt
// that the view shows the new value with the bar on the item used. None of these edits may touch
// the date.
TEST_F(View, DescriptionAndReferenceYear) {
  event_list.insert(event("Old text", today_day + 4, 2));
  event_list.insert(event("Next", today_day + 8, 2));
  key('e');
  key(kF1);
  keys("New text");
  key(kEnter);
  key('y');
  key(kF1);
  keys("1980");
  key(kEnter);
  key(kF6);
  key(kF1);
  keys("0");
  key(kEnter);  // 0 clears the year
  // Opens the description editor and abandons it with the first Esc; the second Esc leaves the
  // view.
  key('5');
  key(kEsc);
  key(kEsc);
  view_events(0);
  // "e", F1, eight letters and Enter are frames 0 to 10, so the first result is in frame 11. "y",
  // F1, four digits and Enter add 7, giving 18, and F6, F1, one digit and Enter add 4, giving 22.
  const std::size_t after_text = 11, after_year = 18, after_clear = 22;
  EXPECT_EQ(description(after_text, 9), "New text ");
  EXPECT_EQ(highlighted(after_text), 5);
  EXPECT_EQ(frame_text(at(after_year), 6, 12, 23), "Reference Year is 1980 ");
  EXPECT_EQ(highlighted(after_year), 6);
  EXPECT_EQ(frame_text(at(after_clear), 6, 12, 23), std::string(23, ' '));
  // Two frames further on the abandoned editor is closed again, and the text must be the one
  // stored before.
  EXPECT_EQ(description(after_clear + 2, 9), "New text ");
  const EventRecord& e = find("New text")->record;
  // A year typed as 0 is stored as -1, the value that stands for no reference year, and the row
  // for it is blank again.
  EXPECT_EQ(e.reference_year, -1);
  EXPECT_EQ(e.remind_date, today_day + 4);
  // Three changes leave the value at 1, so it is a flag and not a count.
  EXPECT_EQ(event_list.data_changed, 1);
  EXPECT_TRUE(backend.script_done());
}

// The items form two columns of three. Up and Down run through 1 to 6 and wrap at both ends, while
// Left and Right change the column and keep the row. The event is an ordinary one, so no item is
// locked.
TEST_F(View, HighlightMovesByKeys) {
  event_list.insert(event("Plain", today_day + 4, 2));
  // A key and the item that must be highlighted once it has been handled. The rows build on one
  // another, each starting from the item of the row before, so inserting a row changes what the
  // later ones must expect.
  struct Move {
    int key;
    int item;
  };
  // From item 1, Up wraps to 6 and then gives 5; Left goes to 2 in the same row, and Right back to
  // 5. From 6, Down would wrap, and PgDn also gives 1; PgUp goes from 1 to 6. Left from 6 gives 3,
  // and Down from 3 passes to 4 at the top of the other column. The two letters leave the bar
  // where it is.
  const Move moves[] = {{kUp, 6},    {kUp, 5},   {kLeft, 2},  {kRight, 5}, {kDown, 6},
                        {kPgDn, 1},  {kPgUp, 6}, {kHome, 1},  {kEnd, 6},   {kLeft, 3},
                        {kDown, 4}, {'X', 4},   {'Z', 4}};
  for (const Move& m : moves) key(m.key);
  key(kEsc);
  view_events(0);
  // One frame more than there are moves, the last being that of Esc. Its number also shows that no
  // move opened a prompt or left the view.
  ASSERT_EQ(backend.seen.size(), std::size(moves) + 1);
  // The effect of move i is first visible when the following key is read, hence i + 1.
  for (std::size_t i = 0; i < std::size(moves); ++i)
    EXPECT_EQ(highlighted(i + 1), moves[i].item) << "after key " << i;
  EXPECT_EQ(explode_delay, 1);  // "X" toggled it
  EXPECT_EQ(tones(), 1u);       // "Z" beeped
  // Still on the only event: none of the moves went on to the next one, which would have ended the
  // walk.
  EXPECT_EQ(counter(std::size(moves)), " 1 of 1    ");
}

// Tries the locked items of a holiday by every means the menu offers, and then moves the bar,
// which must stay within items 1 to 3. The second holiday is there to show the colours of one that
// is not due.
TEST_F(View, HolidayEventRefusesItemsFourToSixAndKeepsTheHighlightOffThem) {
  event_list.insert(event(kChristmas, today_day + 9, 10));
  event_list.insert(event("\x11\x11\x11 Easter Sunday \x10\x10\x10", today_day + 100, 10));
  // Digit, letter and function key for items 4, 5 and 6, with the letters in both cases. Each must
  // beep and leave both the event and the bar as they were.
  const int refused[] = {'4', 'r', kF4, '5', 'E', kF5, '6', 'Y', kF6};
  for (int k : refused) key(k);
  click(0, 50, 18);  // item 4 by mouse
  key(kDown);
  key(kDown);
  // With three items open, the wrap is at 3 and not at 6: Down from 3 gives 1, and Up from 1 gives
  // 3. End likewise stops at 3.
  key(kDown);  // from item 3 back to 1
  key(kUp);    // from 1 to 3
  key(kHome);
  key(kEnd);   // 3
  // In this row the other column holds item 6, which is locked, so Left and Right have nowhere to
  // go. They beep, and the bar stays on 3.
  key(kLeft);  // refused
  key(kRight);
  key(' ');
  key(kEsc);
  view_events(0);
  // Clicks are no keystrokes: the frames are those of the typed keys.
  const std::size_t n = std::size(refused);
  // Nine refused keys, the click on item 4, Left and Right make 12. The other moves and the space
  // are silent, so a wrap at item 3 does not count as a refusal.
  EXPECT_EQ(tones(), n + 3);  // and the click, Left, Right
  // Runs up to and including n, because frame n, read with the first Down, is the one that shows
  // the state after the ninth refusal and the click.
  for (std::size_t i = 0; i <= n; ++i) {
    EXPECT_EQ(counter(i), " 1 of 2    ");
    EXPECT_EQ(highlighted(i), 1) << i;
  }
  // The item after each key from the first Down to Right. The first of them is seen in frame n +
  // 1, one after the frame in which that Down was read.
  const int expect[] = {2, 3, 1, 3, 1, 3, 3, 3};
  for (std::size_t i = 0; i < std::size(expect); ++i) EXPECT_EQ(highlighted(n + 1 + i), expect[i]);
  // Items 4 to 6 disabled without hot letters; a due holiday's markers
  // light red around the white name.
  EXPECT_SCREEN(backend.snapshot_seen(0), R"(
|                                                                                | 07*80
| ╔════════════════════════════════════════════════════════════════════════════╗ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║   VELMOR / View Event    1 of 2                                 12/16/26   ║ | 07*1 13*4 1E*20 13*2 1E*11 13*29 1E*8 13*4 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ╟────────────────────────────────────────────────────────────────────────────╢ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*1 1E*75 13*2 07*1
| ║   Friday, December 25th, 2026             9 Days Away.                     ║ | 07*1 13*1 1E*3 1F*40 1E*12 1F*20 13*2 07*1
| ║                                                                            ║ | 07*1 13*1 1E*75 13*2 07*1
| ║   Notify 10 Days in Advance on Tuesday, December 15th, 2026                ║ | 07*1 13*1 1E*3 1F*72 13*2 07*1
| ║                                                                            ║ | 07*1 13*1 1E*75 13*2 07*1
| ║                                                                            ║ | 07*1 13*1 1E*3 1F*72 13*2 07*1
| ║                                                                            ║ | 07*1 13*1 1E*75 13*2 07*1
| ║   ◄◄◄ Christmas Day ►►►                                                    ║ | 07*1 13*4 1C*3 1F*15 1C*3 1F*51 13*2 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ╟────────────────────────────────────────────────────────────────────────────╢ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*1 1E*75 13*2 07*1
| ║   1.  Continue / Next (SPACE BAR).      4.  Change Remind Date.            ║ | 07*1 13*1 1E*2 30*34 1E*4 10*34 1E*1 13*2 07*1
| ║                                                                            ║ | 07*1 13*1 1E*7 13*1 1E*10 13*1 1E*33 13*1 1E*22 13*2 07*1
| ║   2.  Delete.                           5.  Change Event Description.      ║ | 07*1 13*1 1E*2 13*5 1E*1 13*28 1E*4 10*34 1E*1 13*2 07*1
| ║                                                                            ║ | 07*1 13*1 1E*7 13*1 1E*44 13*1 1E*22 13*2 07*1
| ║   3.  Change Advance Notice.            6.  Change Reference Year.         ║ | 07*1 13*1 1E*2 13*12 1E*1 13*21 1E*4 10*34 1E*1 13*2 07*1
| ║                                                                            ║ | 07*1 13*1 1E*14 13*1 1E*47 13*1 1E*12 13*2 07*1
| ╚═══════════════════════════♦ Press ESC to quit  ════════════════════════════╝ | 07*1 13*28 70*1 30*20 13*29 07*1
|                                                                                | 07*80
cursor 58,8 shown lines 6-7
)");
  // One not due: plain light cyan.
  EXPECT_SCREEN(backend.snapshot_seen(backend.seen.size() - 1), R"(
|                                                                                | 07*80
| ╔════════════════════════════════════════════════════════════════════════════╗ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║   VELMOR / View Event    2 of 2                                 12/16/26   ║ | 07*1 13*4 1E*20 13*2 1E*11 13*29 1E*8 13*4 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ╟────────────────────────────────────────────────────────────────────────────╢ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*1 1E*75 13*2 07*1
| ║   Friday, March 26th, 2027                100 Days Away.                   ║ | 07*1 13*1 1E*3 1B*72 13*2 07*1
| ║                                                                            ║ | 07*1 13*1 1E*75 13*2 07*1
| ║   Notify 10 Days in Advance on Tuesday, March 16th, 2027                   ║ | 07*1 13*1 1E*3 1B*72 13*2 07*1
| ║                                                                            ║ | 07*1 13*1 1E*75 13*2 07*1
| ║                                                                            ║ | 07*1 13*1 1E*3 1B*72 13*2 07*1
| ║                                                                            ║ | 07*1 13*1 1E*75 13*2 07*1
| ║   ◄◄◄ Easter Sunday ►►►                                                    ║ | 07*1 13*4 1B*72 13*2 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ╟────────────────────────────────────────────────────────────────────────────╢ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*1 1E*75 13*2 07*1
| ║   1.  Continue / Next (SPACE BAR).      4.  Change Remind Date.            ║ | 07*1 13*1 1E*2 30*34 1E*4 10*34 1E*1 13*2 07*1
| ║                                                                            ║ | 07*1 13*1 1E*7 13*1 1E*10 13*1 1E*33 13*1 1E*22 13*2 07*1
| ║   2.  Delete.                           5.  Change Event Description.      ║ | 07*1 13*1 1E*2 13*5 1E*1 13*28 1E*4 10*34 1E*1 13*2 07*1
| ║                                                                            ║ | 07*1 13*1 1E*7 13*1 1E*44 13*1 1E*22 13*2 07*1
| ║   3.  Change Advance Notice.            6.  Change Reference Year.         ║ | 07*1 13*1 1E*2 13*12 1E*1 13*21 1E*4 10*34 1E*1 13*2 07*1
| ║                                                                            ║ | 07*1 13*1 1E*14 13*1 1E*47 13*1 1E*12 13*2 07*1
| ╚═══════════════════════════♦ Press ESC to quit  ════════════════════════════╝ | 07*1 13*28 70*1 30*20 13*29 07*1
|                                                                                | 07*80
cursor 60,8 shown lines 6-7
)");
  // The date is still the one inserted, and the flag below is still clear, so no refused item
  // opened an edit. The search for "Christmas" finds the event although its description has
  // markers around the name.
  EXPECT_EQ(find("Christmas")->record.remind_date, today_day + 9);
  EXPECT_EQ(event_list.data_changed, 0);
}

// Item 3 is open to holidays, and after its prompt the menu is drawn anew. That redraw must lock
// items 4 to 6 again and not bring back all six. As the new notice is 5 and the day is 9 days
// away, the event is no longer due, and its markers lose their red.
TEST_F(View, AHolidaysNoticeChangesAndItsLockedItemsStayDisabled) {
  event_list.insert(event(kChristmas, today_day + 9, 10));
  key(kF3);
  key(kF1);
  keys("5");
  key(kEnter);
  key(kEsc);
  view_events(0);
  // The new notice, item 3 highlighted, items 4 to 6 still disabled and
  // the D of item 2 still hot.
  EXPECT_SCREEN(backend.snapshot_seen(backend.seen.size() - 1), R"(
|                                                                                | 07*80
| ╔════════════════════════════════════════════════════════════════════════════╗ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║   VELMOR / View Event    1 of 1                                 12/16/26   ║ | 07*1 13*4 1E*20 13*2 1E*11 13*29 1E*8 13*4 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ╟────────────────────────────────────────────────────────────────────────────╢ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*1 1E*75 13*2 07*1
| ║   Friday, December 25th, 2026             9 Days Away.                     ║ | 07*1 13*1 1E*3 1B*72 13*2 07*1
| ║                                                                            ║ | 07*1 13*1 1E*75 13*2 07*1
| ║   Notify 5 Days in Advance on Sunday, December 20th, 2026                  ║ | 07*1 13*1 1E*3 1B*72 13*2 07*1
| ║                                                                            ║ | 07*1 13*1 1E*75 13*2 07*1
| ║                                                                            ║ | 07*1 13*1 1E*3 1B*72 13*2 07*1
| ║                                                                            ║ | 07*1 13*1 1E*75 13*2 07*1
| ║   ◄◄◄ Christmas Day ►►►                                                    ║ | 07*1 13*4 1B*72 13*2 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ╟────────────────────────────────────────────────────────────────────────────╢ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║   1.  Continue / Next (SPACE BAR).      4.  Change Remind Date.            ║ | 07*1 13*8 1E*1 13*10 1E*1 13*21 10*34 13*3 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║   2.  Delete.                           5.  Change Event Description.      ║ | 07*1 13*8 1E*1 13*32 10*34 13*3 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║   3.  Change Advance Notice.            6.  Change Reference Year.         ║ | 07*1 13*3 30*34 13*4 10*34 13*3 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ╚═══════════════════════════♦ Press ESC to quit  ════════════════════════════╝ | 07*1 13*28 70*1 30*20 13*29 07*1
|                                                                                | 07*80
cursor 58,8 hidden lines 0-0
)");
  // Date less notice: 9 - 5 = 4 days from today, which is the December 20th shown in the notice
  // row.
  EXPECT_EQ(find("Christmas")->record.notify_date, today_day + 4);
  EXPECT_EQ(event_list.data_changed, 1);
}

// After an edit the bar normally stays on the item used. Here the edit makes the event drop out of
// the search, so the next one appears with no key from the user, and it is a holiday on which item
// 5 is locked. The bar must go to item 1, or it would stand on an item that cannot be carried out.
TEST_F(View, AHolidayAfterAnEventLeftOnItemFiveStartsOnItemOne) {
  event_list.insert(event("Plan a trip", today_day + 1, 0));
  event_list.insert(event(kChristmas, today_day + 9, 10));
  event_list.insert(event("Later", today_day + 30, 0));
  // Set after SetUp() has cleared it. All three descriptions contain an "a", so the walk starts
  // with a total of 3.
  std::strcpy(search_text, "a");
  key(kEnter);  // the search text offered again
  key('5');
  key(kF1);
  keys("Ski week");  // no longer matches: passed over at once
  key(kEnter);
  key(kDown);
  key(kEsc);
  view_events(1);
  // Enter in the search prompt, "5", F1, eight letters and Enter are frames 0 to 11, so the
  // holiday is first seen in frame 12.
  const std::size_t holiday = 12;
  EXPECT_EQ(description(holiday, 21), kChristmas);
  EXPECT_EQ(counter(holiday), " 1 of 3    ");  // the passed-over event is not counted
  EXPECT_EQ(highlighted(holiday), 1);
  // Down moves from 1 to 2, which shows that the bar's real position was reset and not merely its
  // drawing.
  EXPECT_EQ(highlighted(holiday + 1), 2);
  EXPECT_EQ(tones(), 0u);
  // The event no longer matches, but its new text was stored all the same and it is still in the
  // list.
  EXPECT_NE(find("Ski week"), nullptr);
}

// Combines two changes to one event: a date that is pending and a text that ends the match. The
// event is left without the user going on, and this way out has to file the date as well.
TEST_F(View, ADateChangedDuringASearchIsFiledWhenTheEventStopsMatching) {
  event_list.insert(event("Call Ann", today_day + 1, 0));
  event_list.insert(event("Call Bob", today_day + 2, 0));
  event_list.insert(event("Dentist", today_day + 3, 0));
  // The match ignores case, so "call" finds both events whose text begins with "Call".
  std::strcpy(search_text, "call");
  key(kEnter);
  key('4');
  // December 30th is 14 days from today, behind the other two events, so a date that was not filed
  // would show in the listing as a wrong order.
  date("12/30");
  key('5');
  key(kF1);
  keys("Visit Ann");
  key(kEnter);
  key(kEsc);
  view_events(1);
  EXPECT_EQ(listing(), (std::vector<std::string>{
                           "Call Bob@" + std::to_string(today_day + 2) + "/0",
                           "Dentist@" + std::to_string(today_day + 3) + "/0",
                           "Visit Ann@" + std::to_string(today_day + 14) + "/0",
                       }));
  // The last frame is that of Esc. Call Bob is number 1 of 2: the event that stopped matching gave
  // its number back, but the total still counts it.
  EXPECT_EQ(description(backend.seen.size() - 1, 8), "Call Bob");
  EXPECT_EQ(counter(backend.seen.size() - 1), " 1 of 2    ");
}

// The prompt is answered with part of a word. Both cases of it match, and Dentist, which lies
// between the two by date, is skipped and does not count in the total of 2.
TEST_F(View, ASearchWalkShowsOnlyTheMatchingEvents) {
  event_list.insert(event("Mom's Birthday", today_day + 5, 3));
  event_list.insert(event("Dentist", today_day + 6, 3));
  event_list.insert(event("BIRTHDAY PARTY", today_day + 9, 3));
  keys("birth");
  key(kEnter);
  key(' ');
  key(' ');
  view_events(1);
  // Five letters and Enter are frames 0 to 5, and the two matches are frames 6 and 7. A stop at
  // Dentist would have needed another key.
  ASSERT_EQ(backend.seen.size(), 8u);
  EXPECT_EQ(description(6, 14), "Mom's Birthday");
  EXPECT_EQ(counter(6), " 1 of 2    ");
  EXPECT_EQ(description(7, 14), "BIRTHDAY PARTY");
  EXPECT_EQ(counter(7), " 2 of 2    ");
  // The prompt's texts went before the first event was shown.
  EXPECT_SCREEN(backend.snapshot_seen(6), R"(
|                                                                                | 07*80
| ╔════════════════════════════════════════════════════════════════════════════╗ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║   VELMOR / View Event    1 of 2                                 12/16/26   ║ | 07*1 13*4 1E*20 13*2 1E*11 13*29 1E*8 13*4 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ╟────────────────────────────────────────────────────────────────────────────╢ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║   Monday, December 21st, 2026             5 Days Away.                     ║ | 07*1 13*4 1B*72 13*2 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║   Notify 3 Days in Advance on Friday, December 18th, 2026                  ║ | 07*1 13*4 1B*72 13*2 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*4 1B*72 13*2 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║   Mom's Birthday                                                           ║ | 07*1 13*4 1B*72 13*2 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ╟────────────────────────────────────────────────────────────────────────────╢ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║   1.  Continue / Next (SPACE BAR).      4.  Change Remind Date.            ║ | 07*1 13*3 30*34 13*16 1E*1 13*24 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║   2.  Delete.                           5.  Change Event Description.      ║ | 07*1 13*8 1E*1 13*44 1E*1 13*24 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║   3.  Change Advance Notice.            6.  Change Reference Year.         ║ | 07*1 13*15 1E*1 13*47 1E*1 13*14 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ╚═══════════════════════════♦ Press ESC to quit  ════════════════════════════╝ | 07*1 13*28 70*1 30*20 13*29 07*1
|                                                                                | 07*80
cursor 58,8 hidden lines 0-0
)");
  EXPECT_TRUE(backend.script_done());
}

// A text without a match does not end the view: the prompt stays open for another try. Clearing it
// and pressing Enter then walks the whole list, as the prompt's own help line says.
TEST_F(View, AnEmptyTextAfterANoMatchShowsEveryEvent) {
  event_list.insert(event("Who? Why?", today_day + 5, 3));  // from a data file: the editor refuses "?"
  event_list.insert(event("Dentist", today_day + 6, 3));
  keys("zzz");
  key(kEnter);
  // Removes "zzz" from the field, so that the Enter after it is given with nothing typed.
  key(kF1);
  key(kEnter);
  key(' ');
  key(' ');
  view_events(1);
  // Three letters, Enter, F1 and Enter are frames 0 to 5. The failed search itself took no key of
  // its own.
  const std::size_t first = 6;
  ASSERT_EQ(backend.seen.size(), first + 2);
  EXPECT_EQ(description(first, 9), "Who? Why?");
  EXPECT_EQ(counter(first), " 1 of 2    ");
  EXPECT_EQ(description(first + 1, 7), "Dentist");
  EXPECT_TRUE(backend.script_done());
}

// Two separate calls: with two events the search prompt comes first and Esc leaves from it; with
// one event there is nothing to search for, and the view opens at once although the argument is
// again 1.
TEST_F(View, EscInTheSearchPromptLeavesAndOneEventIsShownWithoutAsking) {
  event_list.insert(event("One", today_day + 5, 3));
  event_list.insert(event("Two", today_day + 6, 3));
  key(kEsc);
  view_events(1);
  ASSERT_EQ(backend.seen.size(), 1u);
  // Frame 0 is the prompt. The title has no counter yet, since nothing has been counted, and the
  // label at the bottom lacks the mouse diamond that the event screens show.
  EXPECT_SCREEN(backend.snapshot_seen(0), R"(
|                                                                                | 07*80
| ╔════════════════════════════════════════════════════════════════════════════╗ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║   VELMOR / View Event                                           12/16/26   ║ | 07*1 13*4 1E*20 13*42 1E*8 13*4 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ╟────────────────────────────────────────────────────────────────────────────╢ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║   Enter Event Description                                                  ║ | 07*1 13*4 1B*23 13*51 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*4 30*70 13*4 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║       F1 - Clear    F2 - Restore Previous   F3 - Clear to end of line      ║ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ╟────────────────────────────────────────────────────────────────────────────╢ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║            Enter all or part of an Event Description for Search,           ║ | 07*1 13*13 1E*53 13*12 07*1
| ║                   or press <return> to view all records.                   ║ | 07*1 13*20 1E*38 13*20 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ╚═══════════════════════════  Press ESC to quit  ════════════════════════════╝ | 07*1 13*28 30*21 13*29 07*1
|                                                                                | 07*80
cursor 6,11 shown lines 6-7
)");

  // Frames pile up over calls of view_events(), so they are cleared to let the second call begin
  // at frame 0 again.
  backend.seen.clear();
  // Takes out the node behind list_head, which is One as the earlier of the two, and frees it. The
  // unlinked node is handed straight to release(), so nothing refers to it afterwards.
  EventList::release(event_list.unlink_next(event_list.list_head));
  key(kEsc);
  view_events(1);
  // One frame, and the event is already in it: a prompt in between would have taken the Esc for
  // itself.
  ASSERT_EQ(backend.seen.size(), 1u);
  EXPECT_EQ(description(0, 3), "Two");
  EXPECT_EQ(counter(0), " 1 of 1    ");
}

// Left clicks carry out what lies under them, whatever item is highlighted. A second call then
// tests the right button on the events that are left.
TEST_F(View, Clicks) {
  event_list.insert(event("First", today_day + 1, 0));
  event_list.insert(event("Second", today_day + 2, 0));
  event_list.insert(event("Third", today_day + 3, 0));
  // The bars end at column 38 and begin again at 43, so column 40 belongs to neither. The click on
  // item 2 below uses column 38, the last cell of its bar.
  click(0, 40, 18);  // between the columns: beeps
  click(0, 10, 18);  // item 1
  click(0, 38, 20);  // item 2: Second deleted, Third shown
  // The label fills columns 30 to 50 of the bottom border, and a click on it works like the Esc
  // key.
  click(0, 35, 24);  // the Esc label
  view_events(0);
  EXPECT_EQ(tones(), 1u);
  EXPECT_EQ(event_list.event_count, 2);
  EXPECT_EQ(find("Second"), nullptr);
  EXPECT_TRUE(backend.script_done());
  // The pointer comes back where it was left.
  EXPECT_EQ(view_pointer.column, 35);
  EXPECT_EQ(view_pointer.row, 24);

  // The pointer is over item 6, but the right button leaves without regard to its place. If item 6
  // had been chosen, its prompt would have been left waiting for input after the script ended.
  click(1, 60, 22);  // the right button leaves
  view_events(0);
  EXPECT_TRUE(backend.script_done());
  EXPECT_EQ(event_list.event_count, 2);
}

// The code that stands for a click on item 2 can also be typed as a control key. The view has to
// tell them apart, or Ctrl-B would delete the event; it beeps instead.
TEST_F(View, TypedControlCodesAreNoItems) {
  event_list.insert(event("First", today_day + 1, 0));
  key(2);  // Ctrl-B, the code a click on item 2 gives
  key(kEsc);
  view_events(0);
  EXPECT_EQ(event_list.event_count, 1);
  EXPECT_EQ(tones(), 1u);
}

// Without colour the highlight is attribute 70, not 30, so highlighted() would find nothing here
// and the whole screens are compared. The first event is overdue, yet its distance does not blink.
TEST_F(View, MonochromeKeepsTheAttributeAndBlanksDisabledItems) {
  color_display = 0;
  event_list.insert(event("Plain", today_day - 1, 2));
  event_list.insert(event(kChristmas, today_day + 9, 10));
  // Moves the bar to item 2 so that the first snapshot shows it away from its starting place. The
  // space then goes on as item 1 would, whatever is highlighted, and nothing is deleted.
  key(kDown);
  key(' ');
  key(kEsc);
  view_events(0);
  // Item 2 highlighted black on light grey, the rest light grey on black,
  // a caret under the R of item 4 in place of its colour.
  EXPECT_SCREEN(backend.snapshot_seen(1), R"(
|                                                                                | 07*80
| ╔════════════════════════════════════════════════════════════════════════════╗ | 07*80
| ║                                                                            ║ | 07*80
| ║   VELMOR / View Event    1 of 2                                 12/16/26   ║ | 07*80
| ║                                                                            ║ | 07*80
| ╟────────────────────────────────────────────────────────────────────────────╢ | 07*80
| ║                                                                            ║ | 07*80
| ║   Tuesday, December 15th, 2026            1 Day OVERDUE!                   ║ | 07*80
| ║                                                                            ║ | 07*80
| ║   Notify 2 Days in Advance on Sunday, December 13th, 2026                  ║ | 07*80
| ║                                                                            ║ | 07*80
| ║                                                                            ║ | 07*80
| ║                                                                            ║ | 07*80
| ║   Plain                                                                    ║ | 07*80
| ║                                                                            ║ | 07*80
| ╟────────────────────────────────────────────────────────────────────────────╢ | 07*80
| ║                                                                            ║ | 07*80
| ║   1.  Continue / Next (SPACE BAR).      4.  Change Remind Date.            ║ | 07*80
| ║       ^          ^                                 ^                       ║ | 07*80
| ║   2.  Delete.                           5.  Change Event Description.      ║ | 07*4 70*34 07*42
| ║       ^                                            ^                       ║ | 07*80
| ║   3.  Change Advance Notice.            6.  Change Reference Year.         ║ | 07*80
| ║              ^                                               ^             ║ | 07*80
| ╚═══════════════════════════♦ Press ESC to quit  ════════════════════════════╝ | 07*30 70*20 07*30
|                                                                                | 07*80
cursor 39,20 shown lines 6-7
)");
  // A holiday: no coloured markers, and the disabled items blank.
  EXPECT_SCREEN(backend.snapshot_seen(2), R"(
|                                                                                | 07*80
| ╔════════════════════════════════════════════════════════════════════════════╗ | 07*80
| ║                                                                            ║ | 07*80
| ║   VELMOR / View Event    2 of 2                                 12/16/26   ║ | 07*80
| ║                                                                            ║ | 07*80
| ╟────────────────────────────────────────────────────────────────────────────╢ | 07*80
| ║                                                                            ║ | 07*80
| ║   Friday, December 25th, 2026             9 Days Away.                     ║ | 07*80
| ║                                                                            ║ | 07*80
| ║   Notify 10 Days in Advance on Tuesday, December 15th, 2026                ║ | 07*80
| ║                                                                            ║ | 07*80
| ║                                                                            ║ | 07*80
| ║                                                                            ║ | 07*80
| ║   ◄◄◄ Christmas Day ►►►                                                    ║ | 07*80
| ║                                                                            ║ | 07*80
| ╟────────────────────────────────────────────────────────────────────────────╢ | 07*80
| ║                                                                            ║ | 07*80
| ║   1.  Continue / Next (SPACE BAR).                                         ║ | 07*4 70*34 07*42
| ║       ^          ^                                                         ║ | 07*80
| ║   2.  Delete.                                                              ║ | 07*80
| ║       ^                                                                    ║ | 07*80
| ║   3.  Change Advance Notice.                                               ║ | 07*80
| ║              ^                                                             ║ | 07*80
| ╚═══════════════════════════♦ Press ESC to quit  ════════════════════════════╝ | 07*30 70*20 07*30
|                                                                                | 07*80
cursor 58,8 shown lines 6-7
)");
}

// View with a list too long for 16-bit signed numbers. Its tests script their input and read the
// screen through plain, so key(), counter() and the other frame helpers of View play no part in
// them.
struct LongList : View {
  // Above 32767, the largest signed 16-bit value, so that both the position and the total must be
  // held in something wider.
  static constexpr int kEvents = 40000;
  LongListConsole plain;
  void SetUp() override {
    View::SetUp();
    // Installed after View::SetUp(), so that it is the console in place when the test calls
    // view_events().
    plain.install();
    fill_long_list(kEvents, today_day + 1, 0);
    // A fatal failure in SetUp() makes the test framework skip the test body, so the long walks do
    // not run on a list of the wrong length.
    ASSERT_EQ(event_list.event_count, kEvents);
  }
};

// Goes on 32768 times, one step past the largest signed 16-bit number, and checks that the counter
// neither turns negative nor starts over and that the event shown is the one with that number.
TEST_F(LongList, TheCounterAndTheWalkReachPastSixteenBits) {
  for (int i = 0; i < 32768; ++i) plain.step(kSpace);
  plain.step(kEsc);
  view_events(0);
  EXPECT_TRUE(plain.backend.script_done());
  // The number has five digits and so begins at column 28 itself, without the space that stands
  // before a single digit. Together with the total it takes 14 cells, and the 15th must be blank.
  EXPECT_EQ(plain.text(28, 4, 15), "32769 of 40000 ");
  // Event 32769 lies 32768 steps behind the first, and event_after(0) is the first, so the
  // argument is the number of spaces typed.
  EXPECT_EQ(plain.text(6, 14, 11), event_after(32768)->record.description);
}

// The search counts the matches before it shows the first event, so the total of 40000 comes from
// a full pass over the list and not from the walk.
TEST_F(LongList, ASearchCountsEveryMatch) {
  // The loop runs over a std::string and not over the literal, whose array would add its
  // terminating zero as a sixth key.
  for (char c : std::string("event")) plain.step(c);
  plain.step(kEnter);
  plain.step(kEsc);
  view_events(1);
  EXPECT_TRUE(plain.backend.script_done());
  EXPECT_EQ(plain.text(28, 4, 15), " 1 of 40000    ");
  EXPECT_EQ(plain.text(6, 14, 11), event_after(0)->record.description);
}

}  // namespace
