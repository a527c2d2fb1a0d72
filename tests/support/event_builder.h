#pragma once
// An event record as tests need them: text, date, notice, reference year.
#include <cstdint>
#include <cstring>

#include "store/due_rules.h"
#include "store/event_list.h"

inline EventRecord make_event(const char* text, std::int32_t remind, std::int16_t advance,
                              std::int16_t year = -1) {
  EventRecord record{};
  std::strncpy(record.description, text, description_size - 1);
  record.advance_days = advance;
  record.reference_year = year;
  set_remind_date(record, remind);
  return record;
}
