/*
 * Finds the UID an event goes by outside the list: the one the sync state holds for its number, or
 * else one made from the event and the list's tag. for_export stops when the tag or the state
 * cannot be read, while for_import carries on without them.
 */
#include "cal/list_uids.h"

#include "cal/commands.h"
#include "calendar/holiday_rules.h"
#include "interop/ical_event.h"

using namespace calendar;
using namespace store;

namespace cal {

ListUids ListUids::for_export() {
  ListUids uids;
  const platform::ResultOf<std::string> tag = identity::list_tag(false);
  if (!tag) throw CalError(exit_usage, tag.reason());
  uids.tag_ = tag.value();
  if (platform::Result why = caldav::load_state(caldav::state_path(), uids.state_); !why)
    throw CalError(exit_usage, why.reason());
  uids.take_state();
  return uids;
}

void ListUids::make_tag() {
  // A tag already read is kept; only a list without one asks again, and a failure then counts as a
  // write failure.
  if (!tag_.empty()) return;
  const platform::ResultOf<std::string> tag = identity::list_tag(true);
  if (!tag) throw CalError(exit_write, tag.reason());
  tag_ = tag.value();
}

ListUids ListUids::for_import() {
  ListUids uids;
  uids.tag_ = identity::list_tag(false).value();  // none when it can't be read
  if (!caldav::load_state(caldav::state_path(), uids.state_)) uids.state_ = {};
  uids.take_state();
  return uids;
}

void ListUids::take_state() {
  synced_.reserve(state_.events.size());
  for (const caldav::SyncedEvent& e : state_.events) {
    // Points into state_.events, as synced_ does, so the state must be loaded before this and left
    // unchanged afterwards.
    by_number_[e.id] = &e;
    synced_.push_back({e.id, is_holiday(e.base.description) ? nullptr : &e.base});
  }
}

std::string ListUids::uid_of(const EventRecord& event) const {
  if (event.reserved != identity::kNoNumber) {
    const auto found = by_number_.find(event.reserved);
    // A state entry with an empty UID falls through to the made one.
    if (found != by_number_.end() && !found->second->uid.empty()) return found->second->uid;
  }
  return interop::event_uid(event, tag_);
}

}  // namespace cal
