#pragma once
// The printout's fixture: a colour memory console, today fixed on
// Wednesday 16 December 2026, the printer of port 0 a memory printer, and
// timer ticks counted from the console's fake clock, so a wait of one tick
// is 55 ms of pauses.
#include <functional>
#include <string>

#include "platform/clock.h"
#include "platform/printer/memory_printer.h"
#include "platform/printer/printer.h"
#include "screens/print_list.h"
#include "tests/support/remind_fixture.h"

struct PrintedEvent {
  const char* text;
  int year, month, day;
  std::int16_t advance, reference_year;
};

// Wraps another printer and runs a test's hooks before each status read
// and each question whether the job is done: a reader that appears, a
// pause that lets a real command run.
class HookedPrinter : public platform::Printer {
 public:
  explicit HookedPrinter(platform::Printer& inner) : inner_(inner) {}
  std::uint8_t status() override {
    if (before_status) before_status();
    return inner_.status();
  }
  std::uint8_t print_char(std::uint8_t ch) override {
    last_char = ch;
    return inner_.print_char(ch);
  }
  bool taken() override { return inner_.taken(); }
  void end_job() override { inner_.end_job(); }
  JobEnd job_end() override {
    if (before_job_end) before_job_end();
    return inner_.job_end();
  }
  std::function<void()> before_status;
  std::function<void()> before_job_end;
  int last_char = -1;

 private:
  platform::Printer& inner_;
};

struct PrintFixture : RemindFixture {
  platform::MemoryPrinter printer;

  void SetUp() override {
    RemindFixture::SetUp();
    set_today(std::chrono::year{2026} / std::chrono::December / 16);
    platform::install_printer(&printer);
    platform::set_tick_clock([this] { return backend.elapsed_ms(); });
  }
  void TearDown() override {
    platform::set_tick_clock(nullptr);
    platform::install_printer(nullptr);
    RemindFixture::TearDown();
  }

  static void add(const PrintedEvent& e) {
    calendar::DayNumber remind = day_of(std::chrono::year{e.year} / e.month / e.day);
    ASSERT_EQ(store::event_list.insert(event(e.text, remind, e.advance, e.reference_year)), 1) << e.text;
  }
  // The box of printer_error_box as it stood when key i was read.
  bool error_box_seen(std::size_t i) const {
    const Frame& f = backend.seen.at(i);
    return frame_text(f, 34, 11, 14) == "Printer Error!" &&
           frame_text(f, 30, 13, 21) == "Press ESC to ABORT or" &&
           frame_text(f, 27, 14, 27) == "any other key to try again." &&
           frame_attr(f, 34, 11) == 0x47;  // light grey on red
  }
};
