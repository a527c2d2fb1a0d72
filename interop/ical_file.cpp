#include "interop/ical_file.h"

#include <strings.h>

#include <cstdlib>
#include <memory>

#include "interop/content_lines.h"
#include "interop/cp437_text.h"

namespace interop {
namespace {

struct IcalFree {
  void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, IcalFree>;

const char* first_error_text(icalcomponent* c) {
  if (icalproperty* p = icalcomponent_get_first_property(c, ICAL_XLICERROR_PROPERTY))
    return icalproperty_get_xlicerror(p);
  for (icalcomponent* child = icalcomponent_get_first_component(c, ICAL_ANY_COMPONENT); child;
       child = icalcomponent_get_next_component(c, ICAL_ANY_COMPONENT))
    if (const char* text = first_error_text(child)) return text;
  return nullptr;
}

// The line libical refused: each content line tried alone in an event of
// its own. Only run once the whole file has failed, so its cost is no
// matter.
void locate_error(const std::vector<Line>& lines, IcalRead& out) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (continuation(lines[i])) continue;
    const std::string_view head = lines[i].text;
    if (head.empty() || starts_with_nocase(head, "BEGIN:") || starts_with_nocase(head, "END:"))
      continue;
    std::string probe = "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\n";
    probe.append(lines[i].text);
    probe += "\r\n";
    for (std::size_t j = i + 1; j < lines.size() && continuation(lines[j]); ++j) {
      probe.append(lines[j].text);
      probe += "\r\n";
    }
    probe += "END:VEVENT\r\nEND:VCALENDAR\r\n";
    Component c(icalparser_parse_string(probe.c_str()));
    if (!c || icalcomponent_count_errors(c.get()) > 0) {
      const char* text = c ? first_error_text(c.get()) : nullptr;
      out.error = text ? text : "not an iCalendar line";
      out.error_line = lines[i].number;
      return;
    }
  }
}

void add_events(icalcomponent* calendar, std::vector<icalcomponent*>& vevents) {
  for (icalcomponent* e = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); e;
       e = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT))
    vevents.push_back(e);
}

}  // namespace

std::string write_icalendar(const std::vector<EventRecord>& events) {
  Component calendar(icalcomponent_new_vcalendar());
  icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
  icalcomponent_add_property(calendar.get(),
                             icalproperty_new_prodid("-//VELMOR//velmor-cal " VELMOR_VERSION "//EN"));
  icalcomponent_add_property(calendar.get(), icalproperty_new_calscale("GREGORIAN"));
  const std::vector<std::string> uids = event_uids(events);
  for (std::size_t i = 0; i < events.size(); ++i)
    icalcomponent_add_component(calendar.get(), event_to_vevent(events[i], uids[i]));
  char* text = icalcomponent_as_ical_string_r(calendar.get());
  std::string out(text ? text : "");
  std::free(text);
  return out;
}

IcalRead read_icalendar(std::string_view text) {
  IcalRead out;
  const std::vector<Line> lines = split_lines(text);
  if (const int line = control_byte_line(lines)) {
    out.error = "a control byte, not text";
    out.error_line = line;
    return out;
  }
  for (const Line& line : lines) {
    if (utf8_error_at(line.text) != std::string_view::npos) {
      out.error = "bytes that are not UTF-8 text";
      out.error_line = line.number;
      return out;
    }
  }
  const Frame structure = check_frame(lines, "VCALENDAR", "VEVENT");
  if (!structure.error.empty()) {
    out.error = structure.error;
    out.error_line = structure.error_line;
    return out;
  }

  const std::string copy(text);
  Component root(icalparser_parse_string(copy.c_str()));
  if (!root) {
    out.error = "not an iCalendar file";
    return out;
  }
  if (icalcomponent_count_errors(root.get()) > 0) {
    locate_error(lines, out);
    if (out.error.empty()) {
      const char* error = first_error_text(root.get());
      out.error = error ? error : "not an iCalendar file";
    }
    return out;
  }

  std::vector<icalcomponent*> vevents;
  if (icalcomponent_isa(root.get()) == ICAL_VCALENDAR_COMPONENT) {
    add_events(root.get(), vevents);
  } else {
    for (icalcomponent* c = icalcomponent_get_first_component(root.get(), ICAL_VCALENDAR_COMPONENT);
         c; c = icalcomponent_get_next_component(root.get(), ICAL_VCALENDAR_COMPONENT))
      add_events(c, vevents);
  }
  out.events.reserve(vevents.size());
  for (std::size_t i = 0; i < vevents.size(); ++i) {
    VeventReading reading = vevent_to_event(vevents[i]);
    if (i < structure.items.size()) reading.line = structure.items[i].begin;
    if (!reading.error.empty()) {
      out.error = reading.error;
      out.error_line = i < structure.items.size()
                           ? property_line(lines, structure.items[i], "DTSTART")
                           : 0;
      out.events.clear();
      return out;
    }
    out.events.push_back(std::move(reading));
  }
  return out;
}

}  // namespace interop
