#pragma once
// The list on disk as a test sets it up and reads it back, through the
// store, for the data file the store's paths name at the time.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "store/data_file.h"
#include "store/event_list.h"

namespace test_support {

// The events stored as the program stores them.
inline platform::Result store_records(const std::vector<store::EventRecord>& events) {
  store::event_list.replace(events);
  const platform::Result stored = store::save_events();
  store::event_list.data_changed = 0;
  return stored;
}

// The list file as another copy's store leaves it (a new file renamed over
// the old one), written without taking the store's lock: the test holds it
// for that copy.
inline void store_as_another_copy(const std::filesystem::path& list_file,
                                  const std::vector<store::EventRecord>& events) {
  std::string bytes;
  for (store::EventRecord record : events) {
    unsigned char one[store::record_size];
    record.handled = 1;
    store::encode_record(record, one);
    bytes.append(reinterpret_cast<const char*>(one), store::record_size);
  }
  if (!events.empty()) bytes += 'X';
  const std::filesystem::path temp = list_file.string() + ".other";
  std::ofstream(temp, std::ios::binary) << bytes;
  std::filesystem::rename(temp, list_file);
}

}  // namespace test_support
