#pragma once
// How one event of the list reads and writes as a server's iCalendar item.
// The sync asks only this, so its rules are tested without a calendar
// library and the server's format is decided in one place.
#include <string>

#include "store/event_list.h"

namespace caldav {

struct DecodedItem {
  enum Kind { kHeld, kCannotHold, kNoEvent } kind = kNoEvent;
  store::EventRecord record{};  // kHeld: the event on the list (reserved 0)
  bool yearly = false;   // the item repeats every year
  std::string reason;    // kCannotHold: why
  std::string summary;   // its title as UTF-8, for messages
  std::string uid;
};

class EventCodec {
 public:
  virtual ~EventCodec() = default;
  // A whole VCALENDAR of one event; yearly keeps a yearly repeat the
  // server's item had.
  virtual std::string encode(const store::EventRecord& event, const std::string& uid, bool yearly) = 0;
  // The server's item current changed to the event where they differ,
  // with all else it holds (notes, places, other alarms) kept.
  virtual std::string encode_over(const std::string& current, const store::EventRecord& event, const std::string& uid,
                                  bool yearly) {
    (void)current;
    return encode(event, uid, yearly);
  }
  virtual DecodedItem decode(const std::string& text) = 0;
  // The UID a new event gets (made unique by the sync where taken); the
  // event carries its number already.
  virtual std::string new_uid(const store::EventRecord& event) = 0;
  // The description as UTF-8.
  virtual std::string text(const store::EventRecord& event) = 0;
};

}  // namespace caldav
