/*
 * Turns a typed date into month, day and year. parse_date_text makes a trimmed copy of at most 20
 * characters and hands it to the readers in a fixed order: day offset, word, compact digits,
 * separated fields. Each reader that succeeds leaves its result in Fields as month, day, year,
 * whatever order was typed, so the year can be completed in one place at the end. Offsets and
 * words go through today_plus, which does its arithmetic on day numbers. Month lengths are not
 * checked here; check_date does that afterwards through valid_date.
 */
#include "calendar/date_parser.h"

#include <cstring>
#include <utility>

#include "calendar/date_format.h"
#include "calendar/day_number.h"
#include "platform/ascii_case.h"
#include "platform/clock.h"

namespace calendar {

namespace {

constexpr std::size_t max_text = 20;  // the longest output form
constexpr const char* whitespace = " \n\r\t";
// The blank must be in this set: normalise leaves blanks between words and turns commas into
// blanks, and read_separated splits on them.
constexpr const char* separators = " /-.\\?*!#$%&|+'\"~";

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// The terminator is ruled out first because strchr finds it in every set; without that test the
// skipping loops would run past the end of the text.
bool in_set(char c, const char* set) { return c != '\0' && std::strchr(set, c) != nullptr; }

// Case-blind comparison of the first count characters of a and b.
bool same_letters(const char* a, const char* b, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i)
    if (platform::ascii_upper(a[i]) != platform::ascii_upper(b[i])) return false;
  return true;
}

bool all_of(const char* s, bool (*test)(char)) {
  for (; *s != '\0'; ++s)
    if (!test(*s)) return false;
  return true;
}

// Digits to a number, held at 32767 so that no long run wraps into range.
std::int16_t number_of(const char* s, std::size_t length) {
  std::int32_t value = 0;
  for (std::size_t i = 0; i < length && is_digit(s[i]); ++i) {
    value = value * 10 + (s[i] - '0');
    // Tested after each digit, so value never exceeds 327679 and cannot overflow. Without the cap
    // 65542 would become 6 in 16 bits, a believable day.
    if (value > 32767) return 32767;
  }
  return static_cast<std::int16_t>(value);
}

// Whitespace trimmed and folded to single blanks, commas blanked. False when
// the result is empty or longer than the longest form.
bool normalise(const char* text, char (&out)[max_text + 1]) {
  while (in_set(*text, whitespace)) ++text;
  std::size_t length = 0;
  bool pending_blank = false;
  for (; *text != '\0'; ++text) {
    if (in_set(*text, whitespace)) {
      pending_blank = true;
      continue;
    }
    // A blank is held back until another character follows, so trailing whitespace is neither
    // copied nor counted towards the 20.
    const std::size_t needed = length + (pending_blank ? 2 : 1);
    if (needed > max_text) return false;
    if (pending_blank) out[length++] = ' ';
    pending_blank = false;
    // Commas are replaced after the folding, so "6, 1993" keeps two blanks in a row;
    // read_separated skips such runs.
    out[length++] = *text == ',' ? ' ' : *text;
  }
  out[length] = '\0';
  return length > 0;
}

// count is 2 when no year was typed; value[2] then means nothing.
struct Fields {
  std::int16_t value[3];
  int count;
};

// Today's local date moved by a number of calendar days (not seconds, so
// that a daylight-saving change cannot skip a day).
bool today_plus(const platform::LocalTime& now, std::int32_t days, Fields& fields) {
  // day_number adds nothing for years before 1970, so an earlier clock would pass for a day in
  // 1970.
  if (now.year < first_valid_year) return false;
  const DayNumber n = day_number(static_cast<std::int16_t>(now.month),
                                 static_cast<std::int16_t>(now.day),
                                 static_cast<std::int16_t>(now.year)) + days;
  if (n < 1) return false;
  CalendarDate date{};
  split_day(n, date);
  fields = {{date.month, date.day, date.year}, 3};
  return true;
}

bool read_offset(const char* s, Fields& fields) {
  const bool negative = *s == '-';
  if (negative) ++s;
  const std::size_t digits = std::strlen(s);
  // The limit of three digits leaves 1225 to read_digits, as 25 December.
  if (digits > 3 || !all_of(s, is_digit)) return false;
  const std::int16_t value = number_of(s, digits);  // 0..999
  return today_plus(platform::local_now(), negative ? -value : value, fields);
}

bool read_words(const char* s, std::int16_t prefer_future, Fields& fields) {
  const platform::LocalTime now = platform::local_now();
  const std::size_t length = std::strlen(s);
  if (length == 1) {
    switch (platform::ascii_upper(*s)) {
      case 'T': return today_plus(now, 0, fields);
      case 'N': return today_plus(now, 1, fields);
      case 'Y': return today_plus(now, -1, fields);
    }
  }
  for (std::int16_t w = 0; w < 7; ++w) {
    const char* name = upper_weekday_names[w];
    const bool full = length == std::strlen(name) && same_letters(s, name, length);
    if (!full && !((length == 2 || length == 3) && same_letters(s, name, length))) continue;
    // With today a Wednesday (3), "Mon" gives 1 - 3 = -2: two days ago, or five days ahead when
    // prefer_future is 1. Today's own weekday gives 0 and means today either way.
    std::int32_t k = w - now.weekday;  // -6..6
    if (prefer_future == 1) {
      if (k < 0) k += 7;
    } else if (k > 0) {
      k -= 7;
    }
    return today_plus(now, k, fields);
  }
  return false;
}

// Four digits are a month and day; six or eight add a two- or four-digit year. The year stands
// last, or first when digit_form is 3: "19930106" then has its pair at index 4 and its year at 0.
bool read_digits(const char* s, std::int16_t digit_form, std::int16_t european,
                 std::uint16_t& form, Fields& fields) {
  const std::size_t length = std::strlen(s);
  std::size_t year_digits = 0, first = 0;  // where the month/day pair starts
  if (length == 4) {
    form = 1;
  } else if (length == 6 || length == 8) {
    year_digits = length - 4;
    if (digit_form == 3) {
      form = 3;
      first = year_digits;
    } else {
      form = 1;
    }
  } else {
    return false;
  }
  std::int16_t month = number_of(s + first, 2), day = number_of(s + first + 2, 2);
  // European order swaps the pair and raises form 1 to 2 or 3 to 4, which is why the year-first
  // test below is form >= 3.
  if (european) {
    std::swap(month, day);
    ++form;
  }
  if (year_digits == 0) {
    fields = {{month, day, 0}, 2};
  } else {
    const std::size_t at = form >= 3 ? 0 : 4;
    fields = {{month, day, number_of(s + at, year_digits)}, 3};
  }
  return true;
}

// 1-12 for a month name (full, or its first three letters), else 0.
std::int16_t month_of(const char* token, std::size_t length, const char* const* names) {
  for (std::int16_t m = 0; m < 12; ++m) {
    const std::size_t full = std::strlen(names[m]);
    // With the name JANUARY, "Jan" and "January" match but "Janu" does not.
    if ((length == full || length == 3) && same_letters(token, names[m], length))
      return static_cast<std::int16_t>(m + 1);
  }
  return 0;
}

// Splits the text into two or three fields, of which the first or second may be a month name. A
// name settles the order, so european matters only for all-number dates: "6 Jan 1993" and "Jan 6
// 1993" both give 1, 6, 1993.
bool read_separated(const char* s, std::int16_t european, const char* const* names,
                    std::uint16_t& form, Fields& fields) {
  int count = 0, month_token = -1;
  while (true) {
    while (in_set(*s, separators)) ++s;
    if (*s == '\0') break;
    std::size_t token = 0;
    while (s[token] != '\0' && !in_set(s[token], separators)) ++token;
    std::size_t length = token;
    // Stands before the store, so a fourth field cannot write past value[2].
    if (count == 3) return false;
    if (is_digit(*s) && length >= 3) {
      // For "22nd" number_of stops at the n and gives 22, whose suffix matches, leaving two
      // digits.
      const char* suffix = ordinal_suffix(number_of(s, length));
      // Only the suffix that belongs to the number goes: 5th, not 5st.
      if (same_letters(s + length - 2, suffix, 2)) length -= 2;
    }
    bool digits = true;
    for (std::size_t i = 0; i < length; ++i) digits = digits && is_digit(s[i]);
    if (digits) {
      fields.value[count] = number_of(s, length);
    } else {
      const std::int16_t month = month_of(s, length, names);
      if (month == 0 || month_token != -1 || count == 2) return false;
      month_token = count;
      fields.value[count] = month;
    }
    ++count;
    // Moves on by token, not length, so that a removed suffix is not read as a field of its own.
    s += token;
  }
  if (count < 2) return false;
  fields.count = count;
  if (month_token == 0) {
    form = 8;
  } else if (month_token == 1) {
    form = 7;
    std::swap(fields.value[0], fields.value[1]);
  } else if (european) {
    form = 6;
    std::swap(fields.value[0], fields.value[1]);
  } else {
    form = 5;
  }
  return true;
}

}  // namespace

