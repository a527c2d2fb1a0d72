#include "screens/print_list.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "calendar/date_format.h"
#include "calendar/holiday_rules.h"
#include "calendar/settings.h"
#include "platform/clock.h"
#include "platform/fatal.h"
#include "platform/printer/printer.h"
#include "platform/terminal/terminal_session.h"
#include "screen/console.h"
#include "screen/message_box.h"
#include "screen/settings.h"
#include "screen/windows.h"
#include "store/event_list.h"

using namespace calendar;
using namespace store;
using namespace screen;

namespace screens {

namespace {

// A page: the header block, then 13 events of four lines.
constexpr int kLastEventLine = 50;
// How long a printer may stay busy: 20 seconds of 18.2 ticks.
constexpr std::uint32_t kBusyTicks = 20 * 182 / 10;

// Reading the last byte is part of the printout: a command or FIFO reader
// that ends before it has read everything gives the printer error instead
// of a printout that went missing.
bool wait_taken(int color) {
  platform::Printer& printer = platform::printer(0);
  std::uint32_t start = platform::timer_ticks();
  while (true) {
    if (!wait_printer(1, color, 0, nullptr)) return false;
    if (printer.taken()) return true;
    console().pause_ms(3);
    if (platform::timer_ticks() - start > kBusyTicks) {
      if (printer_error_box(color) == kEsc) return false;
      start = platform::timer_ticks();
    }
  }
}

bool print_page_start(int page, bool form_feed) {
  char header[96];
  std::snprintf(header, sizeof header,
                "    %s Important Event List          %s           Page %d\n\n\n\r", "VELMOR",
                today_text, page);
  return (!form_feed || printer_write("\f", color_display, 0, nullptr)) &&
         printer_write("\n\n\n\r", color_display, 0, nullptr) &&
         printer_write(header, color_display, 0, nullptr);
}

bool print_event(const EventRecord& e) {
  char date[40], line[160];
  long_date(e.remind_date, date, 1);
  int n = std::snprintf(line, sizeof line, "    %c%c %-40s", e.notify_date <= today_day ? '*' : ' ',
                        e.remind_date < today_day ? '*' : ' ', date);
  if (e.reference_year != -1)
    std::snprintf(line + n, sizeof line - n, "Reference Year: %d\n\r", e.reference_year);
  else
    std::snprintf(line + n, sizeof line - n, "\n\r");
  if (!printer_write(line, color_display, 0, nullptr)) return false;

  long_date(e.notify_date, date, 1);
  std::snprintf(line, sizeof line, "       Notify %d Day%s in Advance on %s\n\r", e.advance_days,
                e.advance_days == 1 ? "" : "s", date);
  if (!printer_write(line, color_display, 0, nullptr)) return false;

  char description[description_size];
  std::memcpy(description, e.description, description_size);
  if (is_holiday(e.description))
    for (char* c = description; *c; ++c)
      if (*c == 17 || *c == 16) *c = '*';
  std::snprintf(line, sizeof line, "       %s\n\n\r", description);
  return printer_write(line, color_display, 0, nullptr);
}

bool print_pages() {
  bool result = true;
  int page = 1, counter = -1;
  for (EventNode* node = event_list.list_head->next; node && result; node = node->next) {
    if (counter > kLastEventLine || counter < 0) {
      result = print_page_start(page, counter > 0);
      ++page;
      counter = 0;
    }
    result = result && print_event(node->record);
    counter += 4;
  }
  return result && printer_write("\f", color_display, 0, nullptr) && wait_taken(color_display);
}

enum class Kept { kYes, kAgain, kGivenUp };

// A printer command that read the whole printout and then failed (a print
// queue that refused it) has lost it: the error box, where Esc gives up and
// any other key prints the list again. One that takes longer than the
// printer's busy limit is left to finish on its own.
Kept printout_kept() {
  platform::Printer& printer = platform::printer(0);
  std::uint32_t start = platform::timer_ticks();
  while (true) {
    switch (printer.job_end()) {
      case platform::Printer::JobEnd::kDone:
        return Kept::kYes;
      case platform::Printer::JobEnd::kFailed:
        return printer_error_box(color_display) == kEsc ? Kept::kGivenUp : Kept::kAgain;
      case platform::Printer::JobEnd::kRunning:
        break;
    }
    if (platform::timer_ticks() - start > kBusyTicks) return Kept::kYes;
    console().pause_ms(3);
  }
}

}  // namespace

bool print_event_list() {
  Console& con = console();
  con.set_window(1, 1, platform::kScreenColumns, platform::kScreenRows);
  RegionBuffer saved = save_region(27, 11, 57, 16);
  MessageBox box;
  box.lines[0] = "Printing...";
  box.frame_fg = 0;
  box.background = 2;
  box.text_fg = 128;  // black, blinking
  box.min_width = 15;
  box.wait = 0;
  box.flags = kBoxLine0 | kBoxFrameFg | kBoxBackground | kBoxTextFg | kBoxMinWidth | kBoxWait;
  if (!saved || show_message(box, color_display) == -1) internal_error();

  color_foreground(7);
  bool result;
  Kept kept;
  do {
    result = print_pages();
    // Finished or abandoned, a printer command's input ends here.
    platform::printer(0).end_job();
    kept = result ? printout_kept() : Kept::kGivenUp;
  } while (kept == Kept::kAgain);
  result = kept == Kept::kYes;

  if (!save_region(27, 11, 57, 16, 1, std::move(saved))) internal_error();
  return result;
}

bool printer_write(const char* text, int color, int port, PrinterErrorHandler on_error) {
  for (const char* c = text; *c; ++c) {
    // A ready printer takes byte after byte without a wait, and the waits
    // are where a termination request is met: a long list would hold a
    // shutdown off for minutes. Each byte looks, as a wait does.
    platform::terminal_session::honour_termination();
    if (!wait_printer(1, color, port, on_error)) return false;
    if (!wait_printer(20, color, port, on_error)) return false;
    // A byte the target could not take at once is kept by the printer and
    // holds it not ready until it went, so the status need not be read here.
    platform::printer(port).print_char(static_cast<std::uint8_t>(*c));
  }
  return true;
}

namespace {

bool ready_status(std::uint8_t s) {
  using namespace platform;
  return !(s & kPrinterIoError) && (s & kPrinterSelected) && !(s & kPrinterOutOfPaper) &&
         !(s & kPrinterAcknowledge) && !(s & kPrinterTimeOut);
}

// 18.2 ticks a second, cut to whole ticks: 0 s waits one tick, 1 s 18.
std::uint32_t limit_ticks(int seconds) { return static_cast<std::uint32_t>(seconds) * 182 / 10; }

}  // namespace

bool printer_ready(int port) { return ready_status(platform::printer(port).status()); }

bool wait_printer(int seconds, int color, int port, PrinterErrorHandler on_error) {
  if (!on_error) on_error = printer_error_box;
  // The seconds are what a busy printer may take. One in error (a command
  // or FIFO reader that has gone, a printer off line) does not mend by
  // waiting: the box after a second, whichever wait meets it. Else a reader
  // lost between the two waits of a byte held "Printing..." for the 20
  // seconds of the second wait.
  const std::uint32_t busy_limit = limit_ticks(seconds);
  const std::uint32_t error_limit = limit_ticks(std::min(seconds, 1));
  std::uint32_t start = platform::timer_ticks();
  for (std::uint8_t s; !ready_status(s = platform::printer(port).status());) {
    console().pause_ms(3);
    const std::uint32_t limit = (s & platform::kPrinterIoError) ? error_limit : busy_limit;
    // Unsigned difference: right across the wrap of the 32-bit count.
    if (platform::timer_ticks() - start > limit) {
      if (on_error(color) == kEsc) return false;
      start = platform::timer_ticks();
    }
  }
  return true;
}

KeyCode printer_error_box(int color) {
  flash_screen(40, 1);
  flush_keys();
  MessageBox box;
  box.lines[0] = "Printer Error!";
  box.lines[1] = "";
  box.lines[2] = "Press ESC to ABORT or";
  box.lines[3] = "any other key to try again.";
  box.flags = kBoxLine0 | kBoxLine0 << 1 | kBoxLine0 << 2 | kBoxLine0 << 3;
  KeyCode k = show_message(box, color);
  return k == -1 ? 0 : k;
}

}  // namespace screens
