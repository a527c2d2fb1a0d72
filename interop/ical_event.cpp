/*
 * Builds a libical VEVENT from one record of the list and works out the UID it carries. The UID is
 * settled first: event_uids derives one for each record and numbers the repeats in list order, and
 * event_to_vevent then writes the UID it is handed without looking at it. Dates pass from day
 * numbers through date_value into date-only values, and a holiday the table knows also gets its
 * repeat from its rule. Each property or alarm added belongs to the component from then on, so
 * freeing the VEVENT frees the whole tree.
 */
#include "interop/ical_event.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <string_view>

#include "calendar/day_number.h"
#include "calendar/holiday_rules.h"
#include "interop/cp437_text.h"
#include "interop/ical_event_parts.h"
#include "store/event_identity.h"

using namespace calendar;
using namespace store;

namespace interop {
namespace vevent_parts {
namespace {

// Indexed by a rule's weekday, so Sunday is 0 and Saturday 6.
constexpr const char* kByDay[7] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};

}  // namespace

// Works on its own copy, and libical carries the overflow: 31 December gives 1 January of the next
// year.
icaltimetype date_after(icaltimetype t) {
  icaltime_adjust(&t, 1, 0, 0, 0);
  return t;
}

std::string holiday_rrule(const HolidayRule& rule) {
  char text[96];
  switch (rule.kind) {
    case HolidayRule::kFixed:
      std::snprintf(text, sizeof text, "FREQ=YEARLY;BYMONTH=%d;BYMONTHDAY=%d", rule.month, rule.day);
      break;
    case HolidayRule::kNth:
      std::snprintf(text, sizeof text, "FREQ=YEARLY;BYMONTH=%d;BYDAY=%d%s", rule.month, rule.n,
                    kByDay[rule.weekday]);
      break;
    case HolidayRule::kLast:
      std::snprintf(text, sizeof text, "FREQ=YEARLY;BYMONTH=%d;BYDAY=-1%s", rule.month,
                    kByDay[rule.weekday]);
      break;
    // The days 2 to 8 hold each weekday exactly once, so the rule picks one date a year: the
    // Tuesday after the first Monday. In a month that begins on a Tuesday this is the 8th, not the
    // 1st.
    case HolidayRule::kElection:
      std::snprintf(text, sizeof text, "FREQ=YEARLY;BYMONTH=%d;BYDAY=%s;BYMONTHDAY=2,3,4,5,6,7,8",
                    rule.month, kByDay[rule.weekday]);
      break;
    case HolidayRule::kEaster:
      return {};  // no RRULE can say it
  }
  return text;
}

}  // namespace vevent_parts

namespace {

using namespace vevent_parts;

constexpr int kAlarmHour = 9;

// Takes the running hash and returns it, so that several fields can be chained into one. The bytes
// are read as unsigned: a signed byte above 7Fh would spread its sign through the upper bits.
std::uint64_t fnv1a(std::uint64_t h, const void* data, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ULL;
  return h;
}

// Starting from the null date keeps the value marked as a date without a time, which makes the
// event all-day.
icaltimetype date_value(DayNumber n) {
  CalendarDate d{};
  split_day(n, d);
  icaltimetype t = icaltime_null_date();
  t.year = d.year;
  t.month = d.month;
  t.day = d.day;
  return t;
}

void add_x(icalcomponent* c, const char* name, const char* value) {
  icalproperty* p = icalproperty_new_x(value);
  icalproperty_set_x_name(p, name);
  icalcomponent_add_property(c, p);
}

// Finds word anywhere, also inside a longer one, and word itself must be in lower case. The cast
// to unsigned char is needed because code page 437 letters can be negative as char, which tolower
// does not accept.
bool has_word(const char* description, const char* word) {
  std::string lower(description);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.find(word) != std::string::npos;
}

void add_repeats(icalcomponent* vevent, const HolidayRule& rule, DayNumber date) {
  if (rule.kind != HolidayRule::kEaster) {
    icalcomponent_add_property(
        vevent, icalproperty_new_rrule(icalrecurrencetype_from_string(holiday_rrule(rule).c_str())));
    return;
  }
  // Easter of every later year the list can hold, each as a date of its own.
  CalendarDate d{};
  split_day(date, d);
  // Starts a year after the event's own date, which DTSTART already gives.
  for (std::int16_t y = static_cast<std::int16_t>(d.year + 1); y <= last_valid_year; ++y) {
    const DayNumber easter = easter_sunday(y, date_to_day(1, 1, y));
    if (easter == 0) break;
    icaldatetimeperiodtype rdate{};
    rdate.time = date_value(easter);
    rdate.period = icalperiodtype_null_period();
    icalcomponent_add_property(vevent, icalproperty_new_rdate(rdate));
  }
}

}  // namespace

