#include "sync/ical_codec.h"

#include <libical/ical.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "calendar/holiday_rules.h"
#include "interop/cp437_text.h"
#include "interop/ical_event.h"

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

// An event over several days: the list holds one day per event.
bool several_days(icalcomponent* vevent) {
  icaltimetype start = icalcomponent_get_dtstart(vevent);
  icaltimetype end = icalcomponent_get_dtend(vevent);  // from DURATION too
  if (icaltime_is_null_time(start) || icaltime_is_null_time(end)) return false;
  if (!start.is_date) {
    // A timed event ending at midnight still belongs to its first day.
    icaltime_adjust(&end, 0, 0, 0, -1);
    start.is_date = end.is_date = 1;
    return icaltime_compare_date_only(end, start) > 0;
  }
  icaltime_adjust(&start, 1, 0, 0, 0);
  return icaltime_compare_date_only(end, start) > 0;
}

}  // namespace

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
  out.summary = summary ? summary : "(no title)";
  if (const char* uid = icalcomponent_get_uid(events[0])) out.uid = uid;
  out.kind = DecodedItem::kCannotHold;
  if (events.size() > 1) {
    out.reason = "a repeat with changed occurrences";
    return out;
  }
  out.yearly = repeats_yearly(events[0]);
  if (several_days(events[0])) {
    out.reason = "lasts several days";
    return out;
  }
  interop::VeventReading reading = interop::vevent_to_event(events[0]);
  if (!reading.held) {
    out.reason = reading.error.empty() ? reading.skipped : reading.error;
    return out;
  }
  // The holidays of the fill carry their own rules (Easter as dates).
  if (!holiday_of(reading.record.description) && repeats_otherwise(events[0])) {
    out.reason = "repeats other than yearly";
    return out;
  }
  out.kind = DecodedItem::kHeld;
  out.record = reading.record;
  return out;
}

std::string IcalCodec::new_uid(const EventRecord& event) { return interop::event_uid(event); }

std::string IcalCodec::text(const EventRecord& event) { return interop::cp437_to_utf8(event.description); }

}  // namespace caldav
