#include "interop/ical_event.h"

#include <strings.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <map>

#include "calendar/day_number.h"
#include "calendar/holiday_rules.h"
#include "calendar/settings.h"
#include "interop/cp437_text.h"
#include "platform/clock.h"

namespace interop {
namespace {

constexpr const char* kReferenceYear = "X-VELMOR-REFERENCE-YEAR";
constexpr const char* kOwnEvent = "X-VELMOR-EVENT";
constexpr const char* kByDay[7] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};
// A yearly rule is followed this far at most: enough for a daily-looking
// rule from 1800 to 2069, and a bound for a hostile one.
constexpr int kMaxOccurrences = 200000;

std::uint64_t fnv1a(std::uint64_t h, const void* data, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ULL;
  return h;
}

icaltimetype date_value(DayNumber n) {
  CalendarDate d{};
  split_day(n, d);
  icaltimetype t = icaltime_null_date();
  t.year = d.year;
  t.month = d.month;
  t.day = d.day;
  return t;
}

icaltimetype date_after(icaltimetype t) {
  icaltime_adjust(&t, 1, 0, 0, 0);
  return t;
}

void add_x(icalcomponent* c, const char* name, const char* value) {
  icalproperty* p = icalproperty_new_x(value);
  icalproperty_set_x_name(p, name);
  icalcomponent_add_property(c, p);
}

const char* x_value(icalcomponent* c, const char* name) {
  for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_X_PROPERTY); p;
       p = icalcomponent_get_next_property(c, ICAL_X_PROPERTY)) {
    const char* n = icalproperty_get_x_name(p);
    if (n && strcasecmp(n, name) == 0) return icalproperty_get_x(p);
  }
  return nullptr;
}

bool has_word(const char* description, const char* word) {
  std::string lower(description);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.find(word) != std::string::npos;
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
    case HolidayRule::kElection:
      std::snprintf(text, sizeof text, "FREQ=YEARLY;BYMONTH=%d;BYDAY=%s;BYMONTHDAY=2,3,4,5,6,7,8",
                    rule.month, kByDay[rule.weekday]);
      break;
    case HolidayRule::kEaster:
      return {};  // no RRULE can say it
  }
  return text;
}

void add_repeats(icalcomponent* vevent, const HolidayRule& rule, DayNumber date) {
  if (rule.kind != HolidayRule::kEaster) {
    icalcomponent_add_property(
        vevent, icalproperty_new_rrule(icalrecurrencetype_from_string(holiday_rrule(rule).c_str())));
    return;
  }
  // Easter of every later year the list can hold, each as a date of its own.
  const DayNumber saved_today = today_day;
  CalendarDate d{};
  split_day(date, d);
  for (std::int16_t y = static_cast<std::int16_t>(d.year + 1); y <= last_valid_year; ++y) {
    today_day = date_to_day(1, 1, y);
    const DayNumber easter = easter_sunday(y);
    if (easter == 0) break;
    icaldatetimeperiodtype rdate{};
    rdate.time = date_value(easter);
    rdate.period = icalperiodtype_null_period();
    icalcomponent_add_property(vevent, icalproperty_new_rdate(rdate));
  }
  today_day = saved_today;
}

bool real_date(int year, int month, int day) {
  if (month < 1 || month > 12 || day < 1 || day > 31) return false;
  return std::chrono::year_month_day{std::chrono::year{year},
                                     std::chrono::month{static_cast<unsigned>(month)},
                                     std::chrono::day{static_cast<unsigned>(day)}}
      .ok();
}

// The date a DTSTART or an occurrence stands for on this machine: a UTC time
// is taken in the local zone, any other as written in its own zone.
icaltimetype local_date(icaltimetype t) {
  if (!t.is_date && icaltime_is_utc(t)) {
    if (const auto local = platform::local_time_of(icaltime_as_timet(t))) {
      t.year = local->year;
      t.month = local->month;
      t.day = local->day;
    }
  }
  t.is_date = 1;
  t.hour = t.minute = t.second = 0;
  t.zone = nullptr;
  return t;
}

