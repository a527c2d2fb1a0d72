#include "store/event_batch.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "platform/fatal.h"

namespace {

struct Entry {
  EventNode* node;
  std::size_t index;  // place in the file
};

// The duplicate rule's fields, the file order last: equal events side by
// side, the first of them in front.
bool duplicates_first(const Entry& a, const Entry& b) {
  const EventRecord& x = a.node->record;
  const EventRecord& y = b.node->record;
  if (x.remind_date != y.remind_date) return x.remind_date < y.remind_date;
  if (x.advance_days != y.advance_days) return x.advance_days < y.advance_days;
  if (x.reference_year != y.reference_year) return x.reference_year < y.reference_year;
  int text = std::strcmp(x.description, y.description);
  if (text != 0) return text < 0;
  return a.index < b.index;
}

// The list's order: what one-by-one insertion gives.
bool list_order(const Entry& a, const Entry& b) {
  const EventRecord& x = a.node->record;
  const EventRecord& y = b.node->record;
  if (x.remind_date != y.remind_date) return x.remind_date < y.remind_date;
  if (x.advance_days != y.advance_days) return x.advance_days > y.advance_days;
  return a.index > b.index;
}

}  // namespace

EventBatch::~EventBatch() {
  for (EventNode* node : nodes_) release_event(node);
}

void EventBatch::add(const EventRecord& record) {
  auto* node = new (std::nothrow) EventNode{};
  if (!node) fatal_error("can't allocate memory");
  node->record = record;
  try {
    nodes_.push_back(node);
  } catch (const std::bad_alloc&) {
    release_event(node);
    fatal_error("can't allocate memory");
  }
}

std::size_t EventBatch::file_into_list() {
  create_list_head();
  std::vector<EventNode*> nodes;
  nodes.swap(nodes_);
  std::size_t filed = 0;
  if (list_head->next) {
    for (EventNode* node : nodes) {
      filed += static_cast<std::size_t>(insert_event(node->record));
      release_event(node);
    }
    return filed;
  }
  std::vector<Entry> entries;
  entries.reserve(nodes.size());
  for (std::size_t i = 0; i < nodes.size(); ++i) entries.push_back({nodes[i], i});
  nodes.clear();
  nodes.shrink_to_fit();

  std::sort(entries.begin(), entries.end(), duplicates_first);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (kept > 0 && same_event(entries[kept - 1].node->record, entries[i].node->record)) {
      release_event(entries[i].node);
      continue;
    }
    entries[kept++] = entries[i];
  }
  entries.resize(kept);

  std::sort(entries.begin(), entries.end(), list_order);
  EventNode* tail = list_head;
  for (const Entry& entry : entries) {
    tail->next = entry.node;
    tail = entry.node;
  }
  tail->next = nullptr;
  event_count += static_cast<std::int32_t>(entries.size());
  return entries.size();
}
