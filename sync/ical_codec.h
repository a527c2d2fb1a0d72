#pragma once
// The sync's events as the calendar interchange writes and reads them: one
// VCALENDAR with one VEVENT per server item.
#include <string>
#include <utility>

#include "sync/event_codec.h"

namespace caldav {

class IcalCodec : public EventCodec {
 public:
  // list_tag: the list's (event_identity.h), for the UIDs of new items;
  // empty: UIDs from their content.
  explicit IcalCodec(std::string list_tag = {}) : list_tag_(std::move(list_tag)) {}
  std::string encode(const store::EventRecord& event, const std::string& uid, bool yearly) override;
  std::string encode_over(const std::string& current, const store::EventRecord& event, const std::string& uid,
                          bool yearly) override;
  DecodedItem decode(const std::string& text) override;
  std::string new_uid(const store::EventRecord& event) override;
  std::string text(const store::EventRecord& event) override;

 private:
  std::string list_tag_;
};

}  // namespace caldav