DayNumber day_of(icaltimetype t) {
  if (t.year < first_valid_year || t.year > last_valid_year) return 0;
  return date_to_day(static_cast<std::int16_t>(t.day), static_cast<std::int16_t>(t.month),
                     static_cast<std::int16_t>(t.year));
}

// Days before the event its first alarm rings: 0 for one at or after the
// start, rounded up so the reminder never comes later than the alarm.
std::int16_t advance_from_alarm(icalcomponent* vevent, icaltimetype start) {
  icalcomponent* alarm = icalcomponent_get_first_component(vevent, ICAL_VALARM_COMPONENT);
  if (!alarm) return default_advance_days;
  icalproperty* trigger_prop = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
  if (!trigger_prop) return default_advance_days;
  const icaltriggertype trigger = icalproperty_get_trigger(trigger_prop);
  long long seconds_before;
  if (!icaltime_is_null_time(trigger.time)) {
    const icaltimetype at = local_date(trigger.time);
    seconds_before = (static_cast<long long>(icaltime_as_timet(local_date(start))) -
                      static_cast<long long>(icaltime_as_timet(at)));
  } else {
    seconds_before = -static_cast<long long>(icaldurationtype_as_int(trigger.duration));
  }
  if (seconds_before <= 0) return 0;
  const long long days = (seconds_before + 86399) / 86400;
  return static_cast<std::int16_t>(days > 45 ? 45 : days);
}

// The first occurrence of a yearly rule on or after today, within 2069.
DayNumber next_occurrence(const icalrecurrencetype& rule, icaltimetype start) {
  icalrecur_iterator* it = icalrecur_iterator_new(rule, start);
  if (!it) return 0;
  DayNumber found = 0;
  for (int k = 0; k < kMaxOccurrences; ++k) {
    const icaltimetype t = icalrecur_iterator_next(it);
    if (icaltime_is_null_time(t)) break;
    const icaltimetype d = local_date(t);
    if (d.year > last_valid_year) break;
    const DayNumber n = day_of(d);
    if (n != 0 && n >= today_day) {
      found = n;
      break;
    }
  }
  icalrecur_iterator_free(it);
  return found;
}

}  // namespace

