#include "interop/ical_file.h"

#include <strings.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>
#include <thread>

#include "calendar/settings.h"
#include "interop/content_lines.h"
#include "interop/cp437_text.h"
#include "platform/files/whole_files.h"
#include "store/due_rules.h"

using namespace calendar;
using namespace store;

namespace interop {
namespace {

struct IcalFree {
  void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, IcalFree>;

// What libical reports of a property it removed that no app needs: an
// empty one (Google writes "DESCRIPTION:" and "LOCATION:"), or a private
// X- one it cannot read. An empty DTSTART is no such property: the event
// has no day then.
bool harmless_error(const char* text) {
  if (!text) return false;
  const std::string_view s = text;
  if (s.starts_with("No value for ")) return !s.starts_with("No value for DTSTART ");
  return s.find(" in X property.") != std::string_view::npos;
}

// Drops the harmless errors of c and its components; the first error left,
// or null when none is.
const char* first_error_text(icalcomponent* c) {
  const char* found = nullptr;
  for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_XLICERROR_PROPERTY); p;) {
    icalproperty* next = icalcomponent_get_next_property(c, ICAL_XLICERROR_PROPERTY);
    if (harmless_error(icalproperty_get_xlicerror(p))) {
      icalcomponent_remove_property(c, p);
      icalproperty_free(p);
    } else if (!found) {
      found = icalproperty_get_xlicerror(p);
    }
    p = next;
  }
  for (icalcomponent* child = icalcomponent_get_first_component(c, ICAL_ANY_COMPONENT); child;
       child = icalcomponent_get_next_component(c, ICAL_ANY_COMPONENT))
    if (const char* text = first_error_text(child); text && !found) found = text;
  return found;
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
    const char* text = c ? first_error_text(c.get()) : nullptr;
    if (!c || text) {
      out.status = platform::fail(text ? text : "not an iCalendar line");
      out.error_line = lines[i].number;
      return;
    }
  }
}

// The calendar's events; its to-dos and journal entries are counted.
int add_events(icalcomponent* calendar, std::vector<icalcomponent*>& vevents) {
  for (icalcomponent* e = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); e;
       e = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT))
    vevents.push_back(e);
  return icalcomponent_count_components(calendar, ICAL_VTODO_COMPONENT) +
         icalcomponent_count_components(calendar, ICAL_VJOURNAL_COMPONENT);
}

// A piece of the file libical parses on its own: the calendar's own lines
// (VTIMEZONEs among them) with a run of its VEVENTs, or the whole file.
struct Part {
  std::string_view source;  // its events in the file's text
  bool whole = false;
  bool unreadable = false;
  bool errors = false;
  std::string first_error;
  std::vector<VeventReading> events;
  int not_events = 0;
};

// The part's text is put together by the thread that parses it.
void read_part(Part& part, const std::string& frame_lines) {
  std::string piece;
  if (part.whole) {
    piece = part.source;
  } else {
    piece.reserve(frame_lines.size() + part.source.size() + 20);
    piece = frame_lines;
    piece.append(part.source);
    if (!piece.ends_with('\n')) piece += "\r\n";
    piece += "END:VCALENDAR\r\n";
  }
  Component root(icalparser_parse_string(piece.c_str()));
  if (!root) {
    part.unreadable = true;
    return;
  }
  if (const char* text = first_error_text(root.get())) {
    part.errors = true;
    part.first_error = text;
    return;
  }
  std::vector<icalcomponent*> vevents;
  if (icalcomponent_isa(root.get()) == ICAL_VCALENDAR_COMPONENT) {
    part.not_events += add_events(root.get(), vevents);
  } else {
    for (icalcomponent* c = icalcomponent_get_first_component(root.get(), ICAL_VCALENDAR_COMPONENT);
         c; c = icalcomponent_get_next_component(root.get(), ICAL_VCALENDAR_COMPONENT))
      part.not_events += add_events(c, vevents);
  }
  part.events.reserve(vevents.size());
  // libical's time zones are shared by every tree and filled in as they are
  // used (its own zones loaded, their changes worked out), without a lock
  // of their own: the events are read one part at a time, the parts parsed
  // side by side.
  static std::mutex zones;
  const std::lock_guard<std::mutex> hold(zones);
  for (icalcomponent* e : vevents) part.events.push_back(vevent_to_event(e));
}

