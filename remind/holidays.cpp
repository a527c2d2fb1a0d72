#include "remind/holidays.h"

#include <cstdio>
#include <cstring>

#include "calendar/settings.h"
#include "platform/fatal.h"
#include "screen/console.h"
#include "screen/keys.h"
#include "screen/settings.h"
#include "screen/windows.h"
#include "store/data_file.h"
#include "store/event_list.h"

namespace {

using R = HolidayRule;
constexpr const char* kProgramName = "VELMOR";
constexpr const char* kWeekdays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// Lines written by the running interactive fill; all but the first start
// on a new line.
int fill_lines = 0;

std::int16_t year_of(DayNumber n) {
  CalendarDate date{};
  split_day(n, date);
  return date.year;
}

// Rules that the next-occurrence routines do not cover move on by year
// here, the same way: the first date on or after today, from year on.
template <typename Rule>
DayNumber first_from(std::int16_t year, Rule rule) {
  for (std::int32_t y = year; y <= last_valid_year; ++y) {
    DayNumber n = rule(static_cast<std::int16_t>(y));
    if (n != 0 && n >= today_day) return n;
  }
  return 0;
}

void write_change_line(DayNumber n, const char* description, int color) {
  CalendarDate date{};
  split_day(n, date);
  color_foreground(color);
  if (fill_lines++ > 0) console().write_string("\n\r");
  // Always month first: the list reads the same in both date orders.
  console().write_formatted("%s  %02d/%02d/%02d  %s", kWeekdays[weekday_of(n)], date.month,
                            date.day, date.year, description);
}

void open_update_screen() {
  Console& con = console();
  con.set_window(1, 1, 80, 25);
  color_background(0);
  con.clear_window();
  color_foreground(2);
  if (!draw_box(2, 1, 79, 25, 2, 0, 0, 0, explode_delay, 0) ||
      !draw_divider(2, 3, 79, 3, 0, 0, 0))
    internal_error();
  con.move_cursor(16, 2);
  color_foreground(15);
  con.write_formatted("%s Re-Occurring Important Event Update Utility.", kProgramName);
  con.set_window(6, 4, 78, 24);
  con.move_cursor(26, 10);
  color_foreground(12);
  con.write_string("Working...");
  color_background(0);
  con.clear_window();
  color_foreground(11);
}

void close_update_screen(int changes) {
  Console& con = console();
  con.set_window(1, 1, 80, 25);
  if (changes == 0) {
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
  flush_keys();
  wait_key_or_click(0);
  flush_keys();
}

}  // namespace

const HolidayRule holiday_table[holiday_count] = {
    {"New Year's Day", 1, R::kFixed, 0, 0, 1, 1},
    {"Ground Hog Day", 0, R::kFixed, 0, 0, 2, 2},
    {"Valentine's Day", 10, R::kFixed, 0, 0, 2, 14},
    {"President's Day", 1, R::kNth, 3, 1, 2, 0},
    {"First Day of Spring", 1, R::kFixed, 0, 0, 3, 21},
    {"April Fool's Day", 1, R::kFixed, 0, 0, 4, 1},
    {"Begin Daylight Savings Time/Set Clocks Ahead", 2, R::kNth, 1, 0, 4, 0},
    {"Income Tax Due", 30, R::kFixed, 0, 0, 4, 15},
    {"Easter Sunday", 10, R::kEaster, 0, 0, 0, 0},
    {"Mother's Day", 10, R::kNth, 2, 0, 5, 0},
    {"Memorial Day (Observed)", 10, R::kLast, 0, 1, 5, 0},
    {"Father's Day", 10, R::kNth, 3, 0, 6, 0},
    {"First Day of Summer", 1, R::kFixed, 0, 0, 6, 21},
    {"Independence Day", 1, R::kFixed, 0, 0, 7, 4},
    {"Labor Day (Observed)", 1, R::kNth, 1, 1, 9, 0},
    {"First Day of Autumn", 1, R::kFixed, 0, 0, 9, 23},
    {"End Daylight Savings Time/Set Clocks Back", 2, R::kLast, 0, 0, 10, 0},
    {"Halloween", 1, R::kFixed, 0, 0, 10, 31},
    {"Election Day", 7, R::kElection, 0, 2, 11, 0},
    {"Thanksgiving Day", 1, R::kNth, 4, 4, 11, 0},
    {"First Day of Winter", 1, R::kFixed, 0, 0, 12, 22},
    {"Christmas Day", 10, R::kFixed, 0, 0, 12, 25},
};

DayNumber holiday_date(const HolidayRule& rule, std::int16_t year) {
  switch (rule.kind) {
    case R::kFixed:
      // Compared with today_day, not the clock, so that a run past midnight
      // keeps to the day it started on.
      return first_from(year, [&](std::int16_t y) { return date_to_day(rule.day, rule.month, y); });
    case R::kNth:
      return nth_weekday(rule.n, rule.weekday, rule.month, year);
    case R::kLast:
      return last_weekday(rule.weekday, rule.month, year);
    case R::kEaster:
      return easter_sunday(year);
    case R::kElection:
      // The first Tuesday after 1 November: 2 to 8 November.
      return first_from(year, [&](std::int16_t y) {
        DayNumber second = date_to_day(2, rule.month, y);
        if (second == 0) return DayNumber{0};
        return second + (rule.weekday - weekday_of(second) + 7) % 7;
      });
  }
  return 0;
}

void holiday_description(const char* name, char* buffer, int size) {
  std::snprintf(buffer, static_cast<std::size_t>(size), "%c%c%c %s %c%c%c", 17, 17, 17, name, 16,
                16, 16);
}

int add_or_update_holiday(DayNumber n, std::int16_t advance, const char* name, int interactive) {
  char description[description_size];
  holiday_description(name, description, sizeof description);
  Console& con = console();

  EventNode* prev = list_head;
  while (prev->next && !std::strstr(prev->next->record.description, description)) prev = prev->next;
  if (EventNode* entry = prev->next) {
    EventRecord& record = entry->record;
    if (record.remind_date == n) return 0;
    data_changed = 1;
    record.remind_date = n;
    record.notify_date = n - record.advance_days;  // the user's own notice stays
    record.handled = 1;
    record.reference_year = -1;
    reposition_event(prev, 1);
    if (interactive) {
      con.pause_ms(300);
      write_change_line(n, description, 10);
      con.pause_ms(50);
    }
    return 1;
  }

  if (interactive) {
    write_change_line(n, description, 11);
    con.pause_ms(300);
  }
  data_changed = 1;
  EventRecord record{};
  std::memcpy(record.description, description, sizeof description);
  record.advance_days = advance;
  record.reference_year = -1;
  record.handled = 1;
  record.remind_date = n;
  record.notify_date = n - advance;
  insert_event(record);
  return 1;
}

void fill_holidays(int interactive) {
  create_list_head();
  if (interactive) open_update_screen();
  fill_lines = 0;
  const std::int16_t year = year_of(today_day);
  int changes = 0;
  for (const HolidayRule& rule : holiday_table) {
    DayNumber n = holiday_date(rule, year);
    if (n == 0) continue;  // past 2069: the entry is left as it stands
    changes += add_or_update_holiday(n, rule.advance_days, rule.name, interactive);
  }
  if (interactive) close_update_screen(changes);
}

const HolidayRule* holiday_rule_of(const char* description) {
  // The order in which the names are tried decides which one a description
  // holding several names belongs to.
  static const char* const kRuleNames[] = {
      "President's Day",  "Begin Daylight Savings Time/Set Clocks Ahead",
      "Easter Sunday",    "Mother's Day",
      "Father's Day",     "Labor Day (Observed)",
      "Election Day",     "Thanksgiving Day",
      "Memorial Day (Observed)", "End Daylight Savings Time/Set Clocks Back"};
  for (const char* name : kRuleNames) {
    if (!std::strstr(description, name)) continue;
    for (const HolidayRule& rule : holiday_table)
      if (std::strcmp(rule.name, name) == 0) return &rule;
  }
  return nullptr;
}

DayNumber holiday_rule_by_name(const char* description, std::int16_t year) {
  const HolidayRule* rule = holiday_rule_of(description);
  return rule ? holiday_date(*rule, year) : 0;
}