std::string event_uid(const EventRecord& event) {
  std::uint64_t h = 1469598103934665603ULL;
  if (const HolidayRule* rule = holiday_of(event.description)) {
    h = fnv1a(h, rule->name, std::strlen(rule->name));
  } else {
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

std::vector<std::string> event_uids(const std::vector<EventRecord>& events) {
  std::vector<std::string> uids;
  uids.reserve(events.size());
  std::map<std::string, int> seen;
  for (const EventRecord& e : events) {
    std::string uid = event_uid(e);
    const int n = ++seen[uid];
    if (n > 1) uid += "-" + std::to_string(n);
    uids.push_back(std::move(uid));
  }
  return uids;
}

icalcomponent* event_to_vevent(const EventRecord& event, const std::string& uid) {
  icalcomponent* vevent = icalcomponent_new_vevent();
  const std::string summary = cp437_to_utf8(event.description);
  const icaltimetype start = date_value(event.remind_date);
  icalcomponent_add_property(vevent, icalproperty_new_uid(uid.c_str()));
  icalcomponent_add_property(vevent,
                             icalproperty_new_dtstamp(icaltime_current_time_with_zone(
                                 icaltimezone_get_utc_timezone())));
  icalcomponent_add_property(vevent, icalproperty_new_dtstart(start));
  icalcomponent_add_property(vevent, icalproperty_new_dtend(date_after(start)));
  icalcomponent_add_property(vevent, icalproperty_new_summary(summary.c_str()));
  icalcomponent_add_property(vevent, icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));
  if (event.reference_year != -1) {
    char year[8], line[32];
    std::snprintf(year, sizeof year, "%d", event.reference_year);
    std::snprintf(line, sizeof line, "%s %d", has_word(event.description, "birthday") ? "Born" : "Since",
                  event.reference_year);
    icalcomponent_add_property(vevent, icalproperty_new_description(line));
    add_x(vevent, kReferenceYear, year);
  }
  add_x(vevent, kOwnEvent, "TRUE");
  if (const HolidayRule* rule = holiday_of(event.description))
    add_repeats(vevent, *rule, event.remind_date);

  icalcomponent* alarm = icalcomponent_new_valarm();
  icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
  icalcomponent_add_property(alarm, icalproperty_new_description(summary.c_str()));
  icaltriggertype trigger{};
  trigger.time = icaltime_null_time();
  trigger.duration = icaldurationtype_from_int(-event.advance_days * 86400);
  icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
  icalcomponent_add_component(vevent, alarm);
  return vevent;
}

VeventReading vevent_to_event(icalcomponent* vevent) {
  VeventReading r;
  if (const char* uid = icalcomponent_get_uid(vevent)) r.uid = uid;
  icalproperty* start_prop = icalcomponent_get_first_property(vevent, ICAL_DTSTART_PROPERTY);
  if (!start_prop) {
    r.skipped = "no start date";
    return r;
  }
  const icaltimetype start = icalcomponent_get_dtstart(vevent);
  if (icaltime_is_null_time(start) || !real_date(start.year, start.month, start.day)) {
    r.error = "not a date: " + std::string(icalproperty_get_value_as_string(start_prop));
    return r;
  }

  const char* summary = icalcomponent_get_summary(vevent);
  const Cp437Text text = utf8_to_cp437(summary ? summary : "");
  if (!text.valid) {
    r.error = "a SUMMARY that is not UTF-8";
    return r;
  }
  const std::string description = fit_description(text.text);
  if (description.find_first_not_of(' ') == std::string::npos) {
    r.skipped = "no summary";
    return r;
  }
  r.approximated = text.approximated;
  r.cut = description.size() < text.text.size();

  const bool own = x_value(vevent, kOwnEvent) != nullptr;
  icalproperty* rrule_prop = icalcomponent_get_first_property(vevent, ICAL_RRULE_PROPERTY);
  const bool rdates = icalcomponent_get_first_property(vevent, ICAL_RDATE_PROPERTY) != nullptr;
  const icaltimetype first = local_date(start);
  DayNumber date = 0;
  bool yearly = false;
  if (own || (!rrule_prop && !rdates)) {
    date = day_of(first);
    if (date == 0) {
      r.skipped = first.year < first_valid_year ? "before 1970" : "after 2069";
      return r;
    }
  } else {
    const icalrecurrencetype rule = rrule_prop ? icalproperty_get_rrule(rrule_prop)
                                               : icalrecurrencetype{};
    if (!rrule_prop || rdates || rule.freq != ICAL_YEARLY_RECURRENCE || rule.interval > 1) {
      r.skipped = "repeats other than yearly";
      return r;
    }
    yearly = true;
    date = next_occurrence(rule, start);
    if (date == 0) {
      r.skipped = "no date from today until 2069";
      return r;
    }
  }

  std::int16_t reference_year = -1;
  if (const char* x = x_value(vevent, kReferenceYear)) {
    const int y = std::atoi(x);
    if (y >= 1800 && y <= today_date.year) reference_year = static_cast<std::int16_t>(y);
  } else if (yearly && first.year >= 1800 && first.year <= today_date.year) {
    reference_year = static_cast<std::int16_t>(first.year);
  }

  EventRecord& e = r.record;
  std::memcpy(e.description, description.data(), description.size());
  e.description[description.size()] = '\0';
  e.advance_days = advance_from_alarm(vevent, start);
  e.reference_year = reference_year;
  e.handled = 0;
  e.remind_date = date;
  e.notify_date = date - e.advance_days;
  e.reserved = 0;
  r.held = true;
  return r;
}

}  // namespace interop
