/*
 * Checks the line structure of an iCalendar or vCard text and finds the line to blame for a fault.
 * split_lines comes first: the other scans work on its numbered lines, which are views into the
 * caller's text, so that text must outlive them. check_frame matches BEGIN and END with a stack
 * and records the spans of the wanted components; property_line then searches such a span. The
 * scans for bad bytes are independent of the frame and return 0 when they find nothing.
 */
#include "interop/content_lines.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "interop/cp437_text.h"

namespace interop {
namespace {

// Trims the end only: a blank at the start marks a folded line and has to stay visible.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool name_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
}

// NAME or GROUP.NAME, then ';' parameters or ':' at once; the colon may
// stand on a folded continuation when the parameters are long. An empty
// group or name ("." at either end) is refused here: the vCard library
// does not survive one.
bool content_line(std::string_view head, bool colon_later) {
  // "item1.TEL;TYPE=HOME:5" reads "item1" in the first round, steps over the dot, reads "TEL" in
  // the second and stops at ';'. A second dot, as in "a.b.c:1", stops the scan on a character that
  // is neither ':' nor ';' and is refused.
  std::size_t i = 0;
  for (int part = 0; part < 2; ++part) {
    const std::size_t start = i;
    while (i < head.size() && name_char(head[i])) ++i;
    if (i == start) return false;
    if (part == 0 && i < head.size() && head[i] == '.') ++i;
    else break;
  }
  if (i == head.size()) return colon_later;
  if (head[i] != ':' && head[i] != ';') return false;
  return head.find(':', i) != std::string_view::npos || colon_later;
}

bool same_nocase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Looked for without a copy of the line: every content line is asked.
bool quoted_printable(std::string_view head) {
  constexpr std::string_view kWord = "QUOTED-PRINTABLE";
  // Only the part before the first colon counts, so a value that mentions the word does not switch
  // the decoding rule on. Without a colon the whole line is searched.
  const std::string_view params = head.substr(0, head.find(':'));
  for (std::size_t i = 0; i + kWord.size() <= params.size(); ++i)
    if (starts_with_nocase(params.substr(i), kWord)) return true;
  return false;
}

}  // namespace

std::vector<Line> split_lines(std::string_view text) {
  std::vector<Line> lines;
  lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  int number = 0;
  // A final line break adds no empty line: "a\nb\n" gives two lines, "a\n\n" gives "a" and an
  // empty one. Empty text gives none.
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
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

bool starts_with_nocase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && strncasecmp(s.data(), prefix.data(), prefix.size()) == 0;
}

