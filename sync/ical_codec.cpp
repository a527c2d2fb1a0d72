#include "sync/ical_codec.h"

#include <libical/ical.h>

#include <strings.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "calendar/day_number.h"
#include "calendar/holiday_rules.h"
#include "interop/cp437_text.h"
#include "interop/ical_event.h"
#include "platform/printable_text.h"

using namespace calendar;
using namespace store;

namespace caldav {
namespace {

struct ComponentFree {
  void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

bool repeats_yearly(icalcomponent* vevent) {
  icalproperty* rrule = icalcomponent_get_first_property(vevent, ICAL_RRULE_PROPERTY);
  return rrule && icalproperty_get_rrule(rrule).freq == ICAL_YEARLY_RECURRENCE;
}

// A repeat other than once a year. The interchange reads the list's own
// events by their start alone, so a phone that made one weekly would have
// the list keep one day and overwrite the repeat at its next change.
bool repeats_otherwise(icalcomponent* vevent) {
  if (icalcomponent_get_first_property(vevent, ICAL_RDATE_PROPERTY)) return true;
  icalproperty* rrule = icalcomponent_get_first_property(vevent, ICAL_RRULE_PROPERTY);
  if (!rrule) return false;
  const icalrecurrencetype rule = icalproperty_get_rrule(rrule);
  return rule.freq != ICAL_YEARLY_RECURRENCE || rule.interval > 1;
}

// The interchange's own properties: the reference year, and the mark of
// an item the list wrote.
constexpr const char* kReferenceYear = "X-VELMOR-REFERENCE-YEAR";
constexpr const char* kOwnEvent = "X-VELMOR-EVENT";

void remove_properties(icalcomponent* c, icalproperty_kind kind, const char* x_name = nullptr) {
  for (icalproperty* p = icalcomponent_get_first_property(c, kind); p;) {
    icalproperty* next = icalcomponent_get_next_property(c, kind);
    const char* name = x_name ? icalproperty_get_x_name(p) : nullptr;
    if (!x_name || (name && strcasecmp(name, x_name) == 0)) {
      icalcomponent_remove_property(c, p);
      icalproperty_free(p);
    }
    p = next;
  }
}

// The properties of kind (an X- one by name) of from, in place of to's.
void take_properties(icalcomponent* to, icalcomponent* from, icalproperty_kind kind,
                     const char* x_name = nullptr) {
  remove_properties(to, kind, x_name);
  for (icalproperty* p = icalcomponent_get_first_property(from, kind); p;
       p = icalcomponent_get_next_property(from, kind)) {
    const char* name = x_name ? icalproperty_get_x_name(p) : nullptr;
    if (!x_name || (name && strcasecmp(name, x_name) == 0))
      icalcomponent_add_property(to, icalproperty_new_clone(p));
  }
}

// Moves DTSTART and DTEND by days, keeping their times and zones.
void shift_dates(icalcomponent* vevent, int days) {
  if (icalproperty* p = icalcomponent_get_first_property(vevent, ICAL_DTSTART_PROPERTY)) {
    icaltimetype t = icalproperty_get_dtstart(p);
    icaltime_adjust(&t, days, 0, 0, 0);
    icalproperty_set_dtstart(p, t);
  }
  if (icalproperty* p = icalcomponent_get_first_property(vevent, ICAL_DTEND_PROPERTY)) {
    icaltimetype t = icalproperty_get_dtend(p);
    icaltime_adjust(&t, days, 0, 0, 0);
    icalproperty_set_dtend(p, t);
  }
}

int days_between(int year, int from_month, int from_day, int to_month, int to_day) {
  using namespace std::chrono;
  const sys_days from{year_month_day{std::chrono::year{year}, month{static_cast<unsigned>(from_month)},
                                     day{static_cast<unsigned>(from_day)}}};
  const sys_days to{year_month_day{std::chrono::year{year}, month{static_cast<unsigned>(to_month)},
                                   day{static_cast<unsigned>(to_day)}}};
  return static_cast<int>((to - from).count());
}

}  // namespace

std::string IcalCodec::encode_over(const std::string& current, const EventRecord& event, const std::string& uid,
                                   bool yearly) {
  const DecodedItem before = decode(current);
  Component calendar(icalparser_parse_string(current.c_str()));
  icalcomponent* vevent =
      calendar ? icalcomponent_get_first_component(calendar.get(), ICAL_VEVENT_COMPONENT) : nullptr;
  if (before.kind != DecodedItem::kHeld || !vevent) return encode(event, uid, yearly);
  const EventRecord& was = before.record;
  Component fresh(interop::event_to_vevent(event, uid));
  bool own = false;
  for (icalproperty* p = icalcomponent_get_first_property(vevent, ICAL_X_PROPERTY); p;
       p = icalcomponent_get_next_property(vevent, ICAL_X_PROPERTY))
    if (const char* name = icalproperty_get_x_name(p); name && strcasecmp(name, kOwnEvent) == 0) own = true;

  if (event.remind_date != was.remind_date) {
    if (before.yearly && !own) {
      // A repeat keeps its first year: only its day in the year moves.
      const icaltimetype start = icalcomponent_get_dtstart(vevent);
      CalendarDate to{}, from{};
      split_day(event.remind_date, to);
      split_day(was.remind_date, from);
      shift_dates(vevent, days_between(start.year, from.month, from.day, to.month, to.day));
    } else {
      shift_dates(vevent, event.remind_date - was.remind_date);
    }
  }
  if (std::strcmp(event.description, was.description) != 0) {
    const std::string old_summary = before.summary;
    icalcomponent_set_summary(vevent, icalcomponent_get_summary(fresh.get()));
    // An alarm that showed the old title shows the new one.
    for (icalcomponent* alarm = icalcomponent_get_first_component(vevent, ICAL_VALARM_COMPONENT); alarm;
         alarm = icalcomponent_get_next_component(vevent, ICAL_VALARM_COMPONENT)) {
      icalproperty* d = icalcomponent_get_first_property(alarm, ICAL_DESCRIPTION_PROPERTY);
      if (d && old_summary == icalproperty_get_description(d))
        icalproperty_set_description(d, icalcomponent_get_summary(fresh.get()));
    }
  }
  if (event.reference_year != was.reference_year) {
    take_properties(vevent, fresh.get(), ICAL_X_PROPERTY, kReferenceYear);
    if (own) take_properties(vevent, fresh.get(), ICAL_DESCRIPTION_PROPERTY);  // "Born 1990" is the list's
  }
  if (event.advance_days != was.advance_days) {
    icalcomponent* fresh_alarm = icalcomponent_get_first_component(fresh.get(), ICAL_VALARM_COMPONENT);
    icalcomponent* alarm = icalcomponent_get_first_component(vevent, ICAL_VALARM_COMPONENT);
    // The list's alarm rings at 09:00 of an all-day event; a timed one's
    // rings at its own time of day, whole days before.
    if (!icalcomponent_get_dtstart(vevent).is_date) {
      icaltriggertype whole_days{};
      whole_days.time = icaltime_null_time();
      whole_days.duration = icaldurationtype_from_int(-event.advance_days * 86400);
      icalproperty_set_trigger(icalcomponent_get_first_property(fresh_alarm, ICAL_TRIGGER_PROPERTY), whole_days);
    }
    if (alarm) take_properties(alarm, fresh_alarm, ICAL_TRIGGER_PROPERTY);
    else icalcomponent_add_component(vevent, icalcomponent_new_clone(fresh_alarm));
  }
  take_properties(vevent, fresh.get(), ICAL_DTSTAMP_PROPERTY);

  char* text = icalcomponent_as_ical_string_r(calendar.get());
  std::string out = text ? text : "";
  std::free(text);
  // Rules this cannot follow (a repeat by weekday, say): the list's event
  // whole rather than a wrong one.
  const DecodedItem after = decode(out);
  CalendarDate a{}, b{};
  split_day(after.record.remind_date, a);
  split_day(event.remind_date, b);
  const bool same_date = after.yearly ? a.month == b.month && a.day == b.day
                                      : after.record.remind_date == event.remind_date;
  if (after.kind != DecodedItem::kHeld || !same_date || after.record.advance_days != event.advance_days ||
      after.record.reference_year != event.reference_year ||
      std::strcmp(after.record.description, event.description) != 0)
    return encode(event, uid, yearly);
  return out;
}

std::string IcalCodec::encode(const EventRecord& event, const std::string& uid, bool yearly) {
  Component calendar(icalcomponent_new_vcalendar());
  icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
  icalcomponent_add_property(calendar.get(), icalproperty_new_prodid("-//VELMOR//velmor-cal sync//EN"));
  icalcomponent* vevent = interop::event_to_vevent(event, uid);
  // A phone's yearly event stays yearly when the list changes it.
  if (yearly && !repeats_yearly(vevent)) {
    icalrecurrencetype rule = icalrecurrencetype_from_string("FREQ=YEARLY");
    icalcomponent_add_property(vevent, icalproperty_new_rrule(rule));
  }
  icalcomponent_add_component(calendar.get(), vevent);
  char* text = icalcomponent_as_ical_string_r(calendar.get());
  std::string out = text ? text : "";
  std::free(text);
  return out;
}

DecodedItem IcalCodec::decode(const std::string& text) {
  DecodedItem out;
  Component calendar(icalparser_parse_string(text.c_str()));
  if (!calendar) {
    out.kind = DecodedItem::kCannotHold;
    out.reason = "not readable as iCalendar";
    out.summary = "(unreadable)";
    return out;
  }
  icalcomponent* root = calendar.get();
  std::vector<icalcomponent*> events;
  if (icalcomponent_isa(root) == ICAL_VEVENT_COMPONENT) {
    events.push_back(root);
  } else {
    for (icalcomponent* c = icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT); c;
         c = icalcomponent_get_next_component(root, ICAL_VEVENT_COMPONENT))
      events.push_back(c);
  }
  if (events.empty()) return out;  // a task or a note: no event
  const char* summary = icalcomponent_get_summary(events[0]);
  // One line of a message: a line break in it would pass for a line of the sync's own.
  out.summary = summary ? platform::printable_text(summary) : "(no title)";
  if (const char* uid = icalcomponent_get_uid(events[0])) out.uid = uid;
  out.kind = DecodedItem::kCannotHold;
  if (events.size() > 1) {
    out.reason = "a repeat with changed occurrences";
    return out;
  }
  out.yearly = repeats_yearly(events[0]);
  if (interop::lasts_several_days(events[0])) {
    out.reason = "lasts several days";
    return out;
  }
  interop::VeventReading reading = interop::vevent_to_event(events[0]);
  if (!reading.held) {
    out.reason = reading.error.empty() ? reading.skipped : reading.error;
    return out;
  }
  // The holidays of the fill carry their own rules (Easter as dates).
  if (!is_holiday(reading.record.description) && repeats_otherwise(events[0])) {
    out.reason = "repeats other than yearly";
    return out;
  }
  out.kind = DecodedItem::kHeld;
  out.record = reading.record;
  return out;
}

std::string IcalCodec::new_uid(const EventRecord& event) { return interop::event_uid(event, list_tag_); }

std::string IcalCodec::text(const EventRecord& event) { return interop::cp437_to_utf8(event.description); }

}  // namespace caldav
