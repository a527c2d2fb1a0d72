#pragma once
// The three-way merge of a store: when another copy of the program (a
// second menu, the login reminder, a sync) stored the data file since this
// copy loaded or last stored it, what each side added or removed since then
// is added or removed. A changed event is a removal and an addition, so an
// event changed on one side is changed, and one changed on both sides is
// kept in both versions.
//
// Events are compared whole, on every field the file stores but the
// handled mark (the description up to its terminator); a record that
// differs from the base in its number alone was numbered, not changed
// (store/event_identity.h). The state a merge
// starts from is kept as a fingerprint of each event: 8 bytes instead of the 87
// of a record, as a list of any length stays loaded for the whole run.
#include <cstdint>
#include <vector>

#include "store/event_list.h"

namespace store {

using RecordFingerprints = std::vector<std::uint64_t>;  // in any order

// A 64-bit digest of the compared fields.
std::uint64_t record_fingerprint(const EventRecord& record);

// The fingerprints of the list's events: the base of the next merge. Sorted only
// when a merge needs them, which is seldom.
RecordFingerprints list_fingerprints();

// Merges into the list (what this copy holds) the records now on disk
// (`theirs`, in file order), against `base`, the fingerprints of what this copy
// loaded or last stored:
// - an event of the list that is in the base but not on disk was removed by
//   the other side and goes;
// - a record on disk that is not in the base was added by the other side
//   and is filed with event_list.insert's rules (order and duplicates).
// Everything else stays as this copy holds it. True when the list changed.
bool merge_into_list(RecordFingerprints base, const std::vector<EventRecord>& theirs);

}  // namespace store