// The stack holds the components still open, innermost last. The first fault ends the walk, and
// the frame then still carries the spans found so far, perhaps one whose end is 0; error has to be
// looked at before items.
Frame check_frame(const std::vector<Line>& lines, std::string_view outer, std::string_view item) {
  Frame f;
  const auto fail = [&f](std::string what, int line) {
    f.error = std::move(what);
    f.error_line = line;
    return f;
  };
  struct Open {
    std::string_view name;  // as written; names compare without case
    int line;
  };
  std::vector<Open> open;
  const std::string outer_name = upper(outer), item_name = upper(item);
  // Depth at which an item counts: 2 for a VEVENT directly inside VCALENDAR, 1 when cards are both
  // outer and item. A component of that name nested deeper gets no span.
  const std::size_t item_depth = outer_name == item_name ? 1 : 2;
  bool any = false, qp_soft_break = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    // Comes before the other tests, because the rest of such a value may begin with a blank or
    // look like a BEGIN or END line.
    if (qp_soft_break) {  // the rest of a quoted-printable value
      qp_soft_break = !line.text.empty() && trimmed(line.text).ends_with('=');
      continue;
    }
    if (continuation(line)) {
      if (open.empty()) return fail("a folded line outside BEGIN:" + outer_name, line.number);
      continue;
    }
    const std::string_view text = trimmed(line.text);
    if (text.empty()) continue;
    if (starts_with_nocase(text, "BEGIN:")) {
      const std::string_view name = text.substr(6);
      if (open.empty() && !same_nocase(name, outer_name))
        return fail("BEGIN:" + upper(name) + " outside BEGIN:" + outer_name, line.number);
      if (open.empty()) ++f.outers;
      open.push_back({name, line.number});
      if (same_nocase(name, item_name) && open.size() == item_depth)
        f.items.push_back({line.number, 0});
      any = true;
      continue;
    }
    if (starts_with_nocase(text, "END:")) {
      const std::string_view name = text.substr(4);
      if (open.empty()) return fail("END:" + upper(name) + " without its BEGIN", line.number);
      // END has to close the innermost component: END:VEVENT while a VALARM is open fails here,
      // and the message names the line of that VALARM's BEGIN.
      if (!same_nocase(open.back().name, name))
        return fail("END:" + upper(name) + " where BEGIN:" + upper(open.back().name) + " of line " +
                        std::to_string(open.back().line) + " is open",
                    line.number);
      // Tested before the pop, while the stack still has the depth at which BEGIN recorded the
      // span.
      if (same_nocase(name, item_name) && open.size() == item_depth) f.items.back().end = line.number;
      open.pop_back();
      continue;
    }
    if (open.empty()) return fail("a line outside BEGIN:" + outer_name, line.number);
    const bool folded = i + 1 < lines.size() && continuation(lines[i + 1]);
    if (!content_line(text, folded))
      return fail("not a content line (NAME:VALUE)", line.number);
    qp_soft_break = quoted_printable(text) && text.ends_with('=');
  }
  if (!open.empty())
    return fail("BEGIN:" + upper(open.back().name) + " without its END (the file ends)",
                open.back().line);
  // Reached by a text that is empty or has only blank lines, so no line can be blamed.
  if (!any) return fail("no BEGIN:" + outer_name, 0);
  return f;
}

int property_line(const std::vector<Line>& lines, const Span& span, std::string_view name) {
  for (int n = span.begin; n <= span.end && n <= static_cast<int>(lines.size()); ++n) {
    // Line numbers start at 1 and run without gaps, so line n is at index n - 1; lines must be the
    // whole result of split_lines.
    const Line& line = lines[static_cast<std::size_t>(n - 1)];
    if (continuation(line)) continue;
    std::string_view text = line.text;
    const std::size_t dot = text.find('.');
    const std::size_t stop = text.find_first_of(";:");
    // A dot is a group's only before the first ';' or ':': "item1.EMAIL:x" loses "item1.",
    // "SUMMARY:v1.2" stays whole.
    if (dot != std::string_view::npos && dot < stop) text.remove_prefix(dot + 1);  // a group
    // The character after the name must end it, or a search for "N" would stop at "NOTE:".
    if (starts_with_nocase(text, name) && text.size() > name.size() &&
        (text[name.size()] == ':' || text[name.size()] == ';'))
      return n;
  }
  return span.begin;
}

std::string_view without_byte_order_mark(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  return text;
}

int non_utf8_line(const std::vector<Line>& lines) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (utf8_error_at(lines[i].text) == std::string_view::npos) continue;
    // Only a line that fails alone is unfolded with its neighbours.
    std::size_t first = i;
    while (first > 0 && continuation(lines[first])) --first;
    std::string logical(lines[first].text);
    std::size_t last = first + 1;
    for (; last < lines.size() && continuation(lines[last]); ++last) logical.append(lines[last].text.substr(1));
    if (utf8_error_at(logical) != std::string_view::npos) return lines[i].number;
    // Goes to the last line of the unfolded group; the loop's own step then moves past it.
    i = last - 1;
  }
  return 0;
}

int control_byte_line(const std::vector<Line>& lines) {
  for (const Line& line : lines)
    for (char c : line.text) {
      // Where char is signed, the bytes of UTF-8 characters would be negative and pass for control
      // bytes without the cast.
      const auto b = static_cast<unsigned char>(c);
      if ((b < 0x20 && b != '\t') || b == 0x7F) return line.number;
    }
  return 0;
}

}  // namespace interop
