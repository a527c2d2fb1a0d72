/*
 * Prints lists of known events and compares every byte the memory printer collected with tables
 * written out by hand. The events go through add() into the shared event_list, print_event_list()
 * sends them to the installed printer, and the printer's on_print and on_status hooks change its
 * state or take a picture while the call is still running. Keys for the error box must be queued
 * before the call, and backend.seen afterwards holds the screen as it stood at each key read. The
 * event list, the collected bytes and the seen frames add up within a test, so a test that prints
 * more than once clears them in between.
 */
#include "print_fixture.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/terminal/terminal_session.h"

using namespace store;
using namespace screen;
using namespace screens;

namespace {

// Page one: overdue, due today, due ahead, not due; with and without a
// reference year; 0, 1 and more days of notice; a holiday; and a mark
// character in a description that is no holiday's.
constexpr PrintedEvent kPageOne[13] = {
    {"Anna's birthday", 2026, 12, 10, 1, 1990},
    {"Dentist", 2026, 12, 16, 0, -1},
    {"Order the goose", 2026, 12, 20, 7, -1},
    {"New Year's Eve party", 2026, 12, 31, 2, 2020},
    {"Car service", 2027, 1, 5, 3, -1},
    {"Wedding anniversary", 2027, 1, 22, 14, 1999},
    {"Pay the rent", 2027, 2, 1, 5, -1},
    {"Arrow \x10 stays", 2027, 2, 11, 1, -1},
    {"Grandpa's birthday", 2027, 2, 23, 30, 1931},
    {"Tax return", 2027, 3, 1, 45, -1},
    {"Book the flights", 2027, 3, 12, 21, -1},
    {"Spring cleaning", 2027, 3, 21, 0, -1},
    {"\x11\x11\x11 Easter Sunday \x10\x10\x10", 2027, 3, 28, 10, -1},
};
// Page two follows a pattern: dates 17 days apart, the event number modulo 4 as days of notice,
// and a reference year of 2000 plus the number for even events. Event 14 thus has 2 days and 2014,
// event 15 has 3 days and none. The first date lies after page one's last, March 28th, so adding
// the events in table order is also adding them in date order.
constexpr PrintedEvent kPageTwo[13] = {
    {"Event 14", 2027, 4, 1, 2, 2014},
    {"Event 15", 2027, 4, 18, 3, -1},
    {"Event 16", 2027, 5, 5, 0, 2016},
    {"Event 17", 2027, 5, 22, 1, -1},
    {"Event 18", 2027, 6, 8, 2, 2018},
    {"Event 19", 2027, 6, 25, 3, -1},
    {"Event 20", 2027, 7, 12, 0, 2020},
    {"Event 21", 2027, 7, 29, 1, -1},
    {"Event 22", 2027, 8, 15, 2, 2022},
    {"Event 23", 2027, 9, 1, 3, -1},
    {"Event 24", 2027, 9, 18, 0, 2024},
    {"Event 25", 2027, 10, 5, 1, -1},
    {"Event 26", 2027, 10, 22, 2, 2026},
};

// Each event's three lines and the empty fourth, as the printer gets them.
const char* const kPageOneText[13] = {
    "    ** Thursday, December 10th, 2026           Reference Year: 1990\n\r"
        "       Notify 1 Day in Advance on Wednesday, December 9th, 2026\n\r"
        "       Anna's birthday\n\n\r",
    "    *  Wednesday, December 16th, 2026          \n\r"
        "       Notify 0 Days in Advance on Wednesday, December 16th, 2026\n\r"
        "       Dentist\n\n\r",
    "    *  Sunday, December 20th, 2026             \n\r"
        "       Notify 7 Days in Advance on Sunday, December 13th, 2026\n\r"
        "       Order the goose\n\n\r",
    "       Thursday, December 31st, 2026           Reference Year: 2020\n\r"
        "       Notify 2 Days in Advance on Tuesday, December 29th, 2026\n\r"
        "       New Year's Eve party\n\n\r",
    "       Tuesday, January 5th, 2027              \n\r"
        "       Notify 3 Days in Advance on Saturday, January 2nd, 2027\n\r"
        "       Car service\n\n\r",
    "       Friday, January 22nd, 2027              Reference Year: 1999\n\r"
        "       Notify 14 Days in Advance on Friday, January 8th, 2027\n\r"
        "       Wedding anniversary\n\n\r",
    "       Monday, February 1st, 2027              \n\r"
        "       Notify 5 Days in Advance on Wednesday, January 27th, 2027\n\r"
        "       Pay the rent\n\n\r",
    "       Thursday, February 11th, 2027           \n\r"
        "       Notify 1 Day in Advance on Wednesday, February 10th, 2027\n\r"
        "       Arrow \x10 stays\n\n\r",
    "       Tuesday, February 23rd, 2027            Reference Year: 1931\n\r"
        "       Notify 30 Days in Advance on Sunday, January 24th, 2027\n\r"
        "       Grandpa's birthday\n\n\r",
    "       Monday, March 1st, 2027                 \n\r"
        "       Notify 45 Days in Advance on Friday, January 15th, 2027\n\r"
        "       Tax return\n\n\r",
    "       Friday, March 12th, 2027                \n\r"
        "       Notify 21 Days in Advance on Friday, February 19th, 2027\n\r"
        "       Book the flights\n\n\r",
    "       Sunday, March 21st, 2027                \n\r"
        "       Notify 0 Days in Advance on Sunday, March 21st, 2027\n\r"
        "       Spring cleaning\n\n\r",
    "       Sunday, March 28th, 2027                \n\r"
        "       Notify 10 Days in Advance on Thursday, March 18th, 2027\n\r"
        "       *** Easter Sunday ***\n\n\r",
};
// The date is padded to 40 columns even when no reference year follows, so those lines end in
// blanks that count in the comparison. "Thursday, April 1st, 2027" has 25 characters and gets 15
// blanks. Some notice dates fall in the month before: September 1st less 3 days is August 29th. No
// event here is due by the fixture's today, so the column for the marks stays empty.
const char* const kPageTwoText[13] = {
    "       Thursday, April 1st, 2027               Reference Year: 2014\n\r"
        "       Notify 2 Days in Advance on Tuesday, March 30th, 2027\n\r"
        "       Event 14\n\n\r",
    "       Sunday, April 18th, 2027                \n\r"
        "       Notify 3 Days in Advance on Thursday, April 15th, 2027\n\r"
        "       Event 15\n\n\r",
    "       Wednesday, May 5th, 2027                Reference Year: 2016\n\r"
        "       Notify 0 Days in Advance on Wednesday, May 5th, 2027\n\r"
        "       Event 16\n\n\r",
    "       Saturday, May 22nd, 2027                \n\r"
        "       Notify 1 Day in Advance on Friday, May 21st, 2027\n\r"
        "       Event 17\n\n\r",
    "       Tuesday, June 8th, 2027                 Reference Year: 2018\n\r"
        "       Notify 2 Days in Advance on Sunday, June 6th, 2027\n\r"
        "       Event 18\n\n\r",
    "       Friday, June 25th, 2027                 \n\r"
        "       Notify 3 Days in Advance on Tuesday, June 22nd, 2027\n\r"
        "       Event 19\n\n\r",
    "       Monday, July 12th, 2027                 Reference Year: 2020\n\r"
        "       Notify 0 Days in Advance on Monday, July 12th, 2027\n\r"
        "       Event 20\n\n\r",
    "       Thursday, July 29th, 2027               \n\r"
        "       Notify 1 Day in Advance on Wednesday, July 28th, 2027\n\r"
        "       Event 21\n\n\r",
    "       Sunday, August 15th, 2027               Reference Year: 2022\n\r"
        "       Notify 2 Days in Advance on Friday, August 13th, 2027\n\r"
        "       Event 22\n\n\r",
    "       Wednesday, September 1st, 2027          \n\r"
        "       Notify 3 Days in Advance on Sunday, August 29th, 2027\n\r"
        "       Event 23\n\n\r",
    "       Saturday, September 18th, 2027          Reference Year: 2024\n\r"
        "       Notify 0 Days in Advance on Saturday, September 18th, 2027\n\r"
        "       Event 24\n\n\r",
    "       Tuesday, October 5th, 2027              \n\r"
        "       Notify 1 Day in Advance on Monday, October 4th, 2027\n\r"
        "       Event 25\n\n\r",
    "       Friday, October 22nd, 2027              Reference Year: 2026\n\r"
        "       Notify 2 Days in Advance on Wednesday, October 20th, 2027\n\r"
        "       Event 26\n\n\r",
};

// The date is a literal and must be changed together with the day that PrintFixture::SetUp sets.
// The form feed between two pages is not part of the heading; the callers add it after each page's
// events.
std::string header(int page) {
  return "\n\n\n\r    VELMOR Important Event List          12/16/26           Page " +
         std::to_string(page) + "\n\n\n\r";
}

using PrintList = PrintFixture;

// The counts sit on both sides of the page limit. 13 and 26 show that an exactly full page is not
// followed by a heading with no events under it, and 14 shows that a single event more opens page
// two.
TEST_F(PrintList, PagesOfThirteenEventsByteForByte) {
  struct Case {
    int events;
    std::string printed;
  };
  std::string page_one;
  for (const char* text : kPageOneText) page_one += text;
  std::string page_two;
  for (const char* text : kPageTwoText) page_two += text;
  // Each page ends in its own form feed, the last one included, whether it is full or holds one
  // event.
  const Case cases[] = {
      {1, header(1) + kPageOneText[0] + "\f"},
      {13, header(1) + page_one + "\f"},
      {14, header(1) + page_one + "\f" + header(2) + kPageTwoText[0] + "\f"},
      {26, header(1) + page_one + "\f" + header(2) + page_two + "\f"},
  };
  for (const Case& c : cases) {
    // Without these two clears the 13 events of the second case would join the one of the first,
    // and its bytes would follow the earlier printout.
    event_list.clear();
    printer.printed.clear();
    // The index runs through both tables as one list: event 13, counted from 0, is kPageTwo[0].
    for (int i = 0; i < c.events; ++i) add(i < 13 ? kPageOne[i] : kPageTwo[i - 13]);
    EXPECT_TRUE(print_event_list()) << c.events;
    EXPECT_EQ(printer.printed, c.printed) << c.events;
  }
  // The counter is not cleared between the cases, so 4 means one job for each printout; the lists
  // of two pages do not end a job per page.
  EXPECT_EQ(printer.jobs_ended, 4);
}

TEST_F(PrintList, TheBlinkingBoxStandsWhilePrintingAndTheScreenComesBack) {
  add(kPageOne[0]);
  // Every cell differs from its neighbours, so a box put back one column or row off, or with the
  // wrong colours, shows up in the comparison. Row 1, column 1 gives 'a' + 4 = 'e' with attribute
  // 1F; row 2, column 1 gives 'a' + 7 = 'h' with attribute 20.
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) {
      std::uint8_t cell[2] = {static_cast<std::uint8_t>('a' + (row * 3 + column) % 26),
                              static_cast<std::uint8_t>(0x1E + row % 3)};
      con.write_cells(column, row, column, row, cell);
    }
  const std::string before = snapshot();
  // The box is expected at column 30, row 11 of the whole screen. If it were placed relative to
  // this window it would land four columns and four rows further on, at 34 and 15.
  con.set_window(5, 5, 60, 20);  // as a caller may leave it

