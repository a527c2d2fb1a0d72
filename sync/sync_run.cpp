#include "sync/sync_run.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <unordered_set>

#include "calendar/date_format.h"
#include "calendar/day_number.h"
#include "store/due_rules.h"
#include "store/event_identity.h"

using namespace calendar;
using namespace store;

namespace caldav {
namespace {

// A server item's new UID that is taken already gets "-2", "-3"...; a
// server that refuses them all is refused in turn.
constexpr int kUidTries = 5;
// Rounds of a synced event's step decided again, when the server changes
// it under each of the sync's writes.
constexpr int kRounds = 3;

std::string iso_day(DayNumber day) {
  char text[16];
  return iso_date(day, text);
}

// Two UIDs can give one name (a/b and a:b both become a-b.ics); upload_new settles that by trying
// names until one is not in hrefs_taken_.
std::string file_name(const std::string& uid) {
  std::string out;
  for (char c : uid) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 c == '-' || c == '_' || c == '.' || c == '@';
    out += plain ? c : '-';
  }
  return out + ".ics";
}

// What a step's write came to.
// A write's step: carried out, or to be decided again with what the server
// holds now.
enum class Written { kDone, kAgain };
// What becomes of a synced event's entry in the state after its step.
enum class Entry { kKeep, kDrop };

class Sync {
 public:
  Sync(CalendarServer& server, EventCodec& codec, std::vector<EventRecord>& list, SyncState& state,
       const SyncOptions& options)
      : server_(server), codec_(codec), list_(list), state_(state), options_(options) {}

  SyncOutcome run() {
    outcome_.status = carry_out();
    return std::move(outcome_);
  }

 private:
  std::string label(const EventRecord& e) { return iso_day(e.remind_date) + " " + codec_.text(e); }
  void say(const std::string& line) { outcome_.lines.push_back(line); }
  platform::Result carry_out();
  platform::Result guard(const SyncPlan& plan);
  platform::Result settle_synced(SyncPlan& plan, const ServerChanges& changes);

  std::uint16_t new_id();
  std::uint16_t number_for(const EventRecord& mine);
  void set_local(std::size_t index, const EventRecord& record, std::uint16_t id);
  std::size_t add_local(const EventRecord& record, std::uint16_t id);
  void remove_local(std::size_t index);
  void take_server(SyncedEvent& e, const ServerSide& server);
  void leave_alone(const std::string& href, const std::string& etag, const DecodedItem& item, bool copy = false);

  platform::ResultOf<Entry> settle(SyncedEvent& e, std::optional<std::size_t> local, Side local_side,
                                   ServerSide server, Step step);
  platform::ResultOf<Written> send_change(SyncedEvent& e, std::size_t local, ServerSide& server);
  platform::ResultOf<Written> delete_on_server(SyncedEvent& e, ServerSide& server);
  Entry both_changed(SyncedEvent& e, std::size_t local, const ServerSide& server, bool queue);
  platform::Result write(const std::string& href, const std::string& data, const std::string& if_match,
                         WriteResult& w);
  platform::Result refetch(const std::string& href, ServerSide& out);
  platform::Result take_new(const NewItemPlan& n);
  platform::Result look_again(const std::string& href);
  platform::Result upload_new(const Upload& item);

