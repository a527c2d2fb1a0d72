// The add screen: its form, the four prompts one event after another, the
// notify line, the save question's answers, dates it takes and refuses,
// a duplicate not added, and nothing left of an event abandoned midway.
#include "screens/add_event.h"

#include <algorithm>
#include <string>
#include <vector>

#include "screen/keys.h"
#include "tests/support/remind_fixture.h"

using namespace store;
using namespace screen;
using namespace screens;

namespace {

using namespace std::chrono;

// Tests here work in two steps: keystrokes are queued in the backend's script first, then run()
// plays them through the add screen until it returns. The backend keeps a frame in seen for the
// moment before a key is read, so seen[n] shows the screen after n keys, and a test picks its
// moment by counting keys. The clock stands at Wednesday, 16 December 2026, the 12/16/26 of the
// form's header, and the relative or yearless dates below are worked out from that.
struct Add : RemindFixtureT<3> {
  void SetUp() override {
    RemindFixtureT<3>::SetUp();
    // Set after the base SetUp, so that these are the values a test body starts with.
    screen_open = 1;
    menu_started = 1;
  }
  // Keys for the four prompts; an empty text is a bare Enter.
  void type_event(const std::string& date, const std::string& days, const std::string& year,
                  const std::string& description) {
    // A field costs its length plus one for Enter, the same sum keys_of makes. The keys end at the
    // save question, so the caller still has to queue the answer.
    for (const std::string& field : {date, days, year, description}) {
      keys(field);
      key(kEnter);
    }
  }
  // Call this last, when the script is complete, because the screen reads its keys from it. A key
  // left over means that the screen returned earlier than expected; without the check, such a test
  // could still pass on the list contents alone.
  void run() {
    add_event_screen();
    EXPECT_TRUE(backend.script_done());
  }
  // Keystrokes read before the save question of the first event.
  static std::size_t keys_of(const std::vector<std::string>& fields) {
    // The result is also the index in seen of the save question's frame, which is taken after
    // these keys and before the answer. For 12/25, 3, 1950 and Mom's Birthday it is 6 + 2 + 5 + 15
    // = 28; for 12/25, 3, an empty year and Party it is 6 + 2 + 1 + 6 = 15. An empty field still
    // counts one, for its Enter.
    std::size_t n = 0;
    for (const std::string& f : fields) n += f.size() + 1;
    return n;
  }
};

// Esc is the sole key, so frame 0 is the untouched form. A row of an expected screen is its 80
// columns of text, then runs of attribute*count, in hex with the background in the high digit; the
// runs add up to 80. In the date row 1 + 2 + 2 + 13 = 18 columns come before the black on cyan bar
// 30*17, so the field starts at column 19, where the last line puts the cursor, in row 8.
TEST_F(Add, FormHeaderLabelsAndFieldBars) {
  key(kEsc);
  run();
  // Waiting in the date prompt: the labels below it dim, the fields'
  // bars black, the prompts' editing keys in place of the Esc hint of row
  // 22, and the right frame line left by clearing rows.
  EXPECT_SCREEN(backend.snapshot_seen(0), R"(
|                                                                                | 07*80
| ╔════════════════════════════════════════════════════════════════════════════╗ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║   VELMOR / Add Event            Total Events: 0                 12/16/26   ║ | 07*1 13*4 1E*18 13*12 1E*13 13*1 1E*4 13*14 1E*8 13*4 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ╟────────────────────────────────────────────────────────────────────────────╢ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║   Enter Date:                                                              ║ | 07*1 13*2 1E*2 1B*13 30*17 1E*42 13*2 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║   Enter Days:          (0 - 45, Default = 10)                              ║ | 07*1 13*2 1E*2 10*13 00*2 10*28 1E*29 13*2 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║   Enter Year:             (1800 - 2026)                                    ║ | 07*1 13*2 1E*2 10*13 00*4 10*20 1E*35 13*2 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║   Enter Event Description                                                  ║ | 07*1 13*2 1E*2 10*23 1E*49 13*2 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*2 1E*2 00*70 1E*2 13*2 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ╟────────────────────────────────────────────────────────────────────────────╢ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║           Enter date as m/d/yy or m/d (current year is assumed).           ║ | 07*1 13*1 1B*75 13*2 07*1
| ║                                                                            ║ | 07*1 13*2 1E*74 13*2 07*1
| ║       F1 - Clear    F2 - Restore Previous   F3 - Clear to end of line      ║ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ╚═══════════════════════════  Press ESC to quit  ════════════════════════════╝ | 07*1 13*28 30*21 13*29 07*1
|                                                                                | 07*80
cursor 19,8 shown lines 6-7
)");
  // Leaving from the first prompt must neither add an event nor mark the list as changed.
  EXPECT_EQ(event_list.event_count, 0);
  EXPECT_EQ(event_list.data_changed, 0);
}

// Without colour the form is drawn in 07, light grey on black, and the field being edited in its
// reverse, 70. The waiting fields get 77, the same grey for letters and background, so they show
// as solid bars; on the colour form they are 00, solid black.
TEST_F(Add, MonochromeBarsAreLightGrey) {
  // The settings have to be made before run(), since the form is drawn inside it.
  color_display = 0;
  explode_delay = 1;
  key(kEsc);
  run();
  EXPECT_SCREEN(backend.snapshot_seen(0), R"(
|                                                                                | 07*80
| ╔════════════════════════════════════════════════════════════════════════════╗ | 07*80
| ║                                                                            ║ | 07*80
| ║   VELMOR / Add Event            Total Events: 0                 12/16/26   ║ | 07*80
| ║                                                                            ║ | 07*80
| ╟────────────────────────────────────────────────────────────────────────────╢ | 07*80
| ║                                                                            ║ | 07*80
| ║   Enter Date:                                                              ║ | 07*18 70*17 07*45
| ║                                                                            ║ | 07*80
| ║   Enter Days:          (0 - 45, Default = 10)                              ║ | 07*18 77*2 07*60
| ║                                                                            ║ | 07*80
| ║   Enter Year:             (1800 - 2026)                                    ║ | 07*18 77*4 07*58
| ║                                                                            ║ | 07*80
| ║   Enter Event Description                                                  ║ | 07*80
| ║                                                                            ║ | 07*80
| ║                                                                            ║ | 07*5 77*70 07*5
| ║                                                                            ║ | 07*80
| ╟────────────────────────────────────────────────────────────────────────────╢ | 07*80
| ║                                                                            ║ | 07*80
| ║           Enter date as m/d/yy or m/d (current year is assumed).           ║ | 07*80
| ║                                                                            ║ | 07*80
| ║       F1 - Clear    F2 - Restore Previous   F3 - Clear to end of line      ║ | 07*80
| ║                                                                            ║ | 07*80
| ╚═══════════════════════════  Press ESC to quit  ════════════════════════════╝ | 07*29 70*21 07*30
|                                                                                | 07*80
cursor 19,8 shown lines 6-7
)");
}

// One run() takes two events and leaves from the third form, which shows that the screen loops
// back to an empty form after a save. The first event fills all four prompts; the second passes
// over days and year with bare Enters to get their defaults.
TEST_F(Add, EventsOneAfterAnotherRefreshTheTotal) {
  type_event("12/25", "3", "1950", "Mom's Birthday");
  key('y');
  type_event("Fri", "", "", "Dentist");
  // A bare Enter at the save question counts as yes, so Dentist is saved as well. The Esc after it
  // answers the date prompt of the third form.
  key(kEnter);
  key(kEsc);
  run();
  ASSERT_EQ(event_list.event_count, 2);
  // This is a flag and not a counter: two additions still leave it at 1.
  EXPECT_EQ(event_list.data_changed, 1);
  const EventNode* dentist = find("Dentist");
  const EventNode* mom = find("Mom's Birthday");
  // Both pointers are followed below, so a missing event has to stop the test here.
  ASSERT_TRUE(dentist && mom);
  // Fri, typed on Wednesday the 16th, means the coming Friday, the 18th.
  EXPECT_EQ(dentist->record.remind_date, day_of(2026y / December / 18));
  EXPECT_EQ(dentist->record.advance_days, 10);
  // An empty year is stored as -1, which lies outside the prompt's range of 1800 to 2026 and so
  // cannot be mistaken for a year.
  EXPECT_EQ(dentist->record.reference_year, -1);
  // The 18th less the default 10 days is the 8th, before today's 16th. A notify date already past
  // is stored as it comes out and does not stop the save.
  EXPECT_EQ(dentist->record.notify_date, day_of(2026y / December / 8));
  EXPECT_EQ(mom->record.remind_date, day_of(2026y / December / 25));
  EXPECT_EQ(mom->record.advance_days, 3);
  EXPECT_EQ(mom->record.reference_year, 1950);
  // The 25th less the 3 days typed gives the 22nd.
  EXPECT_EQ(mom->record.notify_date, day_of(2026y / December / 22));
  EXPECT_EQ(mom->record.handled, 0);
  EXPECT_EQ(mom->record.reserved, 0);

  // The second form starts cleared, with the new total.
  const std::size_t second = keys_of({"12/25", "3", "1950", "Mom's Birthday"}) + 1;
  // This is frame 29: 28 keys lead to the save question and y is one more. Nothing of the first
  // event may show in the fields, the later labels are dim again and the cursor is back at the
  // start of the date field.
  EXPECT_SCREEN(backend.snapshot_seen(second), R"(
|                                                                                | 07*80
| ╔════════════════════════════════════════════════════════════════════════════╗ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║   VELMOR / Add Event            Total Events: 1                 12/16/26   ║ | 07*1 13*4 1E*18 13*12 1E*13 13*1 1E*4 13*14 1E*8 13*4 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ╟────────────────────────────────────────────────────────────────────────────╢ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║   Enter Date:                                                              ║ | 07*1 13*2 1E*2 1B*13 30*17 1E*42 13*2 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║   Enter Days:          (0 - 45, Default = 10)                              ║ | 07*1 13*2 1E*2 10*13 00*2 10*28 1E*29 13*2 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║   Enter Year:             (1800 - 2026)                                    ║ | 07*1 13*2 1E*2 10*13 00*4 10*20 1E*35 13*2 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║   Enter Event Description                                                  ║ | 07*1 13*2 1E*2 10*23 1E*49 13*2 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*2 1E*2 00*70 1E*2 13*2 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ╟────────────────────────────────────────────────────────────────────────────╢ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║           Enter date as m/d/yy or m/d (current year is assumed).           ║ | 07*1 13*1 1B*75 13*2 07*1
| ║                                                                            ║ | 07*1 13*2 1E*74 13*2 07*1
| ║       F1 - Clear    F2 - Restore Previous   F3 - Clear to end of line      ║ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ╚═══════════════════════════  Press ESC to quit  ════════════════════════════╝ | 07*1 13*28 30*21 13*29 07*1
|                                                                                | 07*80
cursor 19,8 shown lines 6-7
)");
  // The last frame is the third form, before Esc is read. The count stands at column 50, behind
  // the 14 columns of its label that start at 36, and the blanks cover the rest of its four yellow
  // columns.
  EXPECT_EQ(frame_text(backend.seen.back(), 50, 4, 4), "2   ");
}

// The singular belongs to 1; 0 takes the plural, as does 10, the default an empty entry gives. The
// dates are counted back from Friday the 25th: one day gives Thursday the 24th, none the 25th
// itself, ten Tuesday the 15th.
TEST_F(Add, NotifyLineSaysDayOrDays) {
  struct Case {
    const char* days;
    const char* line;
  } cases[] = {
      {"1", "Notify on :  Thursday, December 24th, 2026   (1 Day Advance Notice)"},
      {"0", "Notify on :  Friday, December 25th, 2026   (0 Days Advance Notice)"},
      {"", "Notify on :  Tuesday, December 15th, 2026   (10 Days Advance Notice)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.days);
    // The cases share one backend, so the frames of the previous case are dropped before the next
    // one is scripted.
    backend.seen.clear();
    keys("12/25");
    key(kEnter);
    keys(c.days);
    key(kEnter);
    key(kEsc);  // in the year prompt
    run();
    const std::string line = c.line;
    const Frame& f = backend.seen.back();
    // Two columns more than the line are compared and must be blank, so text running on past the
    // expected end fails as well.
    EXPECT_EQ(frame_text(f, 6, 10, static_cast<int>(line.size()) + 2), line + "  ");
    // The label and its gap take 13 columns from column 6 on, so 19 is the first column of the
    // date.
    EXPECT_EQ(frame_attr(f, 6, 10), 0x1B);   // light cyan
    EXPECT_EQ(frame_attr(f, 19, 10), 0x1E);  // yellow
    // The date and the days were already accepted with Enter, yet Esc in the year prompt still
    // adds nothing.
    EXPECT_EQ(event_list.event_count, 0);
    // True for the first array element alone, as c is a reference into cases. The screen below
    // spells out that case's notify line and cannot serve for the other two.
    if (&c == cases) {
      // The date written out, the notify line, the cursor in the year prompt.
      EXPECT_SCREEN(backend.snapshot_seen(backend.seen.size() - 1), R"(
|                                                                                | 07*80
| ╔════════════════════════════════════════════════════════════════════════════╗ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║   VELMOR / Add Event            Total Events: 0                 12/16/26   ║ | 07*1 13*4 1E*18 13*12 1E*13 13*1 1E*4 13*14 1E*8 13*4 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ╟────────────────────────────────────────────────────────────────────────────╢ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║   Enter Date:  Friday, December 25th, 2026                                 ║ | 07*1 13*2 1E*2 1B*13 1E*59 13*2 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║   Notify on :  Thursday, December 24th, 2026   (1 Day Advance Notice)      ║ | 07*1 13*2 1E*2 1B*13 1E*59 13*2 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║   Enter Year:             (1800 - 2026)                                    ║ | 07*1 13*2 1E*2 1B*13 30*4 1B*20 1E*35 13*2 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║   Enter Event Description                                                  ║ | 07*1 13*2 1E*2 10*23 1E*49 13*2 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*2 1E*2 00*70 1E*2 13*2 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ╟────────────────────────────────────────────────────────────────────────────╢ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║      Enter a reference year for this event, or press <return> to skip.     ║ | 07*1 13*1 1B*75 13*2 07*1
| ║                                                                            ║ | 07*1 13*2 1E*74 13*2 07*1
| ║       F1 - Clear    F2 - Restore Previous   F3 - Clear to end of line      ║ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ╚═══════════════════════════  Press ESC to quit  ════════════════════════════╝ | 07*1 13*28 30*21 13*29 07*1
|                                                                                | 07*80
cursor 19,12 shown lines 6-7
)");
    }
  }
}

// Saving is what happens unless the answer is a clear no or a wish to leave: x, which has no
// meaning of its own here, saves just as y and Enter do. The letters work in both cases, and of
// the mouse buttons 1 refuses while 0 and 2 save.
TEST_F(Add, SaveQuestionAnswers) {
  // After saved and dropped the screen goes on to a fresh form, so one more Esc is needed to get
  // out; left returns from the screen straight away. Of the three, saved alone adds an event.
  enum Outcome { saved, dropped, left };
  struct Case {
    // The two ranges must stay apart: a value of 1000 or more is sent as a click, so 1001 is
    // button 1, and anything below goes out as a key.
    int key;      // a KeyCode, or 1000 + button for a click
    Outcome outcome;
  } cases[] = {{'Y', saved},    {'y', saved},     {kEnter, saved},   {'x', saved},
               {1000, saved},   {1002, saved},    {'N', dropped},    {'n', dropped},
               {1001, dropped}, {'Q', left},      {'q', left},       {kEsc, left}};
  // The question light cyan, its Y yellow.
  const std::string asked = R"(
|                                                                                | 07*80
| ╔════════════════════════════════════════════════════════════════════════════╗ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║   VELMOR / Add Event            Total Events: 0                 12/16/26   ║ | 07*1 13*4 1E*18 13*12 1E*13 13*1 1E*4 13*14 1E*8 13*4 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ╟────────────────────────────────────────────────────────────────────────────╢ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║   Enter Date:  Friday, December 25th, 2026                                 ║ | 07*1 13*2 1E*2 1B*13 1E*59 13*2 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║   Notify on :  Tuesday, December 22nd, 2026   (3 Days Advance Notice)      ║ | 07*1 13*2 1E*2 1B*13 1E*59 13*2 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*2 1E*2 13*74 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║   Enter Event Description                                                  ║ | 07*1 13*2 1E*2 1B*23 1E*20 10*29 13*2 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║   Party                                                                    ║ | 07*1 13*2 1E*74 13*2 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ╟────────────────────────────────────────────────────────────────────────────╢ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║                          Save This Record  [Y,n]                           ║ | 07*1 13*1 1B*45 1E*1 1B*29 13*2 07*1
| ║                                                                            ║ | 07*1 13*2 1E*74 13*2 07*1
| ║       F1 - Clear    F2 - Restore Previous   F3 - Clear to end of line      ║ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ╚═══════════════════════════  Press ESC to quit  ════════════════════════════╝ | 07*1 13*28 30*21 13*29 07*1
|                                                                                | 07*80
cursor 53,20 hidden lines 0-0
)";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // Otherwise the Party saved by an earlier case would still be in the list, and saving the same
    // event again would be passed over as a duplicate.
    event_list.clear();
    // This comes after the clear, so that whatever the clear does to the flag is not taken for the
    // screen's work.
    event_list.data_changed = 0;
    backend.seen.clear();
    type_event("12/25", "3", "", "Party");
    // The spot is the same for all buttons, which leaves the button as the one thing that decides
    // the answer.
    if (c.key >= 1000) click(c.key - 1000, 40, 12);
    else key(c.key);
    // After a leaving answer this Esc would stay unread, and run() would fail on the leftover key.
    if (c.outcome != left) key(kEsc);  // the next form's date prompt
    run();
    EXPECT_EQ(event_list.event_count, c.outcome == saved ? 1 : 0);
    // The flag goes with the count: a refused or abandoned record does not mark the list as
    // changed.
    EXPECT_EQ(event_list.data_changed, c.outcome == saved ? 1 : 0);
    // The whole screen is compared for the keyboard answers. Frame 15 is taken before the answer
    // is read, so it does not depend on the case and one expected text serves them all.
    if (c.key < 1000) {
      EXPECT_SCREEN(backend.snapshot_seen(keys_of({"12/25", "3", "", "Party"})), asked);
    }
  }
}