  std::string printing;
  printer.on_print = [&](platform::MemoryPrinter& p) {
    // The size equals 1 just once, after the first byte, so the picture is taken while the call is
    // still printing and is not overwritten later.
    if (p.printed.size() == 1) printing = snapshot();
  };
  EXPECT_TRUE(print_event_list());
  // Black on green, the text blinking, with a shadow.
  EXPECT_SCREEN(printing, R"(
|efghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdef| 1F*80
|hijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghi| 20*80
|klmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijkl| 1E*80
|nopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmno| 1F*80
|qrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqr| 20*80
|tuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstu| 1E*80
|wxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwx| 1F*80
|zabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyza| 20*80
|cdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcd| 1E*80
|fghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefg| 1F*80
|ijklmnopqrstuvwxyzabcdefghijk┌───────────────────┐ghijklmnopqrstuvwxyzabcdefghij| 20*80
|lmnopqrstuvwxyzabcdefghijklmn│                   │jklmnopqrstuvwxyzabcdefghijklm| 1E*29 20*21 08*2 1E*28
|opqrstuvwxyzabcdefghijklmnopq│    Printing...    │mnopqrstuvwxyzabcdefghijklmnop| 1F*29 20*5 A0*11 20*5 08*2 1F*28
|rstuvwxyzabcdefghijklmnopqrst│                   │pqrstuvwxyzabcdefghijklmnopqrs| 20*50 00*2 20*28
|uvwxyzabcdefghijklmnopqrstuvw└───────────────────┘stuvwxyzabcdefghijklmnopqrstuv| 1E*29 20*21 08*2 1E*28
|xyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxy| 1F*31 08*21 1F*28
|abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzab| 20*80
|defghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcde| 1E*80
|ghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefgh| 1F*80
|jklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijk| 20*80
|mnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmn| 1E*80
|pqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopq| 1F*80
|stuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrst| 20*80
|vwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvw| 1E*80
|yzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz| 1F*80
cursor 1,1 shown lines 6-7
)");
  // The cursor line is part of the snapshot, so the cursor has to come back as well as the cells.
  EXPECT_SCREEN(snapshot(), before);
}