  CalendarServer& server_;
  EventCodec& codec_;
  std::vector<EventRecord>& list_;
  SyncState& state_;
  const SyncOptions& options_;
  SyncOutcome outcome_;
  std::vector<bool> removed_;
  std::vector<Upload> uploads_;
  std::set<std::string> hrefs_taken_;
  identity::Numbering numbering_;
  std::set<std::uint16_t> synced_ids_;  // the state's numbers before this sync
  std::set<std::uint16_t> kept_ids_;    // numbers the list's new events kept in this sync
};

std::uint16_t Sync::new_id() { return numbering_.next(); }

// A new event of the list numbered by an export keeps its number, and with
// it its UID; one copy of it at most.
std::uint16_t Sync::number_for(const EventRecord& mine) {
  const std::uint16_t own = mine.reserved;
  if (own != identity::kNoNumber && !synced_ids_.count(own) && kept_ids_.insert(own).second) return own;
  return new_id();
}

void Sync::set_local(std::size_t index, const EventRecord& record, std::uint16_t id) {
  EventRecord r = record;
  r.reserved = id;
  r.handled = 0;
  derive_notify_date(r);
  list_[index] = r;
  outcome_.list_changed = true;
}

// record must not refer into list_, since push_back may move its storage before set_local reads
// it. removed_ grows with the list to keep the two indexed alike.
std::size_t Sync::add_local(const EventRecord& record, std::uint16_t id) {
  list_.push_back({});
  removed_.push_back(false);
  set_local(list_.size() - 1, record, id);
  return list_.size() - 1;
}

void Sync::remove_local(std::size_t index) {
  // The record keeps its place: positions held in local_new_ and by the loops of run() must stay
  // good until the list is compacted at the end.
  removed_[index] = true;
  outcome_.list_changed = true;
}

// The synced event becomes the server's version.
void Sync::take_server(SyncedEvent& e, const ServerSide& server) {
  e.base = server.item.record;
  e.etag = server.etag;
  e.yearly = server.item.yearly;
}

void Sync::leave_alone(const std::string& href, const std::string& etag, const DecodedItem& item, bool copy) {
  LeftAlone o{href, etag, item.reason, item.summary, item.kind != DecodedItem::kNoEvent};
  o.copy = copy;
  if (copy) o.record = item.record;
  state_.others.push_back(std::move(o));
  if (item.kind != DecodedItem::kNoEvent) say("left alone: " + item.summary + " (" + item.reason + ")");
}

platform::Result Sync::write(const std::string& href, const std::string& data, const std::string& if_match,
                             WriteResult& w) {
  if (options_.dry_run) {
    w.kind = WriteResult::kDone;
    return {};
  }
  w = data.empty() ? server_.remove(href, if_match) : server_.put(href, data, if_match);
  if (w.kind == WriteResult::kFailed) return platform::fail(w.error);
  return {};
}

platform::Result Sync::refetch(const std::string& href, ServerSide& out) {
  ServerItem item;
  WriteResult w = server_.fetch(href, item);
  if (w.kind == WriteResult::kFailed) return platform::fail(w.error);
  if (w.kind == WriteResult::kGone) {
    out.side = Side::kDeleted;
    return {};
  }
  out.side = Side::kChanged;
  out.etag = item.etag;
  out.item = codec_.decode(item.data);
  return {};
}

// queue: the list's side of a conflict is not in the plan's uploads yet.
Entry Sync::both_changed(SyncedEvent& e, std::size_t local, const ServerSide& server, bool queue) {
  const EventRecord mine = list_[local];
  if (server.item.kind == DecodedItem::kHeld && same_event(server.item.record, mine)) {
    take_server(e, server);  // the same change on both sides, or our own write cut off
    return Entry::kKeep;
  }
  ++outcome_.conflicts;
  say("conflict: " + label(mine) + " was changed on both sides: both kept");
  // The list's version becomes a new event on both sides.
  set_local(local, mine, 0);
  if (queue) uploads_.push_back({local, {}, true});
  if (server.item.kind != DecodedItem::kHeld) {
    leave_alone(e.href, server.etag, server.item);
    return Entry::kDrop;
  }
  add_local(server.item.record, e.id);
  take_server(e, server);
  return Entry::kKeep;
}

platform::ResultOf<Written> Sync::send_change(SyncedEvent& e, std::size_t local, ServerSide& server) {
  // The item as it stands, so that what the list does not hold of it (a
  // phone's notes, place, other alarms) survives the change.
  ServerItem current;
  WriteResult got = server_.fetch(e.href, current);
  if (got.kind == WriteResult::kFailed) return platform::fail(got.error);
  if (got.kind == WriteResult::kGone) {
    server.side = Side::kDeleted;
    return Written::kAgain;
  }
  if (!current.etag.empty() && current.etag != e.etag) {
    ServerSide now{Side::kChanged, current.etag, codec_.decode(current.data)};
    if (now.item.kind != DecodedItem::kHeld || !same_event(now.item.record, e.base)) {
      server = now;  // changed since the listing
      return Written::kAgain;
    }
    e.etag = current.etag;
  }
  WriteResult w;
  const EventRecord mine = list_[local];
  if (platform::Result written = write(e.href, codec_.encode_over(current.data, mine, e.uid, e.yearly), e.etag, w);
      !written)
    return platform::fail(written.reason());
  if (w.kind == WriteResult::kDone) {
    say("out: changed " + label(mine));
    ++outcome_.out;
    e.base = mine;
    e.etag = w.etag;
    return Written::kDone;
  }
  if (w.kind == WriteResult::kGone) server.side = Side::kDeleted;
  else if (platform::Result fetched = refetch(e.href, server); !fetched) return platform::fail(fetched.reason());
  return Written::kAgain;
}

platform::ResultOf<Written> Sync::delete_on_server(SyncedEvent& e, ServerSide& server) {
  WriteResult w;
  if (platform::Result written = write(e.href, "", e.etag, w); !written) return platform::fail(written.reason());
  if (w.kind == WriteResult::kDone || w.kind == WriteResult::kGone) {
    say("out: deleted " + label(e.base));
    ++outcome_.out;
    return Written::kDone;
  }
  if (platform::Result fetched = refetch(e.href, server); !fetched) return platform::fail(fetched.reason());
  return Written::kAgain;
}

// Carries out one synced event's step; a write the server refuses decides
// the step again with what it holds now.
platform::ResultOf<Entry> Sync::settle(SyncedEvent& e, std::optional<std::size_t> local, Side local_side,
                                       ServerSide server, Step step) {
  for (int round = 0; round < kRounds; ++round, step = decide(local_side, server)) {
    const bool planned = round == 0;  // its upload, if any, is queued by the plan
    platform::ResultOf<Written> written = Written::kDone;
    switch (step) {
      case Step::kNothing:
        return Entry::kKeep;
      case Step::kBringChange:
        say("in: changed " + label(server.item.record));
        ++outcome_.in;
        set_local(*local, server.item.record, e.id);
        take_server(e, server);
        return Entry::kKeep;
      case Step::kDropFromList:
        say("in: deleted " + label(list_[*local]) + ": the server's event changed into one the list can't hold");
        ++outcome_.in;
        remove_local(*local);
        leave_alone(e.href, server.etag, server.item);
        return Entry::kDrop;
      case Step::kDeleteInList:
        say("in: deleted " + label(list_[*local]));
        ++outcome_.in;
        remove_local(*local);
        return Entry::kDrop;
      case Step::kSendChange:
        written = send_change(e, *local, server);
        break;
      case Step::kBothChanged:
        return both_changed(e, *local, server, !planned);
      case Step::kSendAgain:
        // The change wins: the event comes back on the server.
        set_local(*local, list_[*local], 0);
        if (!planned) uploads_.push_back({*local, e.uid, false});
        return Entry::kDrop;
      case Step::kDeleteOnServer:
        written = delete_on_server(e, server);
        if (written && written.value() == Written::kDone) return Entry::kDrop;
        break;
      case Step::kBringBack:
        if (server.item.kind != DecodedItem::kHeld) {
          leave_alone(e.href, server.etag, server.item);
          return Entry::kDrop;
        }
        say("in: added " + label(server.item.record) + " (changed on the server, deleted in the list)");
        ++outcome_.in;
        add_local(server.item.record, e.id);
        take_server(e, server);
        return Entry::kKeep;
      case Step::kForget:
        return Entry::kDrop;
    }
    if (!written) return platform::fail(written.reason());
    if (written.value() == Written::kDone) return Entry::kKeep;
  }
  return platform::fail("the server keeps changing " + e.href + ": try again later");
}

platform::Result Sync::take_new(const NewItemPlan& n) {
  if (n.kind == NewItemPlan::kLeave) {
    leave_alone(n.item.href, n.item.etag, n.decoded, n.copy);
    return {};
  }
  const EventRecord& theirs = n.decoded.record;
  std::uint16_t id = n.kind == NewItemPlan::kPair ? number_for(list_[n.pair]) : new_id();
  if (id == 0) return platform::fail("more events than a sync can number (65,535)");
  if (n.kind == NewItemPlan::kPair) {
    if (!same_event(list_[n.pair], theirs)) {
      say("in: changed " + label(theirs) + " (paired with the server's)");
      ++outcome_.in;
    } else {
      say("paired: " + label(theirs));
    }
    set_local(n.pair, theirs, id);
  } else {
    say("in: added " + label(theirs));
    ++outcome_.in;
    add_local(theirs, id);
  }
  // The server's UID stays the server's; the sync names items by href.
  state_.events.push_back({id, n.decoded.uid, n.item.href, n.item.etag, theirs, n.decoded.yearly});
  return {};
}

// A second copy whose twin the list no longer holds: taken as it stands.
platform::Result Sync::look_again(const std::string& href) {
  ServerItem item;
  WriteResult got = server_.fetch(href, item);
  if (got.kind == WriteResult::kFailed) return platform::fail(got.error);
  if (got.kind == WriteResult::kGone) return {};
  PlannedList contents;
  for (std::size_t i = 0; i < list_.size(); ++i)
    if (!removed_[i]) contents.add(list_[i]);
  return take_new(plan_new_item(item, codec_, options_.holidays, {}, contents));
}

platform::Result Sync::upload_new(const Upload& item) {
  EventRecord mine = list_[item.index];
  // Numbered before its UID is made: the UID comes from the number.
  const std::uint16_t id = number_for(mine);
  if (id == 0) return platform::fail("more events than a sync can number (65,535)");
  mine.reserved = id;
  std::string base_uid = item.uid.empty() ? codec_.new_uid(mine) : item.uid;
  for (int attempt = 0; attempt < kUidTries; ++attempt) {
    std::string uid = base_uid;
    std::string href;
    for (int n = 1;; ++n) {
      uid = n == 1 ? base_uid : base_uid + "-" + std::to_string(n);
      href = server_.item_href(file_name(uid));
      if (!hrefs_taken_.count(href)) break;
    }
    hrefs_taken_.insert(href);
    WriteResult w;
    if (platform::Result written = write(href, codec_.encode(mine, uid, false), "", w); !written) return written;
    if (w.kind == WriteResult::kDone) {
      say(std::string(item.conflict ? "out: added (the list's side of a conflict) " : "out: added ") + label(mine));
      if (!item.conflict) ++outcome_.out;
      set_local(item.index, mine, id);
      state_.events.push_back({id, uid, href, w.etag, mine, false, true});
      return {};
    }
    if (w.kind != WriteResult::kPreconditionFailed) continue;
    // Taken meanwhile: by this very event (an earlier sync cut off), or by
    // another one, which the next sync brings in.
    ServerSide there;
    if (platform::Result fetched = refetch(href, there); !fetched) return fetched;
    if (there.side == Side::kChanged && there.item.kind == DecodedItem::kHeld &&
        std::strcmp(there.item.record.description, mine.description) == 0 &&
        there.item.record.remind_date == mine.remind_date) {
      set_local(item.index, there.item.record, id);
      state_.events.push_back({id, there.item.uid.empty() ? uid : there.item.uid, href, there.etag,
                               there.item.record, there.item.yearly, true});
      return {};
    }
  }
  return platform::fail("the server refuses new events: try again later");
}

// Fails when the plan deletes more than the sync may without being told.
platform::Result Sync::guard(const SyncPlan& plan) {
  if (options_.accept_deletions) return {};
  if (plan.emptied_calendar_held) {
    outcome_.calendar_emptied = true;
    return platform::fail("every event synced with the calendar is gone from it (was it emptied or made again?), "
                          "and the list still holds " + std::to_string(plan.emptied_calendar_held) +
                          " of them: nothing was changed on either side");
  }
  platform::Result allowed = deletion_guard(plan, options_.max_delete);
  outcome_.too_many_deletions = !allowed;
  return allowed;
}

platform::Result Sync::carry_out() {
  std::map<std::string, std::string> known;
  for (const SyncedEvent& e : state_.events) known[e.href] = e.etag;
  for (const LeftAlone& o : state_.others) known[o.href] = o.etag;
  ServerChanges changes;
  if (platform::Result listed = server_.changes(state_.token, known, changes); !listed) return listed;
  SyncPlan plan = make_plan(list_, state_, changes, codec_, options_.holidays);
  if (platform::Result allowed = guard(plan); !allowed) return allowed;
  std::unordered_set<std::string> events_left;
  for (const LeftAlone& o : state_.others)
    if (o.event) events_left.insert(o.href);
  for (const IgnoredItem& i : changes.ignored) {
    say("left alone: " + i.href + " (" + i.reason + ")");
    // One left alone before stands as it was, and is counted with those.
    if (i.path.empty() || !events_left.count(i.path)) ++outcome_.left;
  }

  removed_.assign(list_.size(), false);
  hrefs_taken_.insert(plan.hrefs_taken.begin(), plan.hrefs_taken.end());
  for (std::uint16_t id : plan.ids_taken) numbering_.take(id);
  for (const SyncedEvent& e : state_.events) synced_ids_.insert(e.id);
  for (const auto& [index, id] : plan.numbers) {
    if (id) set_local(index, list_[index], id);
    else list_[index].reserved = 0;
  }
  uploads_ = std::move(plan.uploads);
  state_.others = std::move(plan.others);
  if (platform::Result settled = settle_synced(plan, changes); !settled) return settled;
  for (const NewItemPlan& n : plan.new_items)
    if (platform::Result taken = take_new(n); !taken) return taken;
  for (const std::string& href : plan.look_again)
    if (platform::Result taken = look_again(href); !taken) return taken;
  for (std::size_t i = 0; i < uploads_.size(); ++i)
    if (platform::Result sent = upload_new(Upload(uploads_[i])); !sent) return sent;

  std::vector<EventRecord> kept;
  for (std::size_t i = 0; i < list_.size(); ++i)
    if (!removed_[i]) kept.push_back(list_[i]);
  list_ = std::move(kept);
  state_.token = changes.token;
  for (const LeftAlone& o : state_.others)
    if (o.event) ++outcome_.left;
  return {};
}

// Each synced event's step; the state keeps the entries that stay.
platform::Result Sync::settle_synced(SyncPlan& plan, const ServerChanges& changes) {
  state_.events.clear();
  for (SyncedPlan& p : plan.synced) {
    state_.events.push_back(std::move(p.event));
    if (!p.in_scope) continue;
    const platform::ResultOf<Entry> entry =
        settle(state_.events.back(), p.local, p.local_side, std::move(p.server), p.step);
    if (!entry) return entry.status();
    if (entry.value() == Entry::kDrop) state_.events.back().id = 0;  // dropped below
  }
  // Every event kept stood in this listing, whose token is the next one
  // (unless the server made the sync keep the old one).
  std::vector<SyncedEvent> kept;
  for (SyncedEvent& e : state_.events) {
    if (changes.token != state_.token) e.after_token = false;
    if (e.id) kept.push_back(std::move(e));
  }
  state_.events = std::move(kept);
  return {};
}

}  // namespace

// Changes list and state in place, even in a dry run, which holds back only the writes to the
// server.
SyncOutcome run_sync(CalendarServer& server, EventCodec& codec, std::vector<EventRecord>& list,
                     SyncState& state, const SyncOptions& options) {
  return Sync(server, codec, list, state, options).run();
}

// Gives, for example: 2 in, 1 out, 0 conflicts kept, 1 server event left as it is.
std::string summary_line(const SyncOutcome& o) {
  std::string line = std::to_string(o.in) + " in, " + std::to_string(o.out) + " out, " +
                     std::to_string(o.conflicts) + (o.conflicts == 1 ? " conflict kept, " : " conflicts kept, ") +
                     std::to_string(o.left) +
                     (o.left == 1 ? " server event left as it is" : " server events left as they are");
  return line;
}

}  // namespace caldav
