/*
 * Brings the holidays in the event list up to date: fill_holidays takes each rule of the holiday
 * table, works out its date from today, and add_or_update_holiday moves the entry that is there or
 * inserts a new one. Its return value is counted, and a count of zero selects the closing message.
 * In interactive mode the change lines go into the window that open_update_screen leaves set, so
 * that call comes first. Changes are flagged in event_list.data_changed; nothing is stored here.
 */
#include "remind/holidays.h"

#include <cstdio>
#include <cstring>

#include "calendar/settings.h"
#include "platform/fatal.h"
#include "platform/start_state.h"
#include "screen/console.h"
#include "screen/keys.h"
#include "screen/settings.h"
#include "screen/windows.h"
#include "store/data_file.h"
#include "store/due_rules.h"
#include "store/event_list.h"

using namespace calendar;
using namespace store;
using namespace screen;

namespace remind {

namespace {

constexpr const char* kProgramName = "VELMOR";
// Indexed by weekday_of, so Sunday stays at 0.
constexpr const char* kWeekdays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// Lines written by the running interactive fill; all but the first start
// on a new line.
int fill_lines = 0;
const platform::StartValues kept(fill_lines);

std::int16_t year_of(DayNumber n) {
  CalendarDate date{};
  split_day(n, date);
  return date.year;
}

void write_change_line(DayNumber n, const char* description, int color) {
  CalendarDate date{};
  split_day(n, date);
  color_foreground(color);
  // Both codes are needed: put_char moves down on \n without touching the column, and \r returns
  // to the window's left edge.
  if (fill_lines++ > 0) console().write_string("\n\r");
  // Always month first: the list reads the same in both date orders.
  console().write_formatted("%s  %02d/%02d/%02d  %s", kWeekdays[weekday_of(n)], date.month,
                            date.day, date.year, description);
}

void open_update_screen() {
  Console& con = console();
  con.set_window(1, 1, 80, 25);
  // The margins beside the box keep the clear's colour: light grey on
  // black, not whatever the screen before last wrote with.
  color_background(0);
  color_foreground(7);
  con.clear_window();
  color_foreground(2);
  if (!draw_box({2, 1, 79, 25}, 2, kCurrentAttribute, explode_delay, false) ||
      !draw_divider(2, 3, 79, 3, kCurrentAttribute))
    internal_error();
  con.move_cursor(16, 2);
  color_foreground(15);
  con.write_formatted("%s Re-Occurring Important Event Update Utility.", kProgramName);
  con.set_window(6, 4, 78, 24);
  con.move_cursor(26, 10);
  color_foreground(12);
  con.write_string("Working...");
  color_background(0);
  // Also homes the cursor, so the first change line starts at the window's top left.
  con.clear_window();
  color_foreground(11);
}

void close_update_screen(int changes) {
  Console& con = console();
  con.set_window(1, 1, 80, 25);
  if (changes == 0) {
    // With the six-letter name this gives column (53 - 6) / 2 = 23; every two further letters
    // start the text one column earlier.
    con.move_cursor((53 - static_cast<int>(std::strlen(kProgramName))) / 2, 13);
    color_foreground(12);
    con.write_formatted("The %s file is already UP-TO-DATE.", kProgramName);
  }
  con.move_cursor(28, 25);
  color_foreground(0);
  color_background(2);
  con.write_formatted(" %s", "Press Any Key To Continue ");
  color_background(0);
  color_foreground(7);
  // Keys typed during the fill are dropped so that they cannot dismiss the screen unread.
  flush_keys();
  wait_key_or_click(0);
  flush_keys();
}

}  // namespace

bool add_or_update_holiday(DayNumber n, std::int16_t advance, const char* name, int interactive) {
  char description[description_size] = {};  // the whole buffer is stored with the record
  holiday_description(name, description, sizeof description);
  Console& con = console();

  // Stops on the node before the match, which reposition needs. The match is by substring: an
  // entry with more text around the holiday's own still counts.
  EventNode* prev = event_list.list_head;
  while (prev->next && !std::strstr(prev->next->record.description, description)) prev = prev->next;
  if (EventNode* entry = prev->next) {
    EventRecord& record = entry->record;
    if (record.remind_date == n) return false;
    event_list.data_changed = 1;
    set_remind_date(record, n);  // the user's own notice stays
    // Makes Search::run pass over the entry once; it clears the mark as it does.
    record.handled = 1;
    record.reference_year = -1;
    event_list.reposition(prev, 1);
    if (interactive) {
      con.pause_ms(300);
      write_change_line(n, description, 10);
      con.pause_ms(50);
    }
    return true;
  }

  if (interactive) {
    write_change_line(n, description, 11);
    con.pause_ms(300);
  }
  event_list.data_changed = 1;
  EventRecord record{};
  std::memcpy(record.description, description, sizeof description);
  record.advance_days = advance;
  record.reference_year = -1;
  record.handled = 1;
  set_remind_date(record, n);
  event_list.insert(record);
  return true;
}

void fill_holidays(int interactive) {
  // The search for an entry starts by reading list_head->next, so the head node must exist.
  event_list.create_head();
  if (interactive) open_update_screen();
  fill_lines = 0;
  const std::int16_t year = year_of(today_day);
  int changes = 0;
  for (const HolidayRule& rule : holiday_table) {
    DayNumber n = holiday_date(rule, year, today_day);
    if (n == 0) continue;  // past 2069: the entry is left as it stands
    if (add_or_update_holiday(n, rule.advance_days, rule.name, interactive)) ++changes;
  }
  if (interactive) close_update_screen(changes);
}

}  // namespace remind
