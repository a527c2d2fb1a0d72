/*
 * Reads an event's date, days, year and description at fixed columns of the window, and wraps the
 * prompts in change actions. The prompts write a label and help, then call get_string, whose 0
 * means abandoned; date, year and description ask again after a bad entry. The change actions
 * clear their rows, turn the cursor on, run the entry on a copy, then clear again and call redraw,
 * accepted or not. Apart from the reminder search's version, they mark event_list.data_changed for
 * a new value.
 */
#include "screen/prompts.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "calendar/date_format.h"
#include "calendar/settings.h"
#include "screen/colors.h"
#include "screen/console.h"
#include "screen/keys.h"
#include "screen/line_editor.h"
#include "screen/windows.h"
#include "store/data_file.h"

using namespace calendar;
using namespace store;
namespace screen {

namespace {

// Bit 7 of a text attribute makes the character blink.
constexpr int kBlinkingWhite = 0x80 | kWhite;
constexpr int kRejectBeepMs = 30;
constexpr int kHelpRow = 20;
// Lies above the 0 to 45 days the label offers, so that 0 stays a real answer for the two days
// changes.
constexpr int kNoNewDays = 100;

constexpr KeyCode kDateExitKeys[] = {kDown, 0};
constexpr KeyCode kFieldExitKeys[] = {kUp, kDown, 0};

void clear_from(int column, int row) {
  console().move_cursor(column, row);
  console().clear_eol();
}

void write_label(int row, const char* text) {
  color_foreground(kLightCyan);
  write_at(6, row, text);
}

void write_help(int row, int column, const char* text) {
  clear_from(3, row);
  color_foreground(kLightCyan);
  write_at(column, row, text);
}

void write_editing_keys() {
  color_foreground(kCyan);
  write_at(10, 22, "F1 - Clear    F2 - Restore Previous   F3 - Clear to end of line");
}

void write_error(int column, int row, const char* text) {
  color_foreground(kBlinkingWhite);
  color_background(kBlue);
  write_at(column, row, text);
}

void redraw_menu(const MenuRedraw& redraw, int argument) {
  if (redraw) redraw(argument);
}

}  // namespace

bool prompt_date(DayNumber& day, int row) {
  char text[18] = "";
  if (day != 0) {
    CalendarDate date{};
    split_day(day, date);
    // 4 March 2025 starts as 04/03/25 in European order and as 03/04/25 otherwise.
    int first = european_order == 1 ? date.day : date.month;
    int second = european_order == 1 ? date.month : date.day;
    std::snprintf(text, sizeof text, "%02d/%02d/%02d", first, second, date.year % 100);
  }
  write_label(row, "Enter Date:  ");
  char help[64];
  std::snprintf(help, sizeof help, "Enter date as %s (current year is assumed).",
                european_order == 1 ? "d/m/yy or d/m" : "m/d/yy or m/d");
  write_help(kHelpRow, 14, help);
  write_editing_keys();

  for (;;) {
    cursor_mode(1);
    KeyCode r = get_string(text, 17, 0, 19, row, field_date, kDateExitKeys);
    if (r == 0) return false;
    // day is overwritten at every attempt, with 0 for a rejected one, so a caller that needs the
    // old date passes a copy, as change_date does.
    day = text_to_day(text, 0);
    if (text[0] == '\0') {
      // Down on an empty field asks again; another key that ends it empty abandons the prompt.
      if (r == kDown) continue;
      return false;
    }
    if (day != 0) break;
    beep(kRejectBeepMs);
    write_error(50, row, "Invalid Date");
    cursor_mode(1);
    color_foreground(kLightCyan);
  }

  char long_form[32];
  color_foreground(kYellow);
  color_background(kBlue);
  // The long form replaces the typed digits from column 19; clearing the rest of the row also
  // removes an error left at column 50.
  write_at(19, row, long_date(day, long_form, 1));
  console().clear_eol();
  color_foreground(kLightCyan);
  return true;
}

int prompt_days(std::int16_t& days, int row, int changing) {
  color_background(kBlue);
  char text[8] = "";  // room for any 16-bit value; the field shows 2 digits
  if (changing) std::snprintf(text, sizeof text, "%d", days);
  write_label(row, changing ? "Enter Days:          (0 - 45)"
                            : "Enter Days:          (0 - 45, Default = 10)");
  write_help(kHelpRow, 10, "Enter number of days to notify you in advance of the above date.");
  write_editing_keys();
  cursor_mode(1);

  KeyCode r = get_string(text, 2, 0, 19, row, field_days, kFieldExitKeys);
  if (r == 0) return 0;
  if (text[0] != '\0') {
    days = static_cast<std::int16_t>(std::atoi(text));
  } else if (changing) {
    return 0;
  } else {
    days = 10;
  }
  return r;
}

int prompt_year(std::int16_t& year, int row, int adding) {
  char text[8] = "";  // room for any 16-bit value; the field shows 4 digits
  if (!adding && year != -1) std::snprintf(text, sizeof text, "%d", year);
  int fresh = adding ? 1 : 0;
  char label[64];
  std::snprintf(label, sizeof label,
                adding ? "Enter Year:             (1800 - %d)"
                       : "Enter Year:             (1800 - %d)  0 to Clear",
                today_date.year);
  write_label(row, label);
  write_help(kHelpRow, 9, "Enter a reference year for this event, or press <return> to skip.");
  write_editing_keys();

  for (;;) {
    KeyCode r = get_string(text, 4, fresh, 19, row, field_year, kFieldExitKeys);
    fresh = 0;
    if (r == 0) {
      // Abandoning and skipping both overwrite year with -1, so change_year hands in a copy and
      // looks at the result before using it.
      year = -1;
      return 0;
    }
    if (text[0] == '\0') {
      clear_from(6, row);
      year = -1;
      return adding ? 1 : 0;
    }
    int y = std::atoi(text);
    year = static_cast<std::int16_t>(y);
    // Must come before the range test, which would reject 0; when adding, 0 does fall through to
    // it and is refused as an invalid year.
    if (!adding && y == 0) return -1;
    // Both ends are allowed, and the upper one moves with today's date.
    if (y >= 1800 && y <= today_date.year) {
      // From column 27 on, this removes the range hint and an error at column 61; the four digits
      // are then rewritten at 19.
      clear_from(27, row);
      color_foreground(kYellow);
      console().move_cursor(19, row);
      console().write_formatted("%04d", y);
      return 1;
    }
    beep(kRejectBeepMs);
    write_error(61, row, "Invalid Year");
    cursor_mode(1);
    // write_error left blinking white set, so the colours are put back before the field is edited
    // again.
    color_background(kBlue);
    color_foreground(kYellow);
  }
}

bool prompt_description(char* text, int label_row, int help_row) {
  write_label(label_row, "Enter Event Description");
  if (help_row != 0) write_help(help_row, 19, "Enter a Description of the Important Event.");

  int fresh = 1;
  for (;;) {
    KeyCode r = get_string(text, 70, fresh, 6, label_row + 2, field_description, kFieldExitKeys);
    if (r == 0) return false;
    fresh = 0;
    if (text[0] != '\0') break;
    write_error(56, label_row, "An Entry is Required");
    // No blinking left behind for what the caller writes next.
    color_foreground(kLightCyan);
  }
  color_foreground(kYellow);
  clear_from(6, label_row + 2);
  console().write_glyphs(text);
  color_foreground(kLightGrey);
  return true;
}

void clear_rows(int from, int to) {
  for (int row = from; row <= to; ++row) clear_from(3, row);
}

DayNumber change_date(DayNumber day, int row, int from, int to, const MenuRedraw& redraw) {
  clear_rows(from, to);
  cursor_mode(1);
  DayNumber copy = day;
  const bool accepted = prompt_date(copy, row);
  cursor_mode(0);
  clear_rows(from, to);
  redraw_menu(redraw, 0);
  if (!accepted) return 0;
  // Entering a date counts as a change even when it is the same date.
  event_list.data_changed = 1;
  return copy;
}

bool change_description(char* text, int row, int from, int to, const MenuRedraw& redraw) {
  char copy[description_size];
  std::strncpy(copy, text, sizeof copy - 1);
  // strncpy adds no terminator when the text fills the buffer.
  copy[sizeof copy - 1] = '\0';
  clear_rows(from, to);
  write_label(row, "Enter New Event Description");
  write_editing_keys();
  cursor_mode(1);
  KeyCode r = get_string(copy, 70, 0, 6, row + 2, field_description, kFieldExitKeys);
  cursor_mode(0);
  bool accepted = r != 0 && copy[0] != '\0';
  if (accepted && std::strcmp(copy, text) != 0) {
    event_list.data_changed = 1;
    std::memcpy(text, copy, std::strlen(copy) + 1);
  }
  clear_rows(from, to);
  redraw_menu(redraw, 0);
  return accepted;
}

int change_year(std::int16_t year, const MenuRedraw& redraw) {
  // Rows 17 to 23 take in the prompt at 18, the help at 20 and the editing keys at 22.
  clear_rows(17, 23);
  cursor_mode(1);
  std::int16_t copy = year;
  int r = prompt_year(copy, 18, 0);
  cursor_mode(0);
  clear_rows(17, 23);
  redraw_menu(redraw, 0);
  if (r == 0 || r == -1) return r;
  if (copy == year) return 0;
  event_list.data_changed = 1;
  return copy;
}

int change_days_search(std::int16_t days, int row, int menu, const MenuRedraw& redraw) {
  clear_rows(16, 23);
  cursor_mode(1);
  std::int16_t copy = days;
  // With changing set, an empty field gives 0, so copy is used only when it holds a typed number.
  int r = prompt_days(copy, row, 1);
  if (r == 0) color_background(kBlue);
  clear_rows(16, 23);
  redraw_menu(redraw, menu);
  cursor_mode(0);
  // The same number typed again is returned as an answer here, while change_days_view reports it
  // as no new days.
  return r != 0 ? copy : kNoNewDays;
}

int change_days_view(std::int16_t days, int row, int menu, const MenuRedraw& redraw) {
  clear_rows(17, 23);
  cursor_mode(1);
  std::int16_t copy = days;
  int r = prompt_days(copy, row, 1);
  cursor_mode(0);
  clear_rows(17, 23);
  redraw_menu(redraw, menu);
  if (r == 0 || copy == days) return kNoNewDays;
  event_list.data_changed = 1;
  return copy;
}

}  // namespace screen
