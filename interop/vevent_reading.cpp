// A VEVENT read back as one event of the list: vevent_to_event and
// lasts_several_days of ical_event.h.
#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "calendar/day_number.h"
#include "calendar/holiday_rules.h"
#include "calendar/settings.h"
#include "interop/cp437_text.h"
#include "interop/ical_event.h"
#include "interop/ical_event_parts.h"
#include "platform/clock.h"
#include "store/due_rules.h"

using namespace calendar;
using namespace store;

namespace interop {
namespace {

using namespace vevent_parts;

// A yearly rule is followed this far at most: enough for a daily-looking
// rule from 1800 to 2069, and a bound for a hostile one.
constexpr int kMaxOccurrences = 200000;

const char* x_value(icalcomponent* c, const char* name) {
  for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_X_PROPERTY); p;
       p = icalcomponent_get_next_property(c, ICAL_X_PROPERTY)) {
    const char* n = icalproperty_get_x_name(p);
    if (n && strcasecmp(n, name) == 0) return icalproperty_get_x(p);
  }
  return nullptr;
}

bool real_date(int year, int month, int day) {
  if (month < 1 || month > 12 || day < 1 || day > 31) return false;
  return std::chrono::year_month_day{std::chrono::year{year},
                                     std::chrono::month{static_cast<unsigned>(month)},
                                     std::chrono::day{static_cast<unsigned>(day)}}
      .ok();
}

using Days = std::chrono::sys_days;

Days civil(int year, int month, int day) {
  return Days{std::chrono::year_month_day{std::chrono::year{year},
                                          std::chrono::month{static_cast<unsigned>(month)},
                                          std::chrono::day{static_cast<unsigned>(day)}}};
}

// The user's day of a moment: the day the user's clock shows then.
Days local_day_of(std::int64_t when) {
  const auto local = platform::local_time_of(when);
  if (!local) return civil(1970, 1, 1);
  return civil(local->year, local->month, local->day);
}

// The moment a time stands for: in its own zone (UTC, a VTIMEZONE of the
// file or one of libical's), else on the user's clock (a floating time, and
// a date at the user's midnight).
std::int64_t moment_of(icaltimetype t) {
  if (!t.is_date && t.zone) return icaltime_as_timet_with_zone(t, t.zone);
  if (t.is_date) return platform::local_moment(t.year, t.month, t.day, 0, 0, 0);
  return platform::local_moment(t.year, t.month, t.day, t.hour, t.minute, t.second);
}

