#pragma once
// The holiday fill: adds or moves the re-occurring holidays in the event
// list, by the rules in calendar/holiday_rules.h.
#include <cstdint>

#include "calendar/day_number.h"
#include "calendar/holiday_rules.h"

namespace remind {

// Adds the holiday or moves its entry to n (keeping the entry's own advance
// days); true when added or moved, false when it already stood on n.
bool add_or_update_holiday(calendar::DayNumber n, std::int16_t advance, const char* name,
                           int interactive);

// interactive 1: with the update screen that lists each change and waits
// for a key at the end. Holidays whose next date lies past 2069 are left
// alone.
void fill_holidays(int interactive);

}  // namespace remind
