// Any bytes as one item of a calendar server: an event the list holds, one
// it leaves alone, or no event, never a crash; an event held is written
// back for the server and read as the same event.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "calendar/settings.h"
#include "sync/ical_codec.h"
#include "sync/sync_state.h"

using namespace calendar;
using namespace store;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  set_today({2027, 1, 3});
  // Half the inputs are more properties of an event that holds already, so
  // that the search spends its time on what a server's event may carry.
  std::string text(reinterpret_cast<const char*>(data), size);
  if (size > 0 && (data[0] & 1))
    text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:u\r\n" + text.substr(1) +
           "\r\nDTSTART;VALUE=DATE:20300101\r\nSUMMARY:s\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
  caldav::IcalCodec codec;
  caldav::DecodedItem item = codec.decode(text);
  if (item.kind != caldav::DecodedItem::kHeld) return 0;
  if (item.record.description[description_size - 1] != '\0') std::abort();
  caldav::DecodedItem back = codec.decode(codec.encode(item.record, "fuzz", item.yearly));
  if (back.kind != caldav::DecodedItem::kHeld || !same_event(back.record, item.record)) std::abort();
  return 0;
}
