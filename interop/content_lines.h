#pragma once
// The frame of an iCalendar or vCard file, line by line, before a library
// parses it: the library closes what is left open without a word and takes
// lines that are no content lines, and a truncated or damaged file must
// change nothing. The values themselves are left to the libraries.
#include <string>
#include <string_view>
#include <vector>

namespace interop {

struct Line {
  std::string_view text;  // without the line break
  int number;             // 1-based
};

std::vector<Line> split_lines(std::string_view text);

// A physical line that continues the one before it (folded with a blank).
bool continuation(const Line& line);

bool starts_with_nocase(std::string_view s, std::string_view prefix);

struct Span {
  int begin;  // the BEGIN line
  int end;    // its END line
};

struct Frame {
  std::vector<Span> items;  // the components named item directly in the outer one
  int outers = 0;           // the outer components (VCALENDARs) of the file
  std::string error;
  int error_line = 0;
};

// Checks that every BEGIN has its END, in order, that nothing but blank
// lines stands outside the outer components, and that each line is a
// content line (NAME[;PARAMS]:VALUE). Quoted-printable values of old vCards
// continue on the next line after a final '='. outer is "VCALENDAR" or
// "VCARD"; item the component whose spans are wanted ("VEVENT" inside,
// "VCARD" for the cards themselves).
Frame check_frame(const std::vector<Line>& lines, std::string_view outer, std::string_view item);

// The first line within the span whose property name is name (a group
// prefix such as "item1." allowed), or the span's BEGIN line.
int property_line(const std::vector<Line>& lines, const Span& span, std::string_view name);

// The text without the UTF-8 byte order mark Windows tools put first.
std::string_view without_byte_order_mark(std::string_view text);

// The first line of a logical line (the physical ones unfolded) that is
// not UTF-8 text, or 0: a fold may split a character's bytes.
int non_utf8_line(const std::vector<Line>& lines);

// The first line holding a control byte (not tab), or 0.
int control_byte_line(const std::vector<Line>& lines);

}  // namespace interop
