#pragma once
// The agenda: what is due on a day and what comes within some days, as
// lines for a terminal or a mail and as JSON for scripts and status bars.
#include <string>
#include <vector>

#include "calendar/day_number.h"
#include "store/event_list.h"

namespace interop {

struct AgendaEntry {
  store::EventRecord record;
  int days;      // remind_date - the agenda's day: negative when overdue
  bool due;      // in the login search of that day
  bool holiday;
};

// The events due on the day `today` (the login search's set for that day),
// and with within_days >= 0 also those whose date lies within that many
// days; in list order.
std::vector<AgendaEntry> agenda_entries(const std::vector<store::EventRecord>& events, int within_days,
                                        calendar::DayNumber today);

// The description in UTF-8; a holiday's without the frame of characters
// 17 and 16 around its name.
std::string shown_description(const store::EventRecord& record);

// "today", "tomorrow", "in 3 days", "1 day overdue".
std::string distance_words(int days);

// One line an event: ISO date, weekday, distance, description (UTF-8),
// age or anniversary, "(holiday)" for a holiday. Nothing for no events.
std::string agenda_text(const std::vector<AgendaEntry>& entries);

// One JSON array of objects: date, weekday, days, distance, description,
// holiday, due, notice, reference_year (null when none), years (null when
// none), age (the text, null when none).
std::string agenda_json(const std::vector<AgendaEntry>& entries);

}  // namespace interop