// libical's parser takes most of an import's time: a large calendar is cut
// into parts of some dozens of events, each holding the calendar's own lines
// and a run of the events, parsed side by side. Small parts keep each
// parser's tree small, so its memory is used again while still in cache
// instead of growing the heap for the whole file. A file of several
// calendars stays whole.
std::vector<Part> split_parts(std::string_view text, const std::vector<Line>& lines,
                              const Frame& frame, std::string& frame_lines) {
  constexpr std::size_t kEventsToSplit = 2000;
  constexpr std::size_t kEventsPerPart = 64;
  std::vector<Part> parts;
  if (frame.outers != 1 || frame.items.size() < kEventsToSplit) {
    parts.emplace_back().source = text;
    parts.back().whole = true;
    return parts;
  }
  const auto offset = [&](int number) {  // where line number starts in text
    return static_cast<std::size_t>(lines[static_cast<std::size_t>(number - 1)].text.data() -
                                    text.data());
  };
  const auto after = [&](int number) {  // where the line after it starts
    return number < static_cast<int>(lines.size()) ? offset(number + 1) : text.size();
  };
  // The calendar's own lines: all outside the events but its last END.
  int last_end = static_cast<int>(lines.size());
  while (last_end > 0 && lines[static_cast<std::size_t>(last_end - 1)].text.find_first_not_of(" \t") ==
                             std::string_view::npos)
    --last_end;
  int n = 1;
  for (const Span& s : frame.items) {
    if (n < s.begin) frame_lines.append(text.substr(offset(n), offset(s.begin) - offset(n)));
    n = s.end + 1;
  }
  if (n < last_end) frame_lines.append(text.substr(offset(n), offset(last_end) - offset(n)));
  // A calendar whose own lines are long (many time zones) is cut into
  // fewer parts: parsed again with every part, they may add a quarter to
  // the text at most.
  const std::size_t events_text =
      std::max<std::size_t>(1, after(frame.items.back().end) - offset(frame.items.front().begin));
  const std::size_t per_part =
      std::max(kEventsPerPart, frame.items.size() * frame_lines.size() * 4 / events_text + 1);
  parts.reserve((frame.items.size() + per_part - 1) / per_part);
  for (std::size_t first = 0; first < frame.items.size(); first += per_part) {
    const std::size_t last = std::min(first + per_part, frame.items.size()) - 1;
    const std::size_t from = offset(frame.items[first].begin), to = after(frame.items[last].end);
    parts.emplace_back().source = text.substr(from, to - from);
  }
  return parts;
}

// Reads the parts on up to four threads, each taking the next part left.
void read_parts(std::vector<Part>& parts, const std::string& frame_lines) {
  const unsigned cores = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
  const std::size_t helpers_wanted = std::min<std::size_t>(cores, parts.size()) - 1;
  std::atomic<std::size_t> next{0};
  const auto work = [&parts, &next, &frame_lines] {
    for (std::size_t i = next++; i < parts.size(); i = next++) read_part(parts[i], frame_lines);
  };
  std::vector<std::thread> helpers;
  for (std::size_t i = 0; i < helpers_wanted; ++i) helpers.emplace_back(work);
  work();
  for (std::thread& t : helpers) t.join();
}

// A repeat's changed occurrences (RECURRENCE-ID) are one event with it: the
// occurrence each replaces leaves the repeat's dates and its own date, when
// it has one from today on, joins them. An override whose repeat the file
// lacks stays an event of its own.
void merge_overrides(std::vector<VeventReading>& events) {
  std::unordered_map<std::string, std::vector<std::size_t>> overrides;
  for (std::size_t i = 0; i < events.size(); ++i)
    if (events[i].recurrence_day != 0 && !events[i].uid.empty()) overrides[events[i].uid].push_back(i);
  if (overrides.empty()) return;
  std::vector<bool> merged(events.size(), false);
  for (VeventReading& master : events) {
    if (master.recurrence_day != 0) continue;
    const auto found = overrides.find(master.uid);
    if (found == overrides.end()) continue;
    std::set<DayNumber> dates(master.upcoming.begin(), master.upcoming.end());
    for (const std::size_t i : found->second) {
      merged[i] = true;
      dates.erase(events[i].recurrence_day);
      if (events[i].held && events[i].record.remind_date >= today_day) dates.insert(events[i].record.remind_date);
    }
    if (!master.held || master.upcoming.empty()) continue;
    if (dates.empty()) {
      master.held = false;
      master.skipped = "ended";
      continue;
    }
    set_remind_date(master.record, *dates.begin());
  }
  std::size_t kept = 0;
  for (std::size_t i = 0; i < events.size(); ++i) {
    events[i].upcoming.clear();
    if (!merged[i]) {
      if (kept != i) events[kept] = std::move(events[i]);
      ++kept;
    }
  }
  events.resize(kept);
}

}  // namespace