// A paste fills the field being edited as typed letters; at the save
// question it does nothing, whatever its letters say.
TEST_F(Add, APasteFillsAFieldAndIsNothingAtTheQuestion) {
  backend.push_idle(3000);
  backend.push_paste("12/25");
  // The paste brings no Enter of its own, so the date still has to be closed by a key.
  key(kEnter);
  // The other three prompts are typed here one by one, because type_event would type the date as
  // well.
  for (const char* field : {"3", "", "Party"}) {
    keys(field);
    key(kEnter);
  }
  backend.push_idle(3000);
  // Read as keys, n would drop the record and q would leave the screen, so Party would be missing
  // from the list if the letters got through.
  backend.push_paste("nq");  // at the save question
  // This is the real answer, so the question must still be open after the paste.
  key('y');
  key(kEsc);
  run();
  ASSERT_EQ(event_list.event_count, 1);
  const EventNode* party = find("Party");
  ASSERT_TRUE(party);
  // The pasted 12/25 is resolved to the current year, just as the typed one is.
  EXPECT_EQ(party->record.remind_date, day_of(2026y / December / 25));
  // The paste at the question is passed over without a beep, unlike a refused date, which gives
  // one tone.
  EXPECT_TRUE(backend.tones().empty());
}

// The typed event equals the stored one in description, date and days of notice. Answering yes
// then neither adds it nor reports anything, and the screen goes on to the next form as after a
// real save, hence the Esc.
TEST_F(Add, DuplicateIsSilentlyNotAdded) {
  event_list.insert(event("Party", day_of(2026y / December / 25), 3));
  // Cleared after the insert, so that a 1 at the end could come from nothing but the screen.
  event_list.data_changed = 0;
  type_event("12/25", "3", "", "Party");
  key('y');
  key(kEsc);
  run();
  EXPECT_EQ(event_list.event_count, 1);
  EXPECT_EQ(event_list.data_changed, 0);
  EXPECT_TRUE(backend.tones().empty());
  // The next form counts as before.
  EXPECT_EQ(frame_text(backend.seen.back(), 36, 4, 18), "Total Events: 1   ");
}

