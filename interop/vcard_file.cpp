#include "interop/vcard_file.h"

#include <iconv.h>
#include <libical/ical.h>
#include <strings.h>
#include <vf_iface.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>

#include "calendar/day_number.h"
#include "calendar/settings.h"
#include "interop/content_lines.h"
#include "interop/cp437_text.h"

namespace interop {
namespace {

struct DateProperty {
  const char* name;
  const char* label;
};
constexpr DateProperty kDates[] = {
    {"BDAY", "Birthday: "}, {"ANNIVERSARY", "Anniversary: "}, {"X-ANNIVERSARY", "Anniversary: "}};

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

// A value in UTF-8: from the charset an old card names, unescaped as a
// TEXT value by libical where the card is 3.0 or later. False when the
// bytes are no text in that charset.
bool value_text(VF_PROP_T* prop, std::uint32_t index, bool escaped, std::string& out) {
  const char* raw = vf_get_prop_value_string(prop, index);
  out = raw ? raw : "";
  const char* charset = vf_find_charset(prop);
  if (charset && strcasecmp(charset, "UTF-8") != 0 && strcasecmp(charset, "US-ASCII") != 0 &&
      strcasecmp(charset, "ASCII") != 0 && !out.empty()) {
    iconv_t cd = iconv_open("UTF-8", charset);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    std::string converted(out.size() * 4 + 4, '\0');
    char* in = out.data();
    std::size_t in_left = out.size();
    char* put = converted.data();
    std::size_t put_left = converted.size();
    const std::size_t r = iconv(cd, &in, &in_left, &put, &put_left);
    iconv_close(cd);
    if (r == static_cast<std::size_t>(-1)) return false;
    converted.resize(converted.size() - put_left);
    out = std::move(converted);
  }
  if (utf8_error_at(out) != std::string_view::npos) return false;
  if (escaped && out.find('\\') != std::string::npos) {
    if (icalvalue* v = icalvalue_new_from_string(ICAL_TEXT_VALUE, out.c_str())) {
      out = icalvalue_get_text(v);
      icalvalue_free(v);
    }
  }
  return true;
}

VF_PROP_T* find(VF_OBJECT_T* card, const char* name) {
  VF_PROP_T* prop = nullptr;
  return vf_get_property(&prop, card, VFGP_FIND, nullptr, name, nullptr) ? prop : nullptr;
}

struct Card {
  VF_OBJECT_T* object;
  Span span;
};

// The name shown in the events: FN, else N's given and family names.
bool card_name(VF_OBJECT_T* card, bool escaped, std::string& name) {
  name.clear();
  if (VF_PROP_T* fn = find(card, "FN")) {
    if (!value_text(fn, 0, escaped, name)) return false;
  }
  if (name.find_first_not_of(' ') == std::string::npos) {
    if (VF_PROP_T* n = find(card, "N")) {
      std::string family, given;
      if (!value_text(n, 0, escaped, family) || !value_text(n, 1, escaped, given)) return false;
      name = given.empty() ? family : family.empty() ? given : given + " " + family;
    }
  }
  return true;
}

void fault(FileReading& out, std::string what, int line) {
  out.events.clear();
  out.error = std::move(what);
  out.error_line = line;
}

void read_card(const Card& card, const std::vector<Line>& lines, FileReading& out) {
  std::string version;
  if (VF_PROP_T* v = find(card.object, "VERSION")) version = vf_get_prop_value_string(v, 0) ? vf_get_prop_value_string(v, 0) : "";
  const bool escaped = version != "2.1" && version != "2.0";
  std::string name;
  bool have_name = false;
  for (const DateProperty& kind : kDates) {
    VF_PROP_T* prop = find(card.object, kind.name);
    if (!prop) continue;
    const int line = property_line(lines, card.span, kind.name);
    if (!have_name) {
      if (!card_name(card.object, escaped, name))
        return fault(out, "a name that is not text in its charset",
                     property_line(lines, card.span, "FN"));
      have_name = true;
    }
    VeventReading r;
    r.line = line;
    const char* raw = vf_get_prop_value_string(prop, 0);
    const CardDate date = parse_card_date(raw ? raw : "");
    if (date.is_date && !date.valid)
      return fault(out, std::string("not a date: ") + kind.name + ":" + (raw ? raw : ""), line);
    if (!date.is_date) {
      r.skipped = std::string(kind.name) + " is no date";
    } else if (name.find_first_not_of(' ') == std::string::npos) {
      r.skipped = "a card without a name";
    } else {
      const Cp437Text text = utf8_to_cp437(kind.label + name);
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
        e.remind_date = when;
        e.notify_date = when - e.advance_days;
        r.held = true;
        r.approximated = text.approximated;
        r.cut = description.size() < text.text.size();
      }
    }
    out.events.push_back(std::move(r));
  }
}

}  // namespace

FileReading read_vcards(std::string_view text) {
  FileReading out;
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

  std::string copy(text);
  VF_PARSER_T* parser = nullptr;
  VF_OBJECT_T* first = nullptr;
  bool parsed = vf_parse_init(&parser, &first);
  if (parsed) {
    parsed = vf_parse_text(parser, copy.data(), static_cast<int>(copy.size()));
    parsed = vf_parse_end(parser) && parsed;
  }
  std::unique_ptr<VF_OBJECT_T, void (*)(VF_OBJECT_T*)> cards(
      first, [](VF_OBJECT_T* o) { vf_delete_object(o, TRUE); });
  if (!parsed || !first) {
    fault(out, "not a vCard file", 0);
    return out;
  }
  std::size_t index = 0;
  VF_OBJECT_T* card = first;
  do {
    const Span span = index < frame.items.size() ? frame.items[index] : Span{0, 0};
    ++index;
    const char* type = vf_get_object_type(card);
    if (!type || strcasecmp(type, "VCARD") != 0) continue;
    read_card({card, span}, lines, out);
    if (!out.error.empty()) return out;
  } while (vf_get_next_object(&card));
  return out;
}

}  // namespace interop
