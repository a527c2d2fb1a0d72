#include "interop/vcard_file.h"

#include <iconv.h>
#include <libical/ical.h>
#include <strings.h>

#include <chrono>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "calendar/day_number.h"
#include "calendar/settings.h"
#include "interop/content_lines.h"
#include "interop/cp437_text.h"
#include "store/due_rules.h"

using namespace calendar;
using namespace store;

namespace interop {
namespace {

struct DateProperty {
  const char* name;
  const char* label;
};
// The anniversaries of several apps' private properties; X-ABDATE's kind
// is its label's (the X-ABLabel of its group).
constexpr const char* kAnniversary = "Anniversary: ";
constexpr DateProperty kDates[] = {{"BDAY", "Birthday: "},
                                   {"ANNIVERSARY", kAnniversary},
                                   {"X-ANNIVERSARY", kAnniversary},
                                   {"X-MS-ANNIVERSARY", kAnniversary},
                                   {"X-EVOLUTION-ANNIVERSARY", kAnniversary},
                                   {"X-KADDRESSBOOK-X-ANNIVERSARY", kAnniversary},
                                   {"X-ABDATE", nullptr}};

struct CardDate {
  bool is_date = false;  // the text is a date at all
  bool valid = false;    // ... and one that exists
  int year = -1;         // -1: the card gives none
  int month = 0, day = 0;
};

bool digits(std::string_view s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

int number(std::string_view s) {
  int n = 0;
  for (char c : s) n = n * 10 + (c - '0');
  return n;
}

// 1990-04-15, 19900415, --0415, --04-15, each perhaps with a time after T.
CardDate parse_card_date(std::string_view text) {
  CardDate d;
  if (const std::size_t t = text.find_first_of("Tt"); t != std::string_view::npos)
    text = text.substr(0, t);
  std::string_view year, month, day;
  if (text.starts_with("--")) {
    text.remove_prefix(2);
    if (text.size() == 4) month = text.substr(0, 2), day = text.substr(2);
    else if (text.size() == 5 && text[2] == '-') month = text.substr(0, 2), day = text.substr(3);
    else return d;
  } else if (text.size() == 8) {
    year = text.substr(0, 4), month = text.substr(4, 2), day = text.substr(6);
  } else if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
    year = text.substr(0, 4), month = text.substr(5, 2), day = text.substr(8);
  } else {
    return d;
  }
  if ((!year.empty() && !digits(year)) || !digits(month) || !digits(day)) return d;
  d.is_date = true;
  d.year = year.empty() ? -1 : number(year);
  d.month = number(month);
  d.day = number(day);
  // A card without a year is checked against a leap year, so 29 February stands.
  const int check_year = d.year < 0 ? 2000 : d.year;
  d.valid = d.month >= 1 && d.month <= 12 && d.day >= 1 &&
            std::chrono::year_month_day{std::chrono::year{check_year},
                                        std::chrono::month{static_cast<unsigned>(d.month)},
                                        std::chrono::day{static_cast<unsigned>(d.day)}}
                .ok();
  return d;
}

// The first date of month and day on or after today, until 2069 (29
// February waits for a leap year).
DayNumber next_date(int month, int day) {
  for (int y = today_date.year; y <= last_valid_year; ++y) {
    const DayNumber n = date_to_day(static_cast<std::int16_t>(day), static_cast<std::int16_t>(month),
                                    static_cast<std::int16_t>(y));
    if (n != 0 && n >= today_day) return n;
  }
  return 0;
}

// One property of a card: its name without a group, the parameters that
// matter here and the raw value.
struct Property {
  std::string name;
  std::string group;  // upper case, empty when none
  std::string charset;
  bool quoted_printable = false;
  std::string value;
  int line = 0;
};

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Quoted-printable as old cards write it (RFC 2045): "=XX" is a byte; an
// "=" that starts no such pair stays as it is.
std::string decode_quoted_printable(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '=' && i + 2 < text.size()) {
      const int hi = hex_digit(text[i + 1]), lo = hex_digit(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// GROUP.NAME;PARAM=VALUE;BARE:VALUE, parameter values perhaps quoted.
bool split_property(std::string_view line, Property& p) {
  std::size_t i = 0;
  while (i < line.size() && line[i] != ';' && line[i] != ':') ++i;
  std::string_view name = line.substr(0, i);
  if (const std::size_t dot = name.find('.'); dot != std::string_view::npos) {
    p.group = upper(name.substr(0, dot));
    name.remove_prefix(dot + 1);
  }
  p.name = upper(name);
  while (i < line.size() && line[i] == ';') {
    const std::size_t start = ++i;
    bool quoted = false;
    while (i < line.size() && (quoted || (line[i] != ';' && line[i] != ':'))) {
      if (line[i] == '"') quoted = !quoted;
      ++i;
    }
    const std::string param = upper(line.substr(start, i - start));
    const std::size_t eq = param.find('=');
    const std::string key = eq == std::string::npos ? "" : param.substr(0, eq);
    std::string value = eq == std::string::npos ? param : param.substr(eq + 1);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    if ((key == "ENCODING" || key.empty()) && value == "QUOTED-PRINTABLE")
      p.quoted_printable = true;
    else if (key == "CHARSET")
      p.charset = value;
  }
  if (i >= line.size() || line[i] != ':') return false;
  p.value = std::string(line.substr(i + 1));
  return true;
}

// The bytes in UTF-8: from the charset an old card names (iconv), else
// they must be UTF-8 already. False when they are no text in that charset.
bool to_utf8(const std::string& charset, std::string& text) {
  if (!charset.empty() && charset != "UTF-8" && charset != "US-ASCII" && charset != "ASCII" &&
      !text.empty()) {
    iconv_t cd = iconv_open("UTF-8", charset.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    std::string converted(text.size() * 4 + 4, '\0');
    char* in = text.data();
    std::size_t in_left = text.size();
    char* put = converted.data();
    std::size_t put_left = converted.size();
    const std::size_t r = iconv(cd, &in, &in_left, &put, &put_left);
    iconv_close(cd);
    if (r == static_cast<std::size_t>(-1)) return false;
    converted.resize(converted.size() - put_left);
    text = std::move(converted);
  }
  return utf8_error_at(text) == std::string_view::npos;
}

// The component-th of the value's ';'-separated parts, in UTF-8 and
// unescaped as a TEXT value by libical where the card is 3.0 or later (an
// escaped ';' separates nothing).
bool value_text(const Property& p, std::size_t component, bool escaped, std::string& out) {
  const std::string raw = p.quoted_printable ? decode_quoted_printable(p.value) : p.value;
  std::vector<std::string> parts(1);
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (escaped && raw[i] == '\\' && i + 1 < raw.size()) {
      parts.back() += raw[i];
      parts.back() += raw[++i];
    } else if (raw[i] == ';') {
      parts.emplace_back();
    } else {
      parts.back() += raw[i];
    }
  }
  out = component < parts.size() ? parts[component] : std::string();
  if (!to_utf8(p.charset, out)) return false;
  if (escaped && out.find('\\') != std::string::npos) {
    if (icalvalue* v = icalvalue_new_from_string(ICAL_TEXT_VALUE, out.c_str())) {
      // A backslash before a letter of several bytes, which is no escape,
      // costs libical the first byte: then the text stays as written.
      std::string unescaped = icalvalue_get_text(v);
      icalvalue_free(v);
      if (utf8_error_at(unescaped) == std::string_view::npos) out = std::move(unescaped);
    }
  }
  return true;
}

struct Card {
  std::vector<Property> properties;
  Span span;
  const Property* find(const char* name, const std::string* group = nullptr) const {
    for (const Property& p : properties)
      if (p.name == name && (!group || p.group == *group)) return &p;
    return nullptr;
  }
};

// What an X-ABDATE stands for, by its group's X-ABLabel: the event's
// label, or null with why it is skipped ("a date labelled Graduation").
const char* labelled_kind(const Card& card, const Property& date, bool escaped, std::string& why) {
  const Property* label = date.group.empty() ? nullptr : card.find("X-ABLABEL", &date.group);
  std::string text;
  if (!label || !value_text(*label, 0, escaped, text) || text.empty()) {
    why = "a date without a label";
    return nullptr;
  }
  // An app's own labels are framed: _$!<Anniversary>!$_.
  if (text.starts_with("_$!<") && text.ends_with(">!$_") && text.size() > 8)
    text = text.substr(4, text.size() - 8);
  if (strcasecmp(text.c_str(), "Anniversary") == 0) return kAnniversary;
  why = "a date labelled " + text;
  return nullptr;
}

// The name shown in the events: FN, else N's given and family names.
bool card_name(const Card& card, bool escaped, std::string& name) {
  name.clear();
  if (const Property* fn = card.find("FN"))
    if (!value_text(*fn, 0, escaped, name)) return false;
  if (name.find_first_not_of(' ') == std::string::npos) {
    if (const Property* n = card.find("N")) {
      std::string family, given;
      if (!value_text(*n, 0, escaped, family) || !value_text(*n, 1, escaped, given)) return false;
      name = given.empty() ? family : family.empty() ? given : given + " " + family;
    }
  }
  return true;
}

void fault(FileReading& out, std::string what, int line) {
  out.events.clear();
  out.status = platform::fail(std::move(what));
  out.error_line = line;
}

void read_card(const Card& card, FileReading& out) {
  const Property* version = card.find("VERSION");
  const bool escaped = !version || (version->value != "2.1" && version->value != "2.0");
  std::string name;
  bool have_name = false;
  for (const DateProperty& kind : kDates) {
    for (const Property& prop : card.properties) {
      if (prop.name != kind.name) continue;
      if (!have_name) {
        if (!card_name(card, escaped, name)) {
          const Property* fn = card.find("FN");
          return fault(out, "a name that is not text in its charset",
                       fn ? fn->line : card.span.begin);
        }
        have_name = true;
      }
      VeventReading r;
      r.line = prop.line;
      const CardDate date = parse_card_date(prop.value);
      if (date.is_date && !date.valid)
        return fault(out, std::string("not a date: ") + kind.name + ":" + prop.value, prop.line);
      const char* label = kind.label ? kind.label : labelled_kind(card, prop, escaped, r.skipped);
      if (!label) {
        // r.skipped says which date it is
      } else if (!date.is_date) {
        r.skipped = std::string(kind.name) + " is no date";
      } else if (name.find_first_not_of(' ') == std::string::npos) {
        r.skipped = "a card without a name";
      } else {
        const std::string utf8 = label + name;
        const Cp437Text text = utf8_to_cp437(utf8);  // valid: checked above
        const std::string description = fit_description(text.text);
        const DayNumber when = next_date(date.month, date.day);
        if (when == 0) {
          r.skipped = "no date from today until 2069";
        } else {
          EventRecord& e = r.record;
          std::memcpy(e.description, description.data(), description.size());
          e.description[description.size()] = '\0';
          e.advance_days = default_advance_days;
          e.reference_year = date.year >= 1800 && date.year <= today_date.year
                                 ? static_cast<std::int16_t>(date.year)
                                 : std::int16_t{-1};
          set_remind_date(e, when);
          r.held = true;
          r.yearly = true;
          r.leap_day = date.month == 2 && date.day == 29;
          if (text.approximated) r.original = utf8;
          r.approximated = text.approximated;
          r.cut = cut_to_fit(text.text);
        }
      }
      out.events.push_back(std::move(r));
    }
  }
}

// Hands libical's line reader one physical line at a time, so that its
// unfolding gives the logical lines; blank lines carry nothing and are left
// out, so the n-th logical line begins at the n-th line that is no
// continuation.
struct LineFeed {
  const std::vector<Line>* lines;
  std::size_t next = 0;
  std::string current;
};

char* feed_line(char* out, std::size_t size, void* data) {
  auto* feed = static_cast<LineFeed*>(data);
  if (feed->current.empty()) {
    while (feed->next < feed->lines->size() && (*feed->lines)[feed->next].text.empty()) ++feed->next;
    if (feed->next >= feed->lines->size()) return nullptr;
    feed->current = std::string((*feed->lines)[feed->next++].text) + "\n";
  }
  const std::size_t n = std::min(size - 1, feed->current.size());
  std::memcpy(out, feed->current.data(), n);
  out[n] = '\0';
  feed->current.erase(0, n);
  return out;
}

}  // namespace

FileReading read_vcards(std::string_view text) {
  FileReading out;
  text = without_byte_order_mark(text);
  const std::vector<Line> lines = split_lines(text);
  if (const int line = control_byte_line(lines)) {
    fault(out, "a control byte, not text", line);
    return out;
  }
  const Frame frame = check_frame(lines, "VCARD", "VCARD");
  if (!frame.error.empty()) {
    fault(out, frame.error, frame.error_line);
    return out;
  }

  std::vector<int> starts;  // the first physical line of each logical line
  for (const Line& line : lines)
    if (!line.text.empty() && !continuation(line)) starts.push_back(line.number);

  icalparser* parser = icalparser_new();
  LineFeed feed{&lines, 0, {}};
  icalparser_set_gen_data(parser, &feed);
  std::vector<Card> cards;
  std::size_t logical = 0;
  bool qp_open = false;  // the last value is quoted-printable and ends in a soft break
  for (char* raw; (raw = icalparser_get_line(parser, feed_line)) != nullptr;) {
    // Each line is a new buffer, released as libical's own parse does.
    const std::string physical = raw;
    icalmemory_free_buffer(raw);
    std::string_view line = physical;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    if (line.empty()) continue;  // the reader's own start; blank lines were left out
    const int number = logical < starts.size() ? starts[logical] : 0;
    ++logical;
    if (qp_open && !cards.empty() && !cards.back().properties.empty()) {
      Property& p = cards.back().properties.back();
      p.value.pop_back();  // the soft break's "="
      p.value += line;
      qp_open = p.value.ends_with('=');
      continue;
    }
    if (starts_with_nocase(line, "BEGIN:")) {
      cards.push_back({{}, {number, 0}});
      continue;
    }
    if (starts_with_nocase(line, "END:")) {
      if (!cards.empty()) cards.back().span.end = number;
      continue;
    }
    Property p;
    if (cards.empty() || !split_property(line, p)) {
      icalparser_free(parser);
      fault(out, "not a content line (NAME:VALUE)", number);
      return out;
    }
    p.line = number;
    qp_open = p.quoted_printable && p.value.ends_with('=');
    cards.back().properties.push_back(std::move(p));
  }
  icalparser_free(parser);
  for (const Card& card : cards) {
    read_card(card, out);
    if (!out.status) return out;
  }
  return out;
}

}  // namespace interop