// A round completes as many prompts as at says and leaves from the next one. With at = 2 the keys
// are 12/25, Enter, 3, Enter, then 12 and Esc in the year prompt, so finished fields and a
// half-typed one are thrown away together. The save question is not reached in any round.
TEST_F(Add, EscInAnyPromptLeavesNothingOfTheEvent) {
  const std::vector<std::string> fields = {"12/25", "3", "1990", "Party"};
  for (std::size_t at = 0; at < fields.size(); ++at) {
    SCOPED_TRACE(at);
    for (std::size_t i = 0; i < at; ++i) {
      keys(fields[i]);
      key(kEnter);
    }
    // The field holds text when Esc comes, and one Esc has to be enough all the same, since the
    // script has no second one.
    keys("12");
    key(kEsc);
    // The rounds share one list without a reset, so something left by an early round would show in
    // the later ones too.
    run();
    EXPECT_EQ(event_list.event_count, 0);
    EXPECT_EQ(event_list.data_changed, 0);
  }
}

// Dates are resolved against Wednesday, 16 December 2026: T is that day, N the day after, Fri the
// 18th, and 12/25 or Dec 25 falls in the same year. A year written out is kept, so 25 Dec 2027
// lies a year further on.
TEST_F(Add, DateFormsTakenAndRefused) {
  struct Taken {
    const char* text;
    year_month_day date;
  } taken[] = {{"12/25", 2026y / December / 25}, {"Dec 25", 2026y / December / 25},
               {"25 Dec 2027", 2027y / December / 25}, {"T", 2026y / December / 16},
               {"N", 2026y / December / 17}, {"Fri", 2026y / December / 18}};
  for (const Taken& t : taken) {
    SCOPED_TRACE(t.text);
    // The list holds one event at a time, so the one read back below is this case's.
    event_list.clear();
    // No days of notice and no reference year, which leaves the date as the part that matters.
    type_event(t.text, "0", "", "Event");
    key('y');
    key(kEsc);
    run();
    ASSERT_EQ(event_list.event_count, 1);
    // list_head is a node ahead of the first event, so the event is found at next. The count
    // asserted above makes sure that there is one to follow.
    EXPECT_EQ(event_list.list_head->next->record.remind_date, day_of(t.date));
  }
  // 12/01/26 is well formed but 15 days before today, and 30 February exists in no year. Both are
  // refused in the same way as +3.
  for (const char* refused : {"+3", "12/01/26", "2/30"}) {
    SCOPED_TRACE(refused);
    event_list.clear();
    backend.seen.clear();
    // Tones and pauses pile up over the whole test, so a case notes the counts beforehand and
    // looks for a rise of one.
    const std::size_t tones = backend.tones().size();
    // Counts the pauses of exactly 30. The lambda goes through the list anew on each call, so it
    // gives the number before the run and again after it.
    auto long_beeps = [this] { return std::count(backend.pauses().begin(), backend.pauses().end(), 30); };
    const auto beeps = long_beeps();
    keys(refused);
    key(kEnter);
    key(kEsc);  // asked again
    run();
    EXPECT_EQ(event_list.event_count, 0);
    // The last frame is the one in front of Esc: the message is still up while the prompt waits
    // for a better date.
    EXPECT_EQ(frame_text(backend.seen.back(), 50, 8, 12), "Invalid Date");
    // The typed text stays in the field after a refusal, so this expected screen fits +3 alone:
    // the cursor's column 21 is the field's start, 19, plus two characters. The labels below are
    // still dim, as the form has not moved on.
    if (std::string(refused) == "+3") {
      EXPECT_SCREEN(backend.snapshot_seen(backend.seen.size() - 1), R"(
|                                                                                | 07*80
| ╔════════════════════════════════════════════════════════════════════════════╗ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║   VELMOR / Add Event            Total Events: 0                 12/16/26   ║ | 07*1 13*4 1E*18 13*12 1E*13 13*1 1E*4 13*14 1E*8 13*4 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ╟────────────────────────────────────────────────────────────────────────────╢ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║   Enter Date:  +3                             Invalid Date                 ║ | 07*1 13*2 1E*2 1B*13 30*17 1E*14 9F*12 10*16 13*2 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║   Enter Days:          (0 - 45, Default = 10)                              ║ | 07*1 13*2 1E*2 10*13 00*2 10*28 1E*29 13*2 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║   Enter Year:             (1800 - 2026)                                    ║ | 07*1 13*2 1E*2 10*13 00*4 10*20 1E*35 13*2 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║   Enter Event Description                                                  ║ | 07*1 13*2 1E*2 10*23 1E*49 13*2 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*2 1E*2 00*70 1E*2 13*2 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ╟────────────────────────────────────────────────────────────────────────────╢ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ║           Enter date as m/d/yy or m/d (current year is assumed).           ║ | 07*1 13*1 1B*75 13*2 07*1
| ║                                                                            ║ | 07*1 13*2 1E*74 13*2 07*1
| ║       F1 - Clear    F2 - Restore Previous   F3 - Clear to end of line      ║ | 07*1 13*78 07*1
| ║                                                                            ║ | 07*1 13*78 07*1
| ╚═══════════════════════════  Press ESC to quit  ════════════════════════════╝ | 07*1 13*28 30*21 13*29 07*1
|                                                                                | 07*80
cursor 21,8 shown lines 6-7
)");
    }
    // A refusal makes one tone and one pause of 30, and the Esc that follows adds neither.
    EXPECT_EQ(backend.tones().size(), tones + 1);
    EXPECT_EQ(long_beeps(), beeps + 1);
  }
}

}  // namespace
