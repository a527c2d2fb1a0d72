/*
 * Keeps today as a date, a day number and a text; set_today derives the last two from the first,
 * so writing today_date alone leaves them stale.
 */
#include "calendar/settings.h"

#include <cstdio>

#include "calendar/day_number.h"
#include "platform/start_state.h"

namespace calendar {

TodayDate today_date = {1970, 1, 1};
std::int32_t today_day = 0;
char today_text[9] = "";
std::int16_t european_order = 0;

namespace {
const platform::StartValues kept(today_date, today_day, today_text, european_order);
}  // namespace

bool set_today(TodayDate date) {
  today_date = date;
  today_day = date_to_day(date.day, date.month, date.year);
  format_today_text();
  return today_day != 0;
}

void format_today_text() {
  unsigned first = european_order ? today_date.day : today_date.month;
  unsigned second = european_order ? today_date.month : today_date.day;
  // The remainders keep each part to two digits, so eight characters and the terminator exactly
  // fill today_text: 16 December 2026 gives 12/16/26, or 16/12/26 when european_order is nonzero.
  std::snprintf(today_text, sizeof today_text, "%02u/%02u/%02u", first % 100, second % 100,
                static_cast<unsigned>(today_date.year) % 100);
}

}  // namespace calendar
