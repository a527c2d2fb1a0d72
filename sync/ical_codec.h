#pragma once
// The sync's events as the calendar interchange writes and reads them: one
// VCALENDAR with one VEVENT per server item.
#include "sync/event_codec.h"

namespace caldav {

class IcalCodec : public EventCodec {
 public:
  std::string encode(const EventRecord& event, const std::string& uid, bool yearly) override;
  std::string encode_over(const std::string& current, const EventRecord& event, const std::string& uid,
                          bool yearly) override;
  DecodedItem decode(const std::string& text) override;
  std::string new_uid(const EventRecord& event) override;
  std::string text(const EventRecord& event) override;
};

}  // namespace caldav
