/*
 * Writes dates as text, from a day number (long_date, iso_date) or from month, day and year
 * (write_date_form). Each of these writes into the caller's buffer and returns that same pointer,
 * so the caller owns the memory and must bring the room: 32, 16 and 21 bytes. The spelled-out
 * forms share ordinal_suffix for the day. The warning hook is state shared by all callers:
 * long_date calls it for a day before 1990 when one is set, then formats the date anyway.
 */
#include "calendar/date_format.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/ascii_case.h"
#include "platform/start_state.h"

namespace calendar {

const char* const display_month_names[12] = {"January", "February", "March",     "April",
                                             "May",     "June",     "July",      "August",
                                             "September", "October", "November", "December"};
// long_date adds the "day", which is why these stop short.
const char* const display_weekday_stems[7] = {"Sun",   "Mon", "Tues", "Wednes",
                                              "Thurs", "Fri", "Satur"};
const char* const upper_month_names[12] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",
                                           "MAY",     "JUNE",     "JULY",      "AUGUST",
                                           "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
const char* const upper_weekday_names[7] = {"SUNDAY",   "MONDAY", "TUESDAY", "WEDNESDAY",
                                            "THURSDAY", "FRIDAY", "SATURDAY"};

namespace {

DateWarningHook date_warning_hook = nullptr;
const platform::StartValues kept(date_warning_hook);

constexpr DayNumber first_of_1990 = 7306;
// "Wednesday, September 30th, 2030" is 31 characters, and its closing null fills the 32.
constexpr std::size_t long_date_size = 32;
constexpr std::size_t date_form_size = 21;  // "September 30th, 2030"

}  // namespace

void set_date_warning_hook(DateWarningHook hook) { date_warning_hook = hook; }

char* long_date(DayNumber n, char* buffer, std::int16_t with_weekday) {
  // No date of the program lies before 1990; one that does is a fault
  // somewhere, worth telling, but the date is shown all the same.
  if (n < first_of_1990 && date_warning_hook != nullptr)
    date_warning_hook("bad date calculation ???, contact programmer asap", 3000);
  CalendarDate date{};
  split_day(n, date);
  const char* month = display_month_names[date.month - 1];
  if (with_weekday)
    std::snprintf(buffer, long_date_size, "%sday, %s %d%s, %d",
                  display_weekday_stems[date.weekday], month, date.day,
                  ordinal_suffix(date.day), date.year);
  else
    std::snprintf(buffer, long_date_size, "%s %d%s, %d", month, date.day,
                  ordinal_suffix(date.day), date.year);
  return buffer;
}

char* iso_date(DayNumber n, char* buffer) {
  CalendarDate date{};
  split_day(n, date);
  std::snprintf(buffer, 16, "%04d-%02d-%02d", date.year, date.month, date.day);
  return buffer;
}

// The last two digits decide: 111 gives 11 and so "th", 121 gives 21 and so "st". The value is
// widened before its sign is turned, since the smallest 32-bit number has no positive twin.
const char* ordinal_suffix(std::int32_t n) {
  const std::int64_t m = (n < 0 ? -static_cast<std::int64_t>(n) : n) % 100;  // 0..99
  if (m >= 4 && m <= 20) return "th";
  switch (m % 10) {
    case 1: return "st";
    case 2: return "nd";
    case 3: return "rd";
    default: return "th";
  }
}

// Works in place, and only a space starts a new word: "SEPTEMBER" becomes "September", while a
// letter after a hyphen is lowered.
char* capitalize_words(char* text) {
  bool word_start = true;
  for (char* c = text; *c != '\0'; ++c) {
    if (*c == ' ') {
      word_start = true;
      continue;
    }
    *c = word_start ? platform::ascii_upper(*c) : platform::ascii_lower(*c);
    word_start = false;
  }
  return text;
}

// An unknown form, or a named form with a month outside 1 to 12, returns the buffer untouched, so
// its earlier content is what the caller then reads.
char* write_date_form(char* buffer, std::int16_t form, std::int16_t month, std::int16_t day,
                      std::int16_t year, std::int16_t european) {
  if (form < 1 || form > 12) return buffer;
  const bool named = form >= 7 && form <= 9;
  if (named && (month < 1 || month > 12)) return buffer;
  const int yy = year % 100;
  // Written at full width first, so that odd values can never run past
  // the 21 bytes a date text holds.
  char out[64];
  // 5 July 2031 comes out as 070531, 050731, 310705 and 310507 in forms 1 to 4, 05-JUL-31 in 7,
  // JUL 05, 2031 in 8, July 5th, 2031 in 9 and 7 5 31 in 12.
  switch (form) {
    case 1: std::snprintf(out, sizeof out, "%02d%02d%02d", month, day, yy); break;
    case 2: std::snprintf(out, sizeof out, "%02d%02d%02d", day, month, yy); break;
    case 3: std::snprintf(out, sizeof out, "%02d%02d%02d", yy, month, day); break;
    case 4: std::snprintf(out, sizeof out, "%02d%02d%02d", yy, day, month); break;
    case 7:
      std::snprintf(out, sizeof out, "%02d-%.3s-%02d", day, upper_month_names[month - 1], yy);
      break;
    case 8:
      std::snprintf(out, sizeof out, "%.3s %02d, %04d", upper_month_names[month - 1], day,
                    year);
      break;
    case 9: {
      char name[16];
      // A copy, since capitalize_words changes its text and the table is constant.
      std::snprintf(name, sizeof name, "%s", upper_month_names[month - 1]);
      std::snprintf(out, sizeof out, "%s %d%s, %04d", capitalize_words(name), day,
                    ordinal_suffix(day), year);
      break;
    }
    case 12: std::snprintf(out, sizeof out, "%d %d %d", month, day, yy); break;
    default: {  // 5, 6 and the short form of the user's order, 10 and 11
      // Form 5 is month first and 6 day first whatever the setting; 10 and 11 follow european, so
      // 5 July 2031 is 05/07/31 with it and 07/05/31 without.
      const bool day_first = form == 6 || (form >= 10 && european);
      std::snprintf(out, sizeof out, "%02d/%02d/%02d", day_first ? day : month,
                    day_first ? month : day, yy);
      break;
    }
  }
  const std::size_t length = std::min(std::strlen(out), date_form_size - 1);
  std::memcpy(buffer, out, length);
  buffer[length] = '\0';
  return buffer;
}

}  // namespace calendar
