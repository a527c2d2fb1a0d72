#pragma once
// An event record as tests need them: text, date, notice, reference year.
#include <cstdint>
#include <cstring>

#include "store/due_rules.h"
#include "store/event_list.h"

inline store::EventRecord make_event(const char* text, std::int32_t remind, std::int16_t advance,
                              std::int16_t year = -1) {
  store::EventRecord record{};
  std::strncpy(record.description, text, store::description_size - 1);
  record.advance_days = advance;
  record.reference_year = year;
  store::set_remind_date(record, remind);
  return record;
}

// The same event (the list's rule) with the notice's first day alike too:
// what a reader or a copy must give back, the day it derives included.
inline bool same_event_and_notice(const store::EventRecord& a, const store::EventRecord& b) {
  return store::same_event(a, b) && a.notify_date == b.notify_date;
}