TEST_F(PrintList, EscInTheErrorBoxAbandonsMidPageWithoutTheClosingFormFeed) {
  for (const PrintedEvent& e : kPageOne) add(e);
  // The printer goes off line after 300 bytes; the user first tries again,
  // then gives up.
  printer.on_print = [](platform::MemoryPrinter& p) {
    // The test is for equality, so the printer drops out once and a later byte does not take it
    // off line again.
    if (p.printed.size() == 300) p.set_ready(false);
  };
  // The first key is answered by another wait, which fails too because nothing puts the printer
  // back on line; the second box then reads Esc.
  key('x');
  key(kEsc);
  EXPECT_FALSE(print_event_list());
  std::string page_one = header(1);
  for (const char* text : kPageOneText) page_one += text;
  // Exactly 300 bytes show both that nothing was sent after the printer dropped out and that the
  // retry did not begin the page again.
  EXPECT_EQ(printer.printed, page_one.substr(0, 300));
  ASSERT_EQ(backend.seen.size(), 2u);
  EXPECT_TRUE(error_box_seen(0));
  EXPECT_TRUE(error_box_seen(1));
  // An abandoned printout still ends its job, and does so once in spite of the two boxes.
  EXPECT_EQ(printer.jobs_ended, 1);
}

TEST_F(PrintList, AnyOtherKeyWaitsAgainAndThePrintoutGoesOnWhole) {
  for (const PrintedEvent& e : kPageOne) add(e);
  printer.on_print = [](platform::MemoryPrinter& p) {
    if (p.printed.size() == 300) p.set_ready(false);
  };
  // Back on line once the user has answered the box.
  printer.on_status = [this](platform::MemoryPrinter& p) {
    // A frame is recorded when the box reads its key, so the status turns good only at a status
    // read after the answer. Turned on earlier, the printer would end the wait before any box
    // appeared.
    if (!backend.seen.empty()) p.set_ready(true);
  };
  key(kEnter);
  EXPECT_TRUE(print_event_list());
  std::string page_one = header(1);
  for (const char* text : kPageOneText) page_one += text;
  // The printout resumes at byte 301, with nothing lost or doubled. This differs from a job that
  // failed after its last byte, which is printed again from the start.
  EXPECT_EQ(printer.printed, page_one + "\f");
  EXPECT_TRUE(error_box_seen(0));
}