// The day a DTSTART or an occurrence falls on for the user: a timed one in
// the user's zone whatever zone it is given in, a floating one and a date
// as written.
icaltimetype local_date(icaltimetype t) {
  if (!t.is_date && t.zone) {
    const std::chrono::year_month_day d{local_day_of(moment_of(t))};
    t.year = static_cast<int>(d.year());
    t.month = static_cast<int>(static_cast<unsigned>(d.month()));
    t.day = static_cast<int>(static_cast<unsigned>(d.day()));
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

// The user's day some seconds after t: on the user's clock for a date (from
// its midnight) and a floating time, without asking the zone rules.
Days day_after(icaltimetype t, long long seconds) {
  if (!t.is_date && t.zone) return local_day_of(moment_of(t) + seconds);
  const long long wall = (t.is_date ? 0 : t.hour * 3600LL + t.minute * 60 + t.second) + seconds;
  const long long days = wall >= 0 ? wall / 86400 : -((-wall + 86399) / 86400);
  return civil(t.year, t.month, t.day) + std::chrono::days{days};
}

bool placeholder_alarm(icalcomponent* alarm) {
  icalproperty* action = icalcomponent_get_first_property(alarm, ICAL_ACTION_PROPERTY);
  if (!action) return false;
  const char* text = icalproperty_get_value_as_string(action);
  return icalproperty_get_action(action) == ICAL_ACTION_NONE || (text && strcasecmp(text, "NONE") == 0);
}

// Days before the event's day on which its first real alarm rings, on the
// user's clock: 30 minutes before a morning appointment is the same day,
// 15:00 the day before is one. Placeholders are passed over: ACTION:NONE,
// and a fixed moment before the event's first year (one app writes 1976).
std::int16_t advance_from_alarm(icalcomponent* vevent, icaltimetype start) {
  const icaltimetype first = local_date(start);
  const Days event_day = civil(first.year, first.month, first.day);
  for (icalcomponent* alarm = icalcomponent_get_first_component(vevent, ICAL_VALARM_COMPONENT); alarm;
       alarm = icalcomponent_get_next_component(vevent, ICAL_VALARM_COMPONENT)) {
    if (placeholder_alarm(alarm)) continue;
    icalproperty* trigger_prop = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
    if (!trigger_prop) continue;
    const icaltriggertype trigger = icalproperty_get_trigger(trigger_prop);
    Days rings;
    if (!icaltime_is_null_time(trigger.time)) {
      if (trigger.time.year < start.year) continue;
      rings = local_day_of(moment_of(trigger.time));
    } else {
      icaltimetype base = start;
      icalparameter* related = icalproperty_get_first_parameter(trigger_prop, ICAL_RELATED_PARAMETER);
      if (related && icalparameter_get_related(related) == ICAL_RELATED_END) {
        const icaltimetype end = icalcomponent_get_dtend(vevent);
        if (!icaltime_is_null_time(end)) base = end;
        else if (start.is_date) base = date_after(start);
      }
      rings = day_after(base, icaldurationtype_as_int(trigger.duration));
    }
    const long days = (event_day - rings).count();
    return static_cast<std::int16_t>(days < 0 ? 0 : days > 45 ? 45 : days);
  }
  return default_advance_days;
}

// An event over several days: the list holds one day an event. A timed one
// of a day at most (an evening that goes on past midnight) belongs to the
// day it starts on.
bool several_days(icalcomponent* vevent, icaltimetype start) {
  icaltimetype end = icalcomponent_get_dtend(vevent);  // from DURATION too
  if (icaltime_is_null_time(end)) return false;
  if (start.is_date) return icaltime_compare_date_only(end, date_after(start)) > 0;
  return moment_of(end) - moment_of(start) > 24 * 60 * 60;
}

bool one_value(const short* values, short expected) {
  return values[0] == expected && values[1] == ICAL_RECURRENCE_ARRAY_MAX;
}
bool no_values(const short* values) { return values[0] == ICAL_RECURRENCE_ARRAY_MAX; }
int value_count(const short* values, int size) {
  int n = 0;
  while (n < size && values[n] != ICAL_RECURRENCE_ARRAY_MAX) ++n;
  return n;
}

// Whether a yearly rule gives one fixed day a year: its start's month and
// day, or those named once each.
bool fixed_day_rule(const icalrecurrencetype& rule, icaltimetype start) {
  return no_values(rule.by_day) && no_values(rule.by_year_day) && no_values(rule.by_week_no) &&
         no_values(rule.by_set_pos) &&
         (no_values(rule.by_month) || one_value(rule.by_month, static_cast<short>(start.month))) &&
         (no_values(rule.by_month_day) || one_value(rule.by_month_day, static_cast<short>(start.day)));
}

bool more_than_one_day(const icalrecurrencetype& rule) {
  return value_count(rule.by_month, ICAL_BY_MONTH_SIZE) > 1 ||
         value_count(rule.by_month_day, ICAL_BY_MONTHDAY_SIZE) > 1 ||
         value_count(rule.by_year_day, ICAL_BY_YEARDAY_SIZE) > 1 ||
         (value_count(rule.by_day, ICAL_BY_DAY_SIZE) > 1 && no_values(rule.by_month_day));
}

bool same_values(const short* a, const short* b, int size) {
  for (int i = 0; i < size; ++i) {
    if (a[i] != b[i]) return false;
    if (a[i] == ICAL_RECURRENCE_ARRAY_MAX) return true;
  }
  return true;
}

// The holiday of the list whose rule the yearly rule is, or null.
const HolidayRule* holiday_with_rule(const icalrecurrencetype& rule) {
  for (const HolidayRule& h : holiday_table) {
    if (h.kind == HolidayRule::kFixed || h.kind == HolidayRule::kEaster) continue;
    const icalrecurrencetype r = icalrecurrencetype_from_string(holiday_rrule(h).c_str());
    if (same_values(rule.by_month, r.by_month, ICAL_BY_MONTH_SIZE) &&
        same_values(rule.by_day, r.by_day, ICAL_BY_DAY_SIZE) &&
        same_values(rule.by_month_day, r.by_month_day, ICAL_BY_MONTHDAY_SIZE) &&
        no_values(rule.by_year_day) && no_values(rule.by_week_no) && no_values(rule.by_set_pos))
      return &h;
  }
  return nullptr;
}

// The days of the event's dates given by kind (EXDATE or RDATE), in the
// user's days.
std::vector<DayNumber> listed_days(icalcomponent* vevent, icalproperty_kind kind) {
  std::vector<DayNumber> days;
  for (icalproperty* p = icalcomponent_get_first_property(vevent, kind); p;
       p = icalcomponent_get_next_property(vevent, kind)) {
    icaltimetype t = kind == ICAL_EXDATE_PROPERTY ? icalproperty_get_exdate(p)
                                                  : icalproperty_get_rdate(p).time;
    if (kind == ICAL_RDATE_PROPERTY && icaltime_is_null_time(t))
      t = icalproperty_get_rdate(p).period.start;
    if (icaltime_is_null_time(t)) continue;
    if (const DayNumber n = day_of(local_date(t))) days.push_back(n);
  }
  return days;
}

struct Occurrences {
  std::vector<DayNumber> upcoming;  // from today until 2069, in order
  bool ended = false;               // the rule ran out before today
};

// The yearly rule's occurrences from today on, without its EXDATEs and with
// its RDATEs: COUNT and UNTIL are the iterator's.
Occurrences occurrences_of(icalcomponent* vevent, const icalrecurrencetype& rule, icaltimetype start) {
  Occurrences out;
  const std::vector<DayNumber> excluded = listed_days(vevent, ICAL_EXDATE_PROPERTY);
  const auto wanted = [&](DayNumber n) {
    return n != 0 && n >= today_day && std::find(excluded.begin(), excluded.end(), n) == excluded.end();
  };
  bool reached_today = false;
  if (icalrecur_iterator* it = icalrecur_iterator_new(rule, start)) {
    for (int k = 0; k < kMaxOccurrences; ++k) {
      const icaltimetype t = icalrecur_iterator_next(it);
      if (icaltime_is_null_time(t)) break;
      const icaltimetype d = local_date(t);
      if (d.year > last_valid_year) {
        reached_today = true;
        break;
      }
      const DayNumber n = day_of(d);
      if (n != 0 && n >= today_day) reached_today = true;
      if (wanted(n)) out.upcoming.push_back(n);
    }
    icalrecur_iterator_free(it);
  }
  for (DayNumber n : listed_days(vevent, ICAL_RDATE_PROPERTY))
    if (wanted(n)) out.upcoming.push_back(n);
  std::sort(out.upcoming.begin(), out.upcoming.end());
  out.upcoming.erase(std::unique(out.upcoming.begin(), out.upcoming.end()), out.upcoming.end());
  out.ended = out.upcoming.empty() && !reached_today;
  return out;
}

bool cancelled(icalcomponent* vevent) {
  icalproperty* status = icalcomponent_get_first_property(vevent, ICAL_STATUS_PROPERTY);
  return status && icalproperty_get_status(status) == ICAL_STATUS_CANCELLED;
}

// The list's description of the summary; false when it is no text.
bool set_description(VeventReading& r, const char* utf8) {
  const Cp437Text text = utf8_to_cp437(utf8);
  if (!text.valid) return false;
  const std::string description = fit_description(text.text);
  std::memcpy(r.record.description, description.data(), description.size());
  r.record.description[description.size()] = '\0';
  r.approximated = text.approximated;
  r.cut = cut_to_fit(text.text);
  if (r.approximated) r.original = utf8;
  return true;
}

}  // namespace

bool lasts_several_days(icalcomponent* vevent) {
  const icaltimetype start = icalcomponent_get_dtstart(vevent);
  return !icaltime_is_null_time(start) && several_days(vevent, start);
}

namespace {

// The VEVENT's UID, start, description and override day, and the checks
// that skip it before its date is looked at; false when the reading ends
// here (r says why).
bool read_head(icalcomponent* vevent, bool own, VeventReading& r, icaltimetype& start) {
  if (const char* uid = icalcomponent_get_uid(vevent)) r.uid = uid;
  icalproperty* start_prop = icalcomponent_get_first_property(vevent, ICAL_DTSTART_PROPERTY);
  if (!start_prop) {
    r.skipped = "no start date";
    return false;
  }
  start = icalcomponent_get_dtstart(vevent);
  if (icaltime_is_null_time(start) || !real_date(start.year, start.month, start.day)) {
    r.error = "not a date: " + std::string(icalproperty_get_value_as_string(start_prop));
    return false;
  }

  const char* summary = icalcomponent_get_summary(vevent);
  const char* framed = own ? x_value(vevent, kListDescription) : nullptr;
  if (!set_description(r, framed ? framed : summary ? summary : "")) {
    r.error = "a SUMMARY that is not UTF-8";
    return false;
  }
  if (std::string_view(r.record.description).find_first_not_of(' ') == std::string_view::npos) {
    r.skipped = "no summary";
    return false;
  }
  if (icalproperty* id = icalcomponent_get_first_property(vevent, ICAL_RECURRENCEID_PROPERTY)) {
    const icaltimetype t = icalproperty_get_recurrenceid(id);
    r.recurrence_day = icaltime_is_null_time(t) ? 0 : day_of(local_date(t));
    if (r.recurrence_day == 0) r.recurrence_day = -1;  // still an override, of no day the list has
  }
  if (cancelled(vevent)) {
    r.skipped = "cancelled";
    return false;
  }
  if (!own && several_days(vevent, start)) {
    r.skipped = "lasts several days";
    return false;
  }
  return true;
}

// A repeat's next date from today on, with what the reading keeps of its
// rule; 0 when it is skipped (r says why).
DayNumber next_yearly_date(icalcomponent* vevent, icalproperty* rrule_prop, icaltimetype start,
                           icaltimetype first, VeventReading& r) {
  const icalrecurrencetype rule = rrule_prop ? icalproperty_get_rrule(rrule_prop)
                                             : icalrecurrencetype{};
  if (!rrule_prop || rule.freq != ICAL_YEARLY_RECURRENCE || rule.interval > 1) {
    r.skipped = "repeats other than yearly";
    return 0;
  }
  const HolidayRule* holiday = fixed_day_rule(rule, start) ? nullptr : holiday_with_rule(rule);
  if (!holiday && !fixed_day_rule(rule, start)) {
    r.skipped = more_than_one_day(rule) ? "yearly on more than one day"
                                        : "yearly on a day that moves, not one fixed day a year";
    return 0;
  }
  Occurrences dates = occurrences_of(vevent, rule, start);
  if (dates.upcoming.empty()) {
    r.skipped = dates.ended ? "ended" : "no date from today until 2069";
    return 0;
  }
  const DayNumber date = dates.upcoming.front();
  if (!r.uid.empty()) r.upcoming = std::move(dates.upcoming);
  r.yearly = true;
  r.leap_day = !holiday && first.month == 2 && first.day == 29;
  r.holiday = holiday ? holiday->name : nullptr;
  return date;
}

// The year the list counts from: the list's own property, else a yearly
// event's first year; -1 when there is none or it lies ahead.
std::int16_t reference_year_of(icalcomponent* vevent, const VeventReading& r, icaltimetype first) {
  if (const char* x = x_value(vevent, kReferenceYear)) {
    const int y = std::atoi(x);
    if (y >= 1800 && y <= today_date.year) return static_cast<std::int16_t>(y);
  } else if (r.yearly && r.holiday == nullptr && first.year >= 1800 && first.year <= today_date.year) {
    return static_cast<std::int16_t>(first.year);
  }
  return -1;
}

}  // namespace

VeventReading vevent_to_event(icalcomponent* vevent) {
  VeventReading r;
  const bool own = x_value(vevent, kOwnEvent) != nullptr;
  icaltimetype start{};
  if (!read_head(vevent, own, r, start)) return r;

  icalproperty* rrule_prop = icalcomponent_get_first_property(vevent, ICAL_RRULE_PROPERTY);
  const bool rdates = icalcomponent_get_first_property(vevent, ICAL_RDATE_PROPERTY) != nullptr;
  const icaltimetype first = local_date(start);
  DayNumber date = 0;
  if (own || (!rrule_prop && !rdates)) {
    date = day_of(first);
    if (date == 0) {
      r.skipped = first.year < first_valid_year ? "before 1970" : "after 2069";
      return r;
    }
    r.past = !own && date < today_day;
  } else {
    date = next_yearly_date(vevent, rrule_prop, start, first, r);
    if (date == 0) return r;
  }

  const std::int16_t reference_year = reference_year_of(vevent, r, first);
  if (own && (reference_year != -1 || is_holiday(r.record.description))) r.yearly = true;

  EventRecord& e = r.record;
  e.advance_days = advance_from_alarm(vevent, start);
  e.reference_year = reference_year;
  e.handled = 0;
  set_remind_date(e, date);
  e.reserved = 0;
  r.held = true;
  return r;
}

}  // namespace interop
