#pragma once
// An event's identity beyond its content: a number in its record's
// reserved field, which every screen keeps as it is, so that an event
// edited in any way (description, date, notice) stays the same event for
// the sync and for other calendars that imported an export.
//
// Who numbers: only the numbering below, which the sync uses for the
// events it pairs, takes in or sends, and the export for the events it
// writes that had none. Holidays of the fill are numbered only by a sync
// that sends them (the export names a holiday by its name, which its rule
// keeps). Numbers are never used twice at once: a new one is free in the
// list and among the synced events (a synced event deleted in the list
// keeps its number until the sync deletes it on the server).
//
// A copied record: two records of one number. One stays the event (the
// one that still matches what the event was last synced as, else the
// first in the list); the other is a copy and becomes a new event (it
// loses the number and is numbered afresh).
//
// What the merge of a store keeps (list_merge.h): a record that differs
// from the state the merge starts from in its number alone was numbered,
// not changed; the number goes to the event where that event is still
// held, and with it to nothing the other side deleted or changed.
//
// The UID an event goes out with is made from its number and the list's
// tag, a random name kept beside the list (velmor.id), so that two lists'
// numbers never meet in one calendar.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/result.h"
#include "store/event_list.h"

namespace store {

namespace identity {

using Number = std::uint16_t;
constexpr Number kNoNumber = 0;

// Hands out free numbers, from 1 up.
class Numbering {
 public:
  void take(Number n);  // held already: never handed out
  bool taken(Number n) const { return used_[n]; }
  Number next();        // kNoNumber when all 65,535 are taken

 private:
  std::vector<bool> used_ = std::vector<bool>(65536, false);
  std::uint32_t next_ = 1;
};

// The record as it was before it got its number.
EventRecord without_number(const EventRecord& record);

// One synced event's number and its record as last synced; base null for
// one whose records are left as they are (a holiday a sync does not send):
// its number is still taken.
struct Synced {
  Number number;
  const EventRecord* base;
};

// The changes of number the copy rule and the lost-number rule make in a
// list, in order (index, new number; 0: a copy loses it): of the records
// carrying a synced event's number the first matching its base stays the
// event (else the first), and the others are copies; a synced event no
// record carries is the first unnumbered record, or one whose number is
// no synced event's, equal to its base in content. Of the records sharing
// a number no synced event has, the first keeps it.
std::vector<std::pair<std::size_t, Number>> settle_numbers(const std::vector<EventRecord>& list,
                                                           const std::vector<Synced>& synced);

// Numbers the list's events that need it (the rules above, then a new
// number for each event but a holiday that has none) and marks the list
// changed when it did (event_list.data_changed). False when the numbers ran out:
// the events past the 65,535th numbered one stay without a number.
bool number_list_events(const std::vector<Synced>& synced, bool& changed);

// "velmor-" tag "-" number.
std::string number_uid(std::string_view tag, Number n);

// The list's tag: read from velmor.id beside the list, or made there when
// make is true and there is none (a store made at the same time by another
// copy wins, and both use its tag). Empty when there is none and make is
// false.
platform::ResultOf<std::string> list_tag(bool make);

}  // namespace identity

}  // namespace store
