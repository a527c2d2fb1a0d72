#pragma once
// How dates are written: the long display form, ordinal suffixes and the
// twelve output forms a date text can be rewritten in.
#include <cstdint>

#include "calendar/day_number.h"

namespace calendar {

extern const char* const display_month_names[12];    // "January" ...
extern const char* const display_weekday_stems[7];   // "Sun", "Mon", "Tues" ...
extern const char* const upper_month_names[12];      // "JANUARY" ...
extern const char* const upper_weekday_names[7];     // "SUNDAY" ...

// Shows a timed message (text, milliseconds); start-up connects it to the
// toolkit's message box. Without a hook the warning is not shown.
using DateWarningHook = void (*)(const char* text, int ms);
void set_date_warning_hook(DateWarningHook hook);

// "Wednesday, January 6th, 1993" or "January 6th, 1993"; buffer >= 32.
// Below 7306 (1990) the warning hook is told first.
char* long_date(DayNumber n, char* buffer, std::int16_t with_weekday);
// "2026-12-25" (ISO 8601), as other programs and scripts read dates;
// buffer >= 16.
char* iso_date(DayNumber n, char* buffer);
// "st", "nd", "rd" or "th"; the text stays valid (a constant).
const char* ordinal_suffix(std::int32_t n);
// First letter of each blank-separated word upper case, the rest lower.
char* capitalize_words(char* text);
// Writes form 1-12 (others: nothing) into buffer, at most 21 bytes.
char* write_date_form(char* buffer, std::int16_t form, std::int16_t month, std::int16_t day,
                      std::int16_t year, std::int16_t european);

}  // namespace calendar
