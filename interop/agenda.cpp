/*
 * Picks the events that belong on one day's agenda and renders them as terminal text or as JSON.
 * agenda_entries makes the choice once and keeps the day count and the due and holiday flags
 * beside a copy of each record, so both renderers work from the same results and need no date of
 * their own. Both send descriptions through shown_description, which turns code page 437 into
 * UTF-8.
 */
#include "interop/agenda.h"

#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string_view>

#include "calendar/date_format.h"
#include "calendar/day_number.h"
#include "calendar/holiday_rules.h"
#include "interop/cp437_text.h"
#include "store/due_rules.h"

using namespace calendar;
using namespace store;

namespace interop {
namespace {

constexpr const char* kWeekdays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

std::string iso_day(DayNumber n) {
  char text[16];
  return iso_date(n, text);
}

// "37 Years Old", "5th Anniversary", "3 Years Ago"; empty when none.
std::string age_words(const EventRecord& record) {
  char text[40];
  if (!age_text(record, text, sizeof text)) return {};
  std::string words = text;
  if (!words.empty() && words.back() == '.') words.pop_back();
  return words;
}

}  // namespace

std::string shown_description(const EventRecord& record) {
  const std::string_view text = record.description;
  // The frame comes off before the conversion, while its characters are still the codes 17 and 16.
  return cp437_to_utf8(is_holiday(record.description) ? without_holiday_frame(text) : text);
}

std::vector<AgendaEntry> agenda_entries(const std::vector<EventRecord>& events, int within_days,
                                        DayNumber today) {
  std::vector<AgendaEntry> out;
  for (const EventRecord& e : events) {
    const int days = e.remind_date - today;
    const bool due = is_due(e, today);
    // A negative within_days leaves only the due events. With 7, an event 3 days ahead is kept
    // even when not due, while one 2 days past stays only if is_due says so.
    if (!due && !(within_days >= 0 && days >= 0 && days <= within_days)) continue;
    out.push_back({e, days, due, is_holiday(e.description)});
  }
  return out;
}

std::string distance_words(int days) {
  if (days == 0) return "today";
  if (days == 1) return "tomorrow";
  if (days > 0) return "in " + std::to_string(days) + " days";
  return std::to_string(-days) + (days == -1 ? " day overdue" : " days overdue");
}

std::string agenda_text(const std::vector<AgendaEntry>& entries) {
  std::string out;
  for (const AgendaEntry& e : entries) {
    char head[64];
    // Padding to 16 lines up the descriptions; "1000 days overdue" has 17 characters and pushes
    // its own along.
    std::snprintf(head, sizeof head, "%s %s  %-16s ", iso_day(e.record.remind_date).c_str(),
                  kWeekdays[weekday_of(e.record.remind_date)], distance_words(e.days).c_str());
    out += head;
    out += shown_description(e.record);
    const std::string age = age_words(e.record);
    if (!age.empty()) out += "  (" + age + ")";
    if (e.holiday) out += "  (holiday)";
    out += '\n';
  }
  return out;
}

std::string agenda_json(const std::vector<AgendaEntry>& entries) {
  // An array from the start, so that no entries print as [] and not as null.
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const AgendaEntry& e : entries) {
    const EventRecord& r = e.record;
    const std::string age = age_words(r);
    // A reference_year of -1 means none. The 0 it gives here, like any difference that is not
    // positive, becomes null below.
    const int years = r.reference_year == -1 ? 0 : year_difference(r.remind_date, r.reference_year);
    list.push_back({
        {"date", iso_day(r.remind_date)},
        {"weekday", kWeekdays[weekday_of(r.remind_date)]},
        {"days", e.days},
        {"distance", distance_words(e.days)},
        {"description", shown_description(e.record)},
        {"holiday", e.holiday},
        {"due", e.due},
        {"notice", r.advance_days},
        {"reference_year", r.reference_year == -1 ? nlohmann::ordered_json() : nlohmann::ordered_json(r.reference_year)},
        {"years", years > 0 ? nlohmann::ordered_json(years) : nlohmann::ordered_json()},
        {"age", age.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(age)},
    });
  }
  // By default dump throws on a string that is not UTF-8, so the descriptions have to be converted
  // before this.
  return list.dump(2) + "\n";
}

}  // namespace interop
