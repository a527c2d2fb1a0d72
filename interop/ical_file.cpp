#include "interop/ical_file.h"

#include <strings.h>

#include <cstdlib>
#include <memory>

#include "interop/cp437_text.h"

namespace interop {
namespace {

struct IcalFree {
  void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, IcalFree>;

struct Line {
  std::string_view text;  // without the line break
  int number;             // 1-based
};

bool starts_with_nocase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && strncasecmp(s.data(), prefix.data(), prefix.size()) == 0;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::vector<Line> split_lines(std::string_view text) {
  std::vector<Line> lines;
  int number = 0;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back({line, ++number});
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

bool continuation(const Line& line) {
  return !line.text.empty() && (line.text[0] == ' ' || line.text[0] == '\t');
}

struct Span {
  int begin;  // the BEGIN:VEVENT line
  int end;    // its END line
};

struct Structure {
  std::vector<Span> vevents;  // the VEVENTs directly in a VCALENDAR, in order
  std::string error;
  int error_line = 0;
};

// The BEGIN/END frame of the file, line by line: libical's parser closes
// what is left open without a word, and a truncated file must not pass.
Structure check_structure(const std::vector<Line>& lines) {
  Structure s;
  struct Open {
    std::string name;
    int line;
  };
  std::vector<Open> open;
  bool any = false;
  for (const Line& line : lines) {
    if (continuation(line)) {
      if (open.empty()) {
        s.error = "a folded line outside BEGIN:VCALENDAR";
        s.error_line = line.number;
        return s;
      }
      continue;
    }
    const std::string_view text = trimmed(line.text);
    if (text.empty()) continue;
    if (starts_with_nocase(text, "BEGIN:")) {
      std::string name(text.substr(6));
      for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (open.empty() && name != "VCALENDAR") {
        s.error = "BEGIN:" + name + " outside BEGIN:VCALENDAR";
        s.error_line = line.number;
        return s;
      }
      if (name == "VEVENT" && open.size() == 1) s.vevents.push_back({line.number, 0});
      open.push_back({std::move(name), line.number});
      any = true;
    } else if (starts_with_nocase(text, "END:")) {
      std::string name(text.substr(4));
      for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (open.empty() || open.back().name != name) {
        s.error = open.empty() ? "END:" + name + " without its BEGIN"
                               : "END:" + name + " where BEGIN:" + open.back().name + " of line " +
                                     std::to_string(open.back().line) + " is open";
        s.error_line = line.number;
        return s;
      }
      if (name == "VEVENT" && open.size() == 2) s.vevents.back().end = line.number;
      open.pop_back();
    } else if (open.empty()) {
      s.error = "a line outside BEGIN:VCALENDAR";
      s.error_line = line.number;
      return s;
    }
  }
  if (!open.empty()) {
    s.error = "BEGIN:" + open.back().name + " without its END (the file ends)";
    s.error_line = open.back().line;
  } else if (!any) {
    s.error = "no BEGIN:VCALENDAR";
  }
  return s;
}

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
    const std::string_view head = trimmed(lines[i].text);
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

int property_line(const std::vector<Line>& lines, const Span& span, std::string_view name) {
  for (int n = span.begin; n <= span.end && n <= static_cast<int>(lines.size()); ++n) {
    const Line& line = lines[static_cast<std::size_t>(n - 1)];
    if (!continuation(line) && starts_with_nocase(line.text, name)) return n;
  }
  return span.begin;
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
  for (const Line& line : lines) {
    for (char c : line.text) {
      const auto b = static_cast<unsigned char>(c);
      if ((b < 0x20 && b != '\t') || b == 0x7F) {
        out.error = "a control byte, not text";
        out.error_line = line.number;
        return out;
      }
    }
    if (utf8_error_at(line.text) != std::string_view::npos) {
      out.error = "bytes that are not UTF-8 text";
      out.error_line = line.number;
      return out;
    }
  }
  const Structure structure = check_structure(lines);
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
    if (!reading.error.empty()) {
      out.error = reading.error;
      out.error_line = i < structure.vevents.size()
                           ? property_line(lines, structure.vevents[i], "DTSTART")
                           : 0;
      out.events.clear();
      return out;
    }
    out.events.push_back(std::move(reading));
  }
  return out;
}

}  // namespace interop