bool write_icalendar(const std::vector<EventRecord>& events,
                     const std::function<bool(std::string_view)>& put) {
  return write_icalendar(events, event_uids(events), put);
}

bool write_icalendar(const std::vector<EventRecord>& events, const std::vector<std::string>& uids,
                     const std::function<bool(std::string_view)>& put) {
  Component calendar(icalcomponent_new_vcalendar());
  icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
  icalcomponent_add_property(calendar.get(),
                             icalproperty_new_prodid("-//VELMOR//velmor-cal " VELMOR_VERSION "//EN"));
  icalcomponent_add_property(calendar.get(), icalproperty_new_calscale("GREGORIAN"));
  const auto text_of = [](icalcomponent* c) {
    char* text = icalcomponent_as_ical_string_r(c);
    std::string out(text ? text : "");
    std::free(text);
    return out;
  };
  // The calendar's own lines, without its END: the events go between.
  std::string head = text_of(calendar.get());
  constexpr std::string_view kEnd = "END:VCALENDAR\r\n";
  if (head.ends_with(kEnd)) head.resize(head.size() - kEnd.size());
  if (!put(head)) return false;
  for (std::size_t i = 0; i < events.size(); ++i) {
    Component vevent(event_to_vevent(events[i], uids[i]));
    if (!put(text_of(vevent.get()))) return false;
  }
  return put(kEnd);
}

std::string write_icalendar(const std::vector<EventRecord>& events) {
  std::string out;
  write_icalendar(events, [&out](std::string_view text) {
    out.append(text);
    return true;
  });
  return out;
}

IcalRead read_icalendar(std::string_view text) {
  IcalRead out;
  text = without_byte_order_mark(text);
  const std::vector<Line> lines = split_lines(text);
  if (const int line = control_byte_line(lines)) {
    out.status = platform::fail("a control byte, not text");
    out.error_line = line;
    return out;
  }
  if (const int line = non_utf8_line(lines)) {
    out.status = platform::fail("bytes that are not UTF-8 text");
    out.error_line = line;
    return out;
  }
  const Frame structure = check_frame(lines, "VCALENDAR", "VEVENT");
  if (!structure.error.empty()) {
    out.status = platform::fail(structure.error);
    out.error_line = structure.error_line;
    return out;
  }

  std::string frame_lines;
  std::vector<Part> parts = split_parts(text, lines, structure, frame_lines);
  read_parts(parts, frame_lines);

  for (const Part& part : parts) {
    if (part.unreadable) {
      out.status = platform::fail("not an iCalendar file");
      return out;
    }
  }
  for (const Part& part : parts) {
    if (!part.errors) continue;
    locate_error(lines, out);
    if (out.status) out.status = platform::fail(part.first_error.empty() ? "not an iCalendar file" : part.first_error);
    return out;
  }
  std::size_t i = 0;
  out.events.reserve(structure.items.size());
  for (Part& part : parts) {
    out.not_events += part.not_events;
    for (VeventReading& reading : part.events) {
      const Span* span = i < structure.items.size() ? &structure.items[i] : nullptr;
      ++i;
      if (span) reading.line = span->begin;
      if (!reading.error.empty()) {
        out.status = platform::fail(reading.error);
        out.error_line = span ? property_line(lines, *span, "DTSTART") : 0;
        out.events.clear();
        return out;
      }
      out.events.push_back(std::move(reading));
    }
  }
  merge_overrides(out.events);
  return out;
}

platform::Result write_icalendar_file(const std::string& path, const std::vector<EventRecord>& events,
                                      const std::vector<std::string>& uids) {
  platform::WholeWriter out(platform::WholeMode::keep_owner_and_mode);
  if (platform::Result opened = out.open(path); !opened) return opened;
  platform::Result written;
  write_icalendar(events, uids, [&](std::string_view text) {
    written = out.write(text);
    return written.ok();
  });
  if (!written) return written;
  return out.commit();
}

}  // namespace interop