bool parse_date_text(const char* text, std::uint16_t& found_form, std::int16_t digit_form,
                     std::int16_t european, std::int16_t allow_offset, std::int16_t allow_words,
                     const char* const* month_names, std::int16_t& month, std::int16_t& day,
                     std::int16_t& year, std::int16_t prefer_future) {
  found_form = 0;
  char copy[max_text + 1];
  if (text == nullptr || !normalise(text, copy)) return false;

  Fields fields{};
  std::uint16_t form = 0;
  if (read_offset(copy, fields) && allow_offset == 1) {
    form = 11;
  } else if (allow_words == 1 && all_of(copy, is_letter)) {
    if (read_words(copy, prefer_future, fields)) form = 10;
  } else if (all_of(copy, is_digit)) {
    if (!read_digits(copy, digit_form, european, form, fields)) form = 0;
  } else if (!read_separated(copy, european, month_names, form, fields)) {
    form = 0;
  }
  // Reported before the year is checked: with european 0, "1/6/150" gives form 5 and still returns
  // false.
  found_form = form;
  if (form == 0) return false;

  // The fields are now month, day and (with three) year.
  std::int16_t y;
  if (fields.count == 2) {
    y = infer_year(fields.value[0], fields.value[1], prefer_future);
  } else {
    y = full_year(fields.value[2]);
    if (y == -1) return false;
  }
  // Stored only when nothing more can fail, so the caller's values survive a failed reading.
  month = fields.value[0];
  day = fields.value[1];
  year = y;
  return true;
}

char* trim_left(char* s, const char* set) {
  std::size_t skip = 0;
  while (in_set(s[skip], set)) ++skip;
  // The ranges overlap, hence memmove; the extra byte brings the terminator along.
  if (skip > 0) std::memmove(s, s + skip, std::strlen(s + skip) + 1);
  return s;
}

char* trim_right(char* s, const char* set) {
  std::size_t length = std::strlen(s);
  while (length > 0 && in_set(s[length - 1], set)) --length;
  s[length] = '\0';
  return s;
}

}  // namespace calendar