// A printer command that read everything and then failed lost the
// printout; one still running after the busy limit is left to finish.
TEST_F(PrintList, ACommandThatFailsAfterTheLastByteBringsTheErrorBox) {
  using End = platform::Printer::JobEnd;
  add(kPageOne[0]);
  const std::string once = header(1) + kPageOneText[0] + "\f";

  // The first answer keeps the wait going and the second reports the failure, so the box comes
  // from a job that was still running when first asked.
  printer.job_ends = {End::kRunning, End::kFailed};
  key('r');  // try again: the whole list once more, and that one is kept
  EXPECT_TRUE(print_event_list());
  EXPECT_EQ(printer.printed, once + once);
  ASSERT_EQ(backend.seen.size(), 1u);
  EXPECT_TRUE(error_box_seen(0));
  // Each attempt ends a job of its own, the failed one and the repeated one.
  EXPECT_EQ(printer.jobs_ended, 2);

  // The frames are cleared too, so that index 0 below means the box of this printout.
  printer.printed.clear();
  backend.seen.clear();
  printer.job_ends = {End::kFailed};
  key(kEsc);
  // False does not mean that nothing was printed: all the bytes were handed over, but the job
  // failed and the user gave up.
  EXPECT_FALSE(print_event_list());
  EXPECT_EQ(printer.printed, once);
  ASSERT_EQ(backend.seen.size(), 1u);
  EXPECT_TRUE(error_box_seen(0));

  printer.printed.clear();
  backend.seen.clear();
  // There must be more answers than questions within the limit, or the wait could end for lack of
  // them. With at least 1 ms between two questions, 20000 answers cover the 20 seconds.
  printer.job_ends.assign(20000, End::kRunning);
  std::int64_t start = backend.elapsed_ms();
  EXPECT_TRUE(print_event_list());
  EXPECT_EQ(printer.printed, once);
  EXPECT_TRUE(backend.seen.empty());
  EXPECT_GE(backend.elapsed_ms() - start, 20000);
  // The second of slack leaves room for a limit counted in whole ticks, which passes a little
  // after 20000 ms.
  EXPECT_LT(backend.elapsed_ms() - start, 21000);
}

}  // namespace

