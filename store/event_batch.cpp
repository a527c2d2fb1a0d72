#include "store/event_batch.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>

#include "platform/fatal.h"

namespace store {

namespace {

// Date (any 32-bit value) in the upper bits, then the notice (any 16-bit
// value) turned around, so more notice sorts first.
std::uint64_t order_of(const EventRecord& record) {
  const std::uint32_t date = static_cast<std::uint32_t>(record.remind_date) ^ 0x80000000u;
  const std::uint16_t notice = static_cast<std::uint16_t>(0x7FFF - record.advance_days);  // 0..65535
  return (static_cast<std::uint64_t>(date) << 16) | notice;
}

// Of a run of equal keys in file order, releases (and nulls) every event
// equal to one before it: event_list.insert keeps the first.
void drop_duplicates(std::vector<EventNode*>& run, std::vector<std::size_t>& places) {
  if (run.size() < 2) return;
  constexpr std::size_t kPairwise = 16;  // a few events on one date: no sort needed
  if (run.size() <= kPairwise) {
    for (std::size_t i = 1; i < run.size(); ++i)
      for (std::size_t kept = 0; kept < i; ++kept)
        if (run[kept] && same_event(run[kept]->record, run[i]->record)) {
          EventList::release(run[i]);
          run[i] = nullptr;
          break;
        }
    return;
  }
  // The other fields of the duplicate rule, the file order last: equal
  // events side by side, the first of them in front.
  places.resize(run.size());
  for (std::size_t i = 0; i < run.size(); ++i) places[i] = i;
  std::sort(places.begin(), places.end(), [&run](std::size_t a, std::size_t b) {
    const EventRecord& x = run[a]->record;
    const EventRecord& y = run[b]->record;
    if (x.reference_year != y.reference_year) return x.reference_year < y.reference_year;
    int text = std::strcmp(x.description, y.description);
    return text != 0 ? text < 0 : a < b;
  });
  std::size_t kept = places[0];
  for (std::size_t i = 1; i < places.size(); ++i) {
    const std::size_t at = places[i];
    if (same_event(run[kept]->record, run[at]->record)) {
      EventList::release(run[at]);
      run[at] = nullptr;
    } else {
      kept = at;
    }
  }
}

// Least significant byte first, each pass stable: equal keys keep the
// file's order. Linear in the number of records; a byte that is the same
// in every key (the high bytes of dates within a century) costs a count only.
template <typename Key>
void sort_by_order(std::vector<Key>& keys) {
  std::vector<Key> buffer(keys.size());
  for (int shift = 0; shift < 48; shift += 8) {
    std::size_t count[256] = {};
    for (const Key& k : keys) ++count[(k.order >> shift) & 0xFF];
    if (std::find(std::begin(count), std::end(count), keys.size()) != std::end(count)) continue;
    std::size_t at = 0;
    for (std::size_t& c : count) {
      const std::size_t n = c;
      c = at;
      at += n;
    }
    for (const Key& k : keys) buffer[count[(k.order >> shift) & 0xFF]++] = k;
    keys.swap(buffer);
  }
}

}  // namespace

EventBatch::~EventBatch() {
  for (EventNode* node : nodes_) EventList::release(node);
}

void EventBatch::add(const EventRecord& record) {
  auto* node = new (std::nothrow) EventNode{};
  if (!node) fatal_error("can't allocate memory");
  node->record = record;
  try {
    keys_.push_back({order_of(record), nodes_.size()});
    nodes_.push_back(node);
  } catch (const std::bad_alloc&) {
    EventList::release(node);
    fatal_error("can't allocate memory");
  }
}

std::size_t EventBatch::file_into_list() {
  event_list.create_head();
  std::vector<EventNode*> nodes;
  nodes.swap(nodes_);
  std::vector<Key> keys;
  keys.swap(keys_);
  std::size_t filed = 0;
  if (event_list.list_head->next) {
    for (EventNode* node : nodes) {
      filed += static_cast<std::size_t>(event_list.insert(node->record));
      EventList::release(node);
    }
    return filed;
  }

  // The keys, and at equal keys the file's order. A file the program saved
  // is in this order already: one pass, no sort.
  const auto before = [](const Key& a, const Key& b) { return a.order < b.order; };
  if (!std::is_sorted(keys.begin(), keys.end(), before)) sort_by_order(keys);

  // Each run of equal keys goes in as one-by-one insertion files it: the
  // later record first, duplicates of an earlier one left out.
  std::vector<EventNode*> run;
  std::vector<std::size_t> places;
  EventNode* tail = event_list.list_head;
  for (std::size_t from = 0; from < keys.size();) {
    std::size_t to = from + 1;
    while (to < keys.size() && keys[to].order == keys[from].order) ++to;
    run.clear();
    for (std::size_t i = from; i < to; ++i) run.push_back(nodes[keys[i].index]);
    drop_duplicates(run, places);
    for (std::size_t i = run.size(); i-- > 0;) {
      if (!run[i]) continue;
      tail->next = run[i];
      tail = run[i];
      ++filed;
    }
    from = to;
  }
  tail->next = nullptr;
  event_list.event_count += static_cast<std::int32_t>(filed);
  return filed;
}

}  // namespace store
