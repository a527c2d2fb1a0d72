#include "store/list_merge.h"

#include <algorithm>
#include <cstring>

#include "store/event_identity.h"

namespace store {

namespace {

// The compared fields in their file order, the description padded with
// zeros behind its terminator: two records with equal fields give equal
// bytes whatever their unused description bytes hold.
constexpr std::size_t kFingerprintBytes = 88;  // 85 used, rounded up to whole words

void compared_bytes(const EventRecord& record, unsigned char bytes[kFingerprintBytes]) {
  const std::size_t length = strnlen(record.description, description_size - 1);
  std::memcpy(bytes, record.description, description_size);
  std::memset(bytes + length, 0, description_size - length);
  std::size_t at = description_size;
  auto put = [&bytes, &at](const void* field, std::size_t size) {
    std::memcpy(bytes + at, field, size);
    at += size;
  };
  put(&record.advance_days, sizeof record.advance_days);
  put(&record.reference_year, sizeof record.reference_year);
  put(&record.remind_date, sizeof record.remind_date);
  put(&record.notify_date, sizeof record.notify_date);
  put(&record.reserved, sizeof record.reserved);
  std::memset(bytes + at, 0, kFingerprintBytes - at);
}

// Two words into one: the halves of their 128-bit product.
std::uint64_t fold(std::uint64_t a, std::uint64_t b) {
  const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
  return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

std::uint64_t mix(std::uint64_t value) {
  value ^= value >> 33;
  value *= 0xff51afd7ed558ccdULL;
  value ^= value >> 33;
  value *= 0xc4ceb9fe1a85ec53ULL;
  value ^= value >> 33;
  return value;
}

// Not same_event: the merge asks whether a record stands in the file as it
// was, so the notice's day and the sync's number count too (the print's
// fields).
bool same_record(const EventRecord& a, const EventRecord& b) {
  unsigned char x[kFingerprintBytes], y[kFingerprintBytes];
  compared_bytes(a, x);
  compared_bytes(b, y);
  return std::memcmp(x, y, kFingerprintBytes) == 0;
}

bool in_base(const RecordFingerprints& base, std::uint64_t fingerprint) {
  return std::binary_search(base.begin(), base.end(), fingerprint);
}

}  // namespace

// The words taken in pairs, each pair folded on its own, so the products do
// not wait for each other: a load takes a fingerprint of every record.
std::uint64_t record_fingerprint(const EventRecord& record) {
  static constexpr std::uint64_t kKeys[kFingerprintBytes / 8 + 1] = {
      0xa0761d6478bd642fULL, 0xe7037ed1a0b428dbULL, 0x8ebc6af09c88c6e3ULL, 0x589965cc75374cc3ULL,
      0x1d8e4e27c47d124fULL, 0x9e3779b97f4a7c15ULL, 0xbf58476d1ce4e5b9ULL, 0x94d049bb133111ebULL,
      0xd6e8feb86659fd93ULL, 0xc2b2ae3d27d4eb4fULL, 0x165667b19e3779f9ULL, 0x27d4eb2f165667c5ULL};
  unsigned char bytes[kFingerprintBytes];
  compared_bytes(record, bytes);
  std::uint64_t words[kFingerprintBytes / 8 + 1] = {};
  std::memcpy(words, bytes, kFingerprintBytes);
  std::uint64_t hash = 0;
  for (std::size_t i = 0; i < kFingerprintBytes / 8; i += 2) {
    hash += fold(words[i] ^ kKeys[i], words[i + 1] ^ kKeys[i + 1]);
  }
  return mix(hash);
}

RecordFingerprints list_fingerprints() {
  RecordFingerprints fingerprints;
  fingerprints.reserve(static_cast<std::size_t>(event_list.event_count > 0 ? event_list.event_count : 0));
  for (EventNode* node = event_list.list_head ? event_list.list_head->next : nullptr; node; node = node->next) {
    fingerprints.push_back(record_fingerprint(node->record));
  }
  return fingerprints;
}

bool merge_into_list(RecordFingerprints base, const std::vector<EventRecord>& theirs) {
  std::sort(base.begin(), base.end());
  // Theirs by fingerprint, for the look-ups of the list's events.
  struct Entry {
    std::uint64_t fingerprint;
    std::size_t index;
    bool operator<(const Entry& other) const { return fingerprint < other.fingerprint; }
  };
  std::vector<std::uint64_t> fingerprints(theirs.size());
  std::vector<Entry> on_disk(theirs.size());
  for (std::size_t i = 0; i < theirs.size(); ++i) {
    fingerprints[i] = record_fingerprint(theirs[i]);
    on_disk[i] = {fingerprints[i], i};
  }
  std::sort(on_disk.begin(), on_disk.end());
  auto still_on_disk = [&](const EventRecord& record, std::uint64_t fingerprint) {
    auto [from, to] = std::equal_range(on_disk.begin(), on_disk.end(), Entry{fingerprint, 0});
    for (auto it = from; it != to; ++it)
      if (same_record(theirs[it->index], record)) return true;
    return false;
  };

  // A record of this copy that differs from a base event in its number
  // alone: this copy numbered it (event_identity.h).
  auto numbered_here = [&](const EventRecord& record, std::uint64_t& plain_fingerprint) {
    if (record.reserved == identity::kNoNumber) return false;
    plain_fingerprint = record_fingerprint(identity::without_number(record));
    return in_base(base, plain_fingerprint);
  };
  bool changed = false;
  RecordFingerprints kept_from_base;  // events of the base this copy still held as they were
  for (EventNode* prev = event_list.list_head; prev->next;) {
    const EventRecord& record = prev->next->record;
    const std::uint64_t fingerprint = record_fingerprint(record);
    std::uint64_t plain_fingerprint = 0;
    bool gone = false;
    if (in_base(base, fingerprint)) {
      gone = !still_on_disk(record, fingerprint);
      if (gone) kept_from_base.push_back(fingerprint);
    } else if (numbered_here(record, plain_fingerprint) && !still_on_disk(record, fingerprint) &&
               !still_on_disk(identity::without_number(record), plain_fingerprint)) {
      // The other side changed or deleted the event meanwhile: the number
      // brings back no version of it.
      gone = true;
      kept_from_base.push_back(plain_fingerprint);
    }
    if (gone) {
      EventList::release(event_list.unlink_next(prev));
      changed = true;
    } else {
      prev = prev->next;
    }
  }
  std::sort(kept_from_base.begin(), kept_from_base.end());
  // Only the numbering writes the reserved field, and nothing else changes:
  // a number from the other side goes to an event this copy kept as it
  // was, but it brings back none this copy deleted or changed meanwhile.
  auto numbered_base_event = [&](const EventRecord& record, bool& still_held) {
    if (record.reserved == identity::kNoNumber) return false;
    const std::uint64_t fingerprint = record_fingerprint(identity::without_number(record));
    if (!in_base(base, fingerprint)) return false;
    still_held = std::binary_search(kept_from_base.begin(), kept_from_base.end(), fingerprint);
    return true;
  };
  // In file order, which is date order for a file a store wrote: filed in
  // one walk along the list.
  EventNode* start = event_list.list_head;
  for (std::size_t i = 0; i < theirs.size(); ++i) {
    if (in_base(base, fingerprints[i])) continue;
    bool still_held = false;
    if (numbered_base_event(theirs[i], still_held) && !still_held) continue;
    if (event_list.insert_from(start, theirs[i]) == 1) changed = true;
  }
  return changed;
}

}  // namespace store
