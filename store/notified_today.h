#pragma once
// Which events the desktop notifications showed today, in a file beside
// the list (velmor.ntf in the list's folder): each event once a day, so a
// timer that runs every hour shows nothing twice. An event is known by its
// description, dates, advance days and reference year: one moved to
// another date is a new one there. The list's own date stamp (the login
// reminder's once a day) is another matter and stays untouched.
#include <vector>

#include "platform/result.h"
#include "store/event_list.h"

namespace store {

// Of events, those not yet noted for today_day; they are noted before the
// call returns, under a lock, so that two runs at once never both take
// one. Fails when the notes cannot be written (then none is taken).
platform::Result take_unnotified(const std::vector<EventRecord>& events, std::vector<EventRecord>& taken);

// Takes the notes of events back (they could not be shown after all).
void forget_notified(const std::vector<EventRecord>& events);

}  // namespace store
