#pragma once
// A load's records filed all at once: sorted instead of walked, so a file in
// any order loads in n log n time, with exactly the list that event_list.insert
// for each record in turn would give.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "store/event_list.h"

namespace store {

class EventBatch {
 public:
  EventBatch() = default;
  EventBatch(const EventBatch&) = delete;
  EventBatch& operator=(const EventBatch&) = delete;
  ~EventBatch();  // releases what was not filed

  // Takes a copy of the record, in file order; no memory: fatal_error.
  void add(const EventRecord& record);
  std::size_t size() const { return nodes_.size(); }

  // Files every record into the list: ascending remind_date, descending
  // advance_days, the later record first at equal keys; of events equal as
  // event_list.insert counts them the first one stays. An empty list is filled
  // by sorting, a list that holds events already gets event_list.insert for each
  // record in turn. Returns the number filed; the batch is empty afterwards.
  std::size_t file_into_list();

 private:
  // The list's keys as one number (date, then notice descending) and the
  // record's place in the file: the sort compares these alone, without
  // reaching into nodes scattered over the heap.
  struct Key {
    std::uint64_t order;
    std::size_t index;
  };
  std::vector<EventNode*> nodes_;
  std::vector<Key> keys_;
};

}  // namespace store
