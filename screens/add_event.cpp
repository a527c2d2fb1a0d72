/*
 * Runs the add form in a loop: the frame is drawn once, then each pass blanks the form rows, puts
 * the labels back and takes date, days, year and description in turn. The answers gather in one
 * local record, which is dropped whole when the user leaves at a prompt. Only the save question
 * leads to the shared event_list, where a successful insert sets data_changed. draw_frame must
 * come first, as the clearing in the passes relies on its narrower window.
 */
#include "screens/add_event.h"

#include "calendar/date_format.h"
#include "calendar/settings.h"
#include "platform/fatal.h"
#include "screen/colors.h"
#include "screen/console.h"
#include "screen/keys.h"
#include "screen/message_box.h"
#include "screen/prompts.h"
#include "screen/settings.h"
#include "screen/windows.h"
#include "store/data_file.h"
#include "store/due_rules.h"
#include "store/event_list.h"

using namespace calendar;
using namespace store;
using namespace screen;

namespace screens {

namespace {

void draw_frame() {
  console().set_window(1, 1, platform::kScreenColumns, platform::kScreenRows);
  color_background(kBlue);
  const BoxColors frame = display_colors(kCyan, kBlue);
  if (!draw_box({2, 2, 79, 24}, 2, frame, explode_delay, false) ||
      !draw_divider(2, 6, 79, 3, frame) ||
      !draw_divider(2, 18, 79, 3, frame))
    internal_error();
  draw_esc_label();
  // Clearing a line stops short of the right frame.
  console().set_window(1, 1, 77, 25);
  color_foreground(kYellow);
  write_at(6, 4, "VELMOR / Add Event");
  write_at(36, 4, "Total Events:");
  write_at(68, 4, today_text);
  color_foreground(kLightGrey);
  write_at(18, 22, "(Press ESC to quit without saving this record)");
}

void show_notify_line(const EventRecord& event) {
  Console& con = console();
  char date[32];
  con.move_cursor(6, 10);
  color_foreground(kLightCyan);
  con.write_string("Notify on :  ");
  color_foreground(kYellow);
  con.write_string(long_date(event.notify_date, date, 1));
  con.write_formatted("   (%d Day%s Advance Notice)", event.advance_days,
                      event.advance_days == 1 ? "" : "s");
  // The line replaces the days prompt on row 10, so what is left of that prompt to the right is
  // wiped here.
  con.clear_eol();
}

// The key that answered "Save This Record", upper-cased.
KeyCode ask_save() {
  cursor_mode(0);
  color_foreground(kLightCyan);
  console().move_cursor(3, 20);
  console().clear_eol();
  write_at(29, 20, "Save This Record  [");
  color_foreground(kYellow);
  console().write_string("Y");
  color_foreground(kLightCyan);
  console().write_string(",n] ");
  KeyCode key = wait_key_or_click(1);
  cursor_mode(1);
  return key;
}

// next covers a saved, a duplicate and a declined event alike; leave ends the screen.
enum class Outcome { next, leave };

// One pass: a cleared form, the four prompts and the save question.
Outcome add_one_event() {
  Console& con = console();
  color_foreground(kYellow);
  con.move_cursor(50, 4);
  con.write_formatted("%d   ", static_cast<int>(event_list.event_count));
  clear_add_rows();
  draw_add_labels(today_date.year);

  EventRecord event{};  // bytes no prompt sets stay zero
  if (!prompt_date(event.remind_date, 8)) return Outcome::leave;
  if (prompt_days(event.advance_days, 10, 0) == 0) return Outcome::leave;
  // Derived before it is shown: show_notify_line reads notify_date, which no prompt fills.
  derive_notify_date(event);
  show_notify_line(event);
  if (prompt_year(event.reference_year, 12, 1) == 0) return Outcome::leave;
  if (!prompt_description(event.description, 14, 20)) return Outcome::leave;

  KeyCode key = ask_save();
  // Only N, Q, Esc and the right button keep the event out; any other key saves, in line with the
  // capital Y of the question.
  if (key == 'N' || key == kMouseRight) return Outcome::next;
  if (key == 'Q' || key == kEsc) return Outcome::leave;
  event.handled = 0;
  // An event equal to one in the list is silently not added again.
  if (event_list.insert(event)) event_list.data_changed = 1;
  return Outcome::next;
}

}  // namespace

void draw_add_labels(int current_year) {
  Console& con = console();
  color_foreground(kBlack);
  write_at(6, 10, "Enter Days:          (0 - 45, Default = 10)");
  con.move_cursor(6, 12);
  con.write_formatted("Enter Year:             (1800 - %d)", current_year);
  write_at(6, 14, "Enter Event Description");
  // The labels go first, since their blanks cover column 19 on, where the bars start.
  // set_background is called directly, not through color_background, as a monochrome display needs
  // the bars too.
  if (color_display == 1) con.set_background(kBlack);
  else con.set_background(kLightGrey);
  write_at(19, 10, "  ");
  write_at(19, 12, "    ");
  con.move_cursor(6, 16);
  // Width 70 pads the one blank to 70, so the bar runs from column 6 to 75, inside the window's
  // 77.
  con.write_formatted("%70c", ' ');
  if (color_display == 1) con.set_background(kBlue);
  else con.set_background(kBlack);
}

void clear_add_rows() {
  Console& con = console();
  for (int row : {8, 10, 12, 14, 16, 21}) {
    con.move_cursor(4, row);
    con.clear_eol();
  }
}

void add_event_screen() {
  draw_frame();
  while (add_one_event() == Outcome::next) {
  }
}

}  // namespace screens