namespace {
// The termination hook is a plain function and cannot capture the fixture, so it finds the printer
// through this pointer, which has to be set before the hook can run.
const platform::MemoryPrinter* printer_seen_by_hook = nullptr;
void report_termination(int sig) {
  // EXPECT_EXIT matches its pattern against the child's standard error, so the report goes there.
  std::fprintf(stderr, "stored at signal %d after %zu bytes\n", sig,
               printer_seen_by_hook->printed.size());
}
}  // namespace

// A termination request (shutdown, closed terminal) in the middle of a
// printout to a ready printer ends it at the next byte, through the store
// that every wait runs, and then by the signal.
TEST_F(PrintList, ATerminationRequestEndsThePrintoutThroughTheStore) {
  for (const PrintedEvent& e : kPageOne) add(e);
  // Each signal gets its own child process. What the child prints and the hook it installs do not
  // reach the parent, so the second round also starts with no bytes printed.
  for (int sig : {SIGTERM, SIGHUP}) {
    EXPECT_EXIT(
        {
          printer_seen_by_hook = &printer;
          platform::terminal_session::set_termination_hook(report_termination);
          printer.on_print = [sig](platform::MemoryPrinter& p) {
            // The signal is raised from inside the printing of byte 200. A count of 200 in the
            // hook's report therefore proves that byte 201 was not sent.
            if (p.printed.size() == 200) std::raise(sig);
          };
          print_event_list();
          std::fprintf(stderr, "printed %zu bytes\n", printer.printed.size());
          std::_Exit(0);
        },
        ::testing::KilledBySignal(sig), "stored at signal " + std::to_string(sig) + " after 200 bytes\n");
  }
}
