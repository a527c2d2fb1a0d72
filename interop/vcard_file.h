#pragma once
// Birthdays and anniversaries from address books: vCard 2.1, 3.0 and 4.0
// files as phones, mail programs and web contact books write them.
#include <string_view>

#include "interop/file_reading.h"

namespace interop {

// One event for each BDAY, ANNIVERSARY and X-ANNIVERSARY of every card:
// "Birthday: <name>" or "Anniversary: <name>" on its next date from today
// on, with its year as the reference year when the card gives one (1800 to
// this year), the add screen's notice of 10 days. A card without a date
// gives nothing; the first fault of the file (a damaged frame, a date that
// does not exist, a name that is not text) gives no events at all.
FileReading read_vcards(std::string_view text);

}  // namespace interop
