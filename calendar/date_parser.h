#pragma once
// Reading the dates users type: separated numbers, month names, compact
// digits, T/N/Y and weekday names, day offsets from today.
#include <cstdint>

namespace calendar {

// Reads text (not changed) into month, day and full year and reports the
// form recognised in found_form (1-4 digits, 5-8 separated, 10 words,
// 11 offsets; 0 when the chosen reading failed). Checks shapes, not
// calendar ranges. month_names: twelve upper-case names. True when the
// text was read.
bool parse_date_text(const char* text, std::uint16_t& found_form, std::int16_t digit_form,
                     std::int16_t european, std::int16_t allow_offset, std::int16_t allow_words,
                     const char* const* month_names, std::int16_t& month, std::int16_t& day,
                     std::int16_t& year, std::int16_t prefer_future);

// Drops the leading characters of s found in set, moving the rest up.
char* trim_left(char* s, const char* set);
// Cuts the trailing characters of s found in set.
char* trim_right(char* s, const char* set);

}  // namespace calendar