std::string event_uid(const EventRecord& event, std::string_view list_tag) {
  std::uint64_t h = 1469598103934665603ULL;
  if (const HolidayRule* rule = holiday_of(event.description)) {
    h = fnv1a(h, rule->name, std::strlen(rule->name));
  } else if (event.reserved != identity::kNoNumber && !list_tag.empty()) {
    return identity::number_uid(list_tag, event.reserved);
  } else {
    // The year of the date is left out of the key, so an event moved on to the same day of another
    // year keeps its UID.
    CalendarDate d{};
    split_day(event.remind_date, d);
    const std::int16_t key[3] = {d.month, d.day, event.reference_year};
    h = fnv1a(h, event.description, std::strlen(event.description));
    h = fnv1a(h, key, sizeof key);
  }
  char text[40];
  std::snprintf(text, sizeof text, "velmor-%016llx", static_cast<unsigned long long>(h));
  return text;
}

void make_unique(std::vector<std::string>& uids) {
  std::map<std::string, int> seen;
  for (std::string& uid : uids) {
    // Counted under the UID before any suffix, so three of "a" become "a", "a-2" and "a-3"; the
    // first keeps its plain form.
    const int n = ++seen[uid];
    if (n > 1) uid += "-" + std::to_string(n);
  }
}

std::vector<std::string> event_uids(const std::vector<EventRecord>& events, std::string_view list_tag) {
  std::vector<std::string> uids;
  uids.reserve(events.size());
  for (const EventRecord& e : events) uids.push_back(event_uid(e, list_tag));
  make_unique(uids);
  return uids;
}

icalcomponent* event_to_vevent(const EventRecord& event, const std::string& uid) {
  icalcomponent* vevent = icalcomponent_new_vevent();
  // Other apps show a holiday by its name; the list's frame travels in a
  // property of its own, for the way back, also for a name the table does
  // not know.
  const std::string summary = cp437_to_utf8(without_holiday_frame(event.description));
  const icaltimetype start = date_value(event.remind_date);
  icalcomponent_add_property(vevent, icalproperty_new_uid(uid.c_str()));
  icalcomponent_add_property(vevent,
                             icalproperty_new_dtstamp(icaltime_current_time_with_zone(
                                 icaltimezone_get_utc_timezone())));
  icalcomponent_add_property(vevent, icalproperty_new_dtstart(start));
  // DTEND is exclusive: an event on 24 December ends on the 25th.
  icalcomponent_add_property(vevent, icalproperty_new_dtend(date_after(start)));
  icalcomponent_add_property(vevent, icalproperty_new_summary(summary.c_str()));
  icalcomponent_add_property(vevent, icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));
  // -1 stands for no reference year.
  if (event.reference_year != -1) {
    char year[8], line[32];
    std::snprintf(year, sizeof year, "%d", event.reference_year);
    std::snprintf(line, sizeof line, "%s %d", has_word(event.description, "birthday") ? "Born" : "Since",
                  event.reference_year);
    icalcomponent_add_property(vevent, icalproperty_new_description(line));
    add_x(vevent, kReferenceYear, year);
  }
  add_x(vevent, kOwnEvent, "TRUE");
  if (is_holiday(event.description)) {
    icalcomponent_add_property(vevent, icalproperty_new_categories("Holidays"));
    add_x(vevent, kListDescription, cp437_to_utf8(event.description).c_str());
    // A framed name the table lacks gives null here: it keeps its category and description but
    // gets no repeat.
    if (const HolidayRule* holiday = holiday_of(event.description))
      add_repeats(vevent, *holiday, event.remind_date);
  }

  icalcomponent* alarm = icalcomponent_new_valarm();
  icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
  icalcomponent_add_property(alarm, icalproperty_new_description(summary.c_str()));
  icaltriggertype trigger{};
  // A null time makes libical write the trigger as a duration from DTSTART. Ten days' notice is
  // -864000 + 32400 = -831600 seconds, or -P9DT15H; no notice gives +9 hours, the morning of the
  // day itself.
  trigger.time = icaltime_null_time();
  // At 09:00 on the notice day, not at its midnight: -PT15H a day before.
  trigger.duration = icaldurationtype_from_int(-event.advance_days * 86400 + kAlarmHour * 3600);
  icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
  icalcomponent_add_component(vevent, alarm);
  return vevent;
}

}  // namespace interop
