#include "sync/sync_run.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <set>

#include "calendar/date_format.h"
#include "calendar/day_number.h"

namespace caldav {
namespace {

// A server item's new UID that is taken already gets "-2", "-3"...; a
// server that refuses them all is refused in turn.
constexpr int kUidTries = 5;

enum class Side { kUnchanged, kChanged, kDeleted };

struct ServerSide {
  Side side = Side::kUnchanged;
  std::string etag;
  DecodedItem item;
};

struct LocalNew {
  std::size_t index;      // into the list
  std::string uid;        // the one to keep, when it had one
  bool conflict = false;  // the list's side of a change on both sides
};

std::string iso_day(DayNumber day) {
  char text[16];
  return iso_date(day, text);
}

// The list's own move of a yearly event to a later year ("Remind Again
// Next Year"): the server's repeat shows that date already.
bool moved_to_another_year(const EventRecord& now, const EventRecord& base) {
  if (std::strcmp(now.description, base.description) != 0 || now.advance_days != base.advance_days ||
      now.reference_year != base.reference_year || now.remind_date == base.remind_date)
    return false;
  CalendarDate a{}, b{};
  split_day(now.remind_date, a);
  split_day(base.remind_date, b);
  if (a.month == b.month && a.day == b.day) return true;
  // 29 February moves to the 28th in a year without one, and back.
  return a.month == 2 && b.month == 2 && (a.day == 29 || b.day == 29) && (a.day >= 28 && b.day >= 28);
}

std::string file_name(const std::string& uid) {
  std::string out;
  for (char c : uid) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 c == '-' || c == '_' || c == '.' || c == '@';
    out += plain ? c : '-';
  }
  return out + ".ics";
}

class Sync {
 public:
  Sync(CalendarServer& server, EventCodec& codec, std::vector<EventRecord>& list, SyncState& state,
       const SyncOptions& options)
      : server_(server), codec_(codec), list_(list), state_(state), options_(options) {}

  SyncOutcome run();

 private:
  bool in_scope(const EventRecord& e) const { return options_.holidays || !is_holiday(e); }
  std::string label(const EventRecord& e) { return iso_day(e.remind_date) + " " + codec_.text(e); }
  void say(const std::string& line) { outcome_.lines.push_back(line); }
  bool fail(const std::string& error) {
    outcome_.error = error;
    return false;
  }

  std::uint16_t new_id();
  void set_local(std::size_t index, const EventRecord& record, std::uint16_t id);
  std::size_t add_local(const EventRecord& record, std::uint16_t id);
  void remove_local(std::size_t index);
  void leave_alone(const std::string& href, const std::string& etag, const DecodedItem& item);

  ServerSide server_side(const SyncedEvent& e, const ServerChanges& changes);
  bool gone_on_server(const SyncedEvent& e, const ServerChanges& changes) const;
  bool calendar_emptied(const ServerChanges& changes);
  bool settle(std::size_t entry, std::optional<std::size_t> local, Side local_side, ServerSide server);
  bool both_changed(SyncedEvent& e, std::size_t local, const ServerSide& server);
  bool write(const std::string& href, const std::string& data, const std::string& if_match, WriteResult& w);
  bool refetch(const std::string& href, ServerSide& out);
  bool upload_new(LocalNew item);

  CalendarServer& server_;
  EventCodec& codec_;
  std::vector<EventRecord>& list_;
  SyncState& state_;
  const SyncOptions& options_;
  SyncOutcome outcome_;
  std::vector<bool> removed_;
  std::vector<bool> dropped_entries_;
  std::vector<LocalNew> local_new_;
  std::set<std::string> hrefs_taken_;
  std::uint16_t next_id_ = 1;
  std::set<std::uint16_t> ids_taken_;
  std::map<std::string, const ServerItem*> by_href_;
  std::set<std::string> gone_;
};

std::uint16_t Sync::new_id() {
  while (next_id_ != 0 && ids_taken_.count(next_id_)) ++next_id_;
  if (next_id_ == 0) return 0;
  ids_taken_.insert(next_id_);
  return next_id_++;
}

void Sync::set_local(std::size_t index, const EventRecord& record, std::uint16_t id) {
  EventRecord r = record;
  r.reserved = id;
  r.handled = 0;
  r.notify_date = r.remind_date - static_cast<DayNumber>(r.advance_days);
  list_[index] = r;
  outcome_.list_changed = true;
}

std::size_t Sync::add_local(const EventRecord& record, std::uint16_t id) {
  list_.push_back({});
  removed_.push_back(false);
  set_local(list_.size() - 1, record, id);
  return list_.size() - 1;
}

void Sync::remove_local(std::size_t index) {
  removed_[index] = true;
  outcome_.list_changed = true;
}

void Sync::leave_alone(const std::string& href, const std::string& etag, const DecodedItem& item) {
  state_.others.push_back({href, etag, item.reason, item.summary, item.kind != DecodedItem::kNoEvent});
  if (item.kind != DecodedItem::kNoEvent) say("left alone: " + item.summary + " (" + item.reason + ")");
}

bool Sync::gone_on_server(const SyncedEvent& e, const ServerChanges& changes) const {
  // An item written after the token and still there is in every change
  // list from that token.
  return gone_.count(e.href) > 0 || (!by_href_.count(e.href) && (changes.complete || e.after_token));
}

// Every synced event gone at once is a wiped or remade calendar far more
// often than a person deleting them all: the list keeps them until the
// user says so.
bool Sync::calendar_emptied(const ServerChanges& changes) {
  int held = 0;
  for (const SyncedEvent& e : state_.events) {
    if (!in_scope(e.base)) continue;
    if (!gone_on_server(e, changes)) return false;
    for (const EventRecord& r : list_) {
      if (r.reserved == e.id || (r.reserved == 0 && same_content(r, e.base))) {
        ++held;
        break;
      }
    }
  }
  if (held < 2) return false;
  outcome_.calendar_emptied = true;
  outcome_.error = "every event synced with the calendar is gone from it (was it emptied or made again?), "
                   "and the list still holds " + std::to_string(held) +
                   " of them: nothing was changed on either side";
  return true;
}

ServerSide Sync::server_side(const SyncedEvent& e, const ServerChanges& changes) {
  ServerSide s;
  auto found = by_href_.find(e.href);
  const ServerItem* item = found == by_href_.end() ? nullptr : found->second;
  if (gone_on_server(e, changes)) {
    s.side = Side::kDeleted;
    return s;
  }
  if (!item || (!e.etag.empty() && item->etag == e.etag)) return s;
  s.etag = item->etag;
  s.item = codec_.decode(item->data);
  // A server that re-issues ETags for the same content changed nothing.
  if (s.item.kind == DecodedItem::kHeld && same_content(s.item.record, e.base)) return s;
  s.side = Side::kChanged;
  return s;
}

bool Sync::write(const std::string& href, const std::string& data, const std::string& if_match,
                 WriteResult& w) {
  if (options_.dry_run) {
    w.kind = WriteResult::kDone;
    return true;
  }
  w = data.empty() ? server_.remove(href, if_match) : server_.put(href, data, if_match);
  if (w.kind == WriteResult::kFailed) return fail(w.error);
  return true;
}

bool Sync::refetch(const std::string& href, ServerSide& out) {
  ServerItem item;
  WriteResult w = server_.fetch(href, item);
  if (w.kind == WriteResult::kFailed) return fail(w.error);
  if (w.kind == WriteResult::kGone) {
    out.side = Side::kDeleted;
    return true;
  }
  out.side = Side::kChanged;
  out.etag = item.etag;
  out.item = codec_.decode(item.data);
  return true;
}

bool Sync::both_changed(SyncedEvent& e, std::size_t local, const ServerSide& server) {
  const EventRecord mine = list_[local];
  if (server.item.kind == DecodedItem::kHeld && same_content(server.item.record, mine)) {
    e.etag = server.etag;  // the same change on both sides, or our own write cut off
    e.base = mine;
    e.yearly = server.item.yearly;
    return true;
  }
  ++outcome_.conflicts;
  say("conflict: " + label(mine) + " was changed on both sides: both kept");
  // The list's version becomes a new event on both sides.
  set_local(local, mine, 0);
  local_new_.push_back({local, {}, true});
  if (server.item.kind != DecodedItem::kHeld) {
    leave_alone(e.href, server.etag, server.item);
    return false;
  }
  add_local(server.item.record, e.id);
  e.etag = server.etag;
  e.base = server.item.record;
  e.yearly = server.item.yearly;
  return true;
}

// Brings one synced event to agreement; false when its entry is to go.
bool Sync::settle(std::size_t entry, std::optional<std::size_t> local, Side local_side, ServerSide server) {
  SyncedEvent& e = state_.events[entry];
  for (int round = 0; round < 3; ++round) {
    if (local_side == Side::kUnchanged && server.side == Side::kUnchanged) return true;
    if (local_side == Side::kUnchanged && server.side == Side::kChanged) {
      if (server.item.kind != DecodedItem::kHeld) {
        say("in: deleted " + label(list_[*local]) + ": the server's event changed into one the list can't hold");
        ++outcome_.in;
        remove_local(*local);
        leave_alone(e.href, server.etag, server.item);
        return false;
      }
      say("in: changed " + label(server.item.record));
      ++outcome_.in;
      set_local(*local, server.item.record, e.id);
      e.base = server.item.record;
      e.etag = server.etag;
      e.yearly = server.item.yearly;
      return true;
    }
    if (local_side == Side::kUnchanged && server.side == Side::kDeleted) {
      say("in: deleted " + label(list_[*local]));
      ++outcome_.in;
      remove_local(*local);
      return false;
    }
    if (local_side == Side::kChanged && server.side == Side::kUnchanged) {
      // The item as it stands, so that what the list does not hold of it
      // (a phone's notes, place, other alarms) survives the change.
      ServerItem current;
      WriteResult got = server_.fetch(e.href, current);
      if (got.kind == WriteResult::kFailed) {
        fail(got.error);
        return true;
      }
      if (got.kind == WriteResult::kGone) {
        server.side = Side::kDeleted;
        continue;
      }
      if (!current.etag.empty() && current.etag != e.etag) {
        ServerSide now{Side::kChanged, current.etag, codec_.decode(current.data)};
        if (now.item.kind != DecodedItem::kHeld || !same_content(now.item.record, e.base)) {
          server = now;
          continue;  // changed since the listing
        }
        e.etag = current.etag;
      }
      WriteResult w;
      const EventRecord mine = list_[*local];
      if (!write(e.href, codec_.encode_over(current.data, mine, e.uid, e.yearly), e.etag, w)) return true;
      if (w.kind == WriteResult::kDone) {
        say("out: changed " + label(mine));
        ++outcome_.out;
        e.base = mine;
        e.etag = w.etag;
        return true;
      }
      if (w.kind == WriteResult::kGone) {
        server.side = Side::kDeleted;
      } else if (!refetch(e.href, server)) {
        return true;
      }
      continue;  // the server changed meanwhile: decide again
    }
    if (local_side == Side::kChanged && server.side == Side::kChanged) return both_changed(e, *local, server);
    if (local_side == Side::kChanged && server.side == Side::kDeleted) {
      // The change wins: the event comes back on the server.
      set_local(*local, list_[*local], 0);
      local_new_.push_back({*local, e.uid, false});
      return false;
    }
    if (local_side == Side::kDeleted && server.side == Side::kUnchanged) {
      WriteResult w;
      if (!write(e.href, "", e.etag, w)) return true;
      if (w.kind == WriteResult::kDone || w.kind == WriteResult::kGone) {
        say("out: deleted " + label(e.base));
        ++outcome_.out;
        return false;
      }
      if (!refetch(e.href, server)) return true;
      continue;
    }
    if (local_side == Side::kDeleted && server.side == Side::kChanged) {
      if (server.item.kind != DecodedItem::kHeld) {
        leave_alone(e.href, server.etag, server.item);
        return false;
      }
      say("in: added " + label(server.item.record) + " (changed on the server, deleted in the list)");
      ++outcome_.in;
      add_local(server.item.record, e.id);
      e.base = server.item.record;
      e.etag = server.etag;
      e.yearly = server.item.yearly;
      return true;
    }
    return false;  // deleted on both sides
  }
  return fail("the server keeps changing " + e.href + ": try again later");
}

bool Sync::upload_new(LocalNew item) {
  const EventRecord mine = list_[item.index];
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
    if (!write(href, codec_.encode(mine, uid, false), "", w)) return false;
    std::uint16_t id = 0;
    if (w.kind == WriteResult::kDone) {
      id = new_id();
      if (id == 0) return fail("more events than a sync can number (65,535)");
      say(std::string(item.conflict ? "out: added (the list's side of a conflict) " : "out: added ") + label(mine));
      if (!item.conflict) ++outcome_.out;
      set_local(item.index, mine, id);
      state_.events.push_back({id, uid, href, w.etag, mine, false, true});
      return true;
    }
    if (w.kind != WriteResult::kPreconditionFailed) continue;
    // Taken meanwhile: by this very event (an earlier sync cut off), or by
    // another one, which the next sync brings in.
    ServerSide there;
    if (!refetch(href, there)) return false;
    if (there.side == Side::kChanged && there.item.kind == DecodedItem::kHeld &&
        std::strcmp(there.item.record.description, mine.description) == 0 &&
        there.item.record.remind_date == mine.remind_date) {
      id = new_id();
      if (id == 0) return fail("more events than a sync can number (65,535)");
      set_local(item.index, there.item.record, id);
      state_.events.push_back({id, there.item.uid.empty() ? uid : there.item.uid, href, there.etag,
                               there.item.record, there.item.yearly, true});
      return true;
    }
  }
  return fail("the server refuses new events: try again later");
}

SyncOutcome Sync::run() {
  std::map<std::string, std::string> known;
  for (const SyncedEvent& e : state_.events) known[e.href] = e.etag;
  for (const LeftAlone& o : state_.others) known[o.href] = o.etag;
  ServerChanges changes;
  std::string error;
  if (!server_.changes(state_.token, known, changes, error)) {
    outcome_.error = error;
    return outcome_;
  }
  for (const IgnoredItem& i : changes.ignored) {
    say("left alone: " + i.href + " (" + i.reason + ")");
    // One left alone before stands as it was, and is counted with those.
    auto before = [&](const LeftAlone& o) { return o.event && !i.path.empty() && o.href == i.path; };
    if (std::none_of(state_.others.begin(), state_.others.end(), before)) ++outcome_.left;
  }
  removed_.assign(list_.size(), false);
  for (const ServerItem& item : changes.changed) by_href_[item.href] = &item;
  gone_.insert(changes.gone.begin(), changes.gone.end());
  if (!options_.accept_deletions && calendar_emptied(changes)) return outcome_;
  for (const SyncedEvent& e : state_.events) {
    ids_taken_.insert(e.id);
    hrefs_taken_.insert(e.href);
  }
  for (const EventRecord& r : list_)
    if (r.reserved) ids_taken_.insert(r.reserved);
  for (const ServerItem& item : changes.changed) hrefs_taken_.insert(item.href);
  for (const LeftAlone& o : state_.others) hrefs_taken_.insert(o.href);

  // The server's items left alone last time: gone, or changed into
  // something to look at again.
  std::set<std::string> look_again;
  {
    std::vector<LeftAlone> kept;
    for (LeftAlone& o : state_.others) {
      auto found = by_href_.find(o.href);
      const ServerItem* item = found == by_href_.end() ? nullptr : found->second;
      bool gone = gone_.count(o.href) > 0;
      if (gone || (changes.complete && !item)) continue;
      if (item && item->etag != o.etag) {
        look_again.insert(o.href);
        continue;
      }
      kept.push_back(std::move(o));
    }
    state_.others = std::move(kept);
  }
  std::set<std::string> others_before;
  for (const LeftAlone& o : state_.others) others_before.insert(o.href);

  // Each synced event: where it stands on each side, then agreement.
  std::set<std::string> synced_hrefs;
  std::vector<SyncedEvent> entries = std::move(state_.events);
  state_.events.clear();
  std::set<std::uint16_t> entry_ids;
  for (const SyncedEvent& e : entries) entry_ids.insert(e.id);
  for (SyncedEvent& e : entries) {
    synced_hrefs.insert(e.href);
    if (!in_scope(e.base)) {
      state_.events.push_back(std::move(e));
      continue;
    }
    std::optional<std::size_t> local;
    for (std::size_t i = 0; i < list_.size(); ++i) {
      if (list_[i].reserved != e.id || removed_[i]) continue;
      if (!local || (same_content(list_[i], e.base) && !same_content(list_[*local], e.base))) local = i;
    }
    // A record copied with its number: the copy is a new event.
    for (std::size_t i = 0; i < list_.size(); ++i)
      if (list_[i].reserved == e.id && local && i != *local) list_[i].reserved = 0;
    // A record that lost its number but not its content is still the event.
    for (std::size_t i = 0; !local && i < list_.size(); ++i) {
      if (removed_[i] || entry_ids.count(list_[i].reserved) || !same_content(list_[i], e.base)) continue;
      local = i;
      set_local(i, list_[i], e.id);
    }
    Side local_side = Side::kDeleted;
    if (local) {
      local_side = same_content(list_[*local], e.base) ? Side::kUnchanged : Side::kChanged;
      if (local_side == Side::kChanged && e.yearly && moved_to_another_year(list_[*local], e.base)) {
        e.base = list_[*local];
        local_side = Side::kUnchanged;
      }
    }
    ServerSide server = server_side(e, changes);
    if (server.side == Side::kUnchanged && !server.etag.empty()) e.etag = server.etag;
    state_.events.push_back(std::move(e));
    std::size_t at = state_.events.size() - 1;
    bool keep = settle(at, local, local_side, server);
    if (!outcome_.error.empty()) return outcome_;
    if (!keep) state_.events[at].id = 0;  // dropped below
  }
  {
    // Every event kept stood in this listing, whose token is the next one
    // (unless the server made the sync keep the old one).
    std::vector<SyncedEvent> kept;
    for (SyncedEvent& e : state_.events) {
      if (changes.token != state_.token) e.after_token = false;
      if (e.id) kept.push_back(std::move(e));
    }
    state_.events = std::move(kept);
  }

  // The list's events the server has not seen.
  std::set<std::uint16_t> synced_ids;
  for (const SyncedEvent& e : state_.events) synced_ids.insert(e.id);
  for (std::size_t i = 0; i < list_.size(); ++i) {
    if (removed_[i] || !in_scope(list_[i]) || synced_ids.count(list_[i].reserved)) continue;
    bool queued = false;
    for (const LocalNew& n : local_new_)
      if (n.index == i) queued = true;
    if (!queued) local_new_.push_back({i, {}, false});
  }

  // The server's new items: paired with the list's new events where equal
  // in date and description, else added to the list.
  for (const ServerItem& item : changes.changed) {
    if (synced_hrefs.count(item.href)) continue;
    bool again = look_again.count(item.href) > 0;
    if (others_before.count(item.href) && !again) continue;
    DecodedItem decoded = codec_.decode(item.data);
    if (decoded.kind == DecodedItem::kHeld && !in_scope(decoded.record)) {
      decoded.kind = DecodedItem::kCannotHold;
      decoded.reason = "a holiday: each device has its own";
    }
    if (decoded.kind != DecodedItem::kHeld) {
      leave_alone(item.href, item.etag, decoded);
      continue;
    }
    const EventRecord& theirs = decoded.record;
    auto pair = local_new_.end();
    for (auto n = local_new_.begin(); n != local_new_.end(); ++n) {
      const EventRecord& mine = list_[n->index];
      if (std::strcmp(mine.description, theirs.description) == 0 && mine.remind_date == theirs.remind_date) {
        pair = n;
        break;
      }
    }
    std::uint16_t id = new_id();
    if (id == 0) {
      outcome_.error = "more events than a sync can number (65,535)";
      return outcome_;
    }
    if (pair != local_new_.end()) {
      if (!same_content(list_[pair->index], theirs)) {
        say("in: changed " + label(theirs) + " (paired with the server's)");
        ++outcome_.in;
      } else {
        say("paired: " + label(theirs));
      }
      set_local(pair->index, theirs, id);
      local_new_.erase(pair);
    } else {
      bool twin = false;
      for (std::size_t i = 0; i < list_.size(); ++i)
        if (!removed_[i] && same_content(list_[i], theirs)) twin = true;
      if (twin) {
        ids_taken_.erase(id);
        decoded.kind = DecodedItem::kCannotHold;
        decoded.reason = "a second copy of an event the list holds";
        leave_alone(item.href, item.etag, decoded);
        continue;
      }
      say("in: added " + label(theirs));
      ++outcome_.in;
      add_local(theirs, id);
    }
    // The server's UID stays the server's; the sync names items by href.
    state_.events.push_back({id, decoded.uid, item.href, item.etag, theirs, decoded.yearly});
  }

  for (const LocalNew& n : std::vector<LocalNew>(local_new_))
    if (!upload_new(n)) return outcome_;

  std::vector<EventRecord> kept;
  for (std::size_t i = 0; i < list_.size(); ++i)
    if (!removed_[i]) kept.push_back(list_[i]);
  list_ = std::move(kept);
  state_.token = changes.token;
  for (const LeftAlone& o : state_.others)
    if (o.event) ++outcome_.left;
  return outcome_;
}

}  // namespace

bool is_holiday(const EventRecord& event) { return event.description[0] == 0x11; }

SyncOutcome run_sync(CalendarServer& server, EventCodec& codec, std::vector<EventRecord>& list,
                     SyncState& state, const SyncOptions& options) {
  return Sync(server, codec, list, state, options).run();
}

std::string summary_line(const SyncOutcome& o) {
  std::string line = std::to_string(o.in) + " in, " + std::to_string(o.out) + " out, " +
                     std::to_string(o.conflicts) + (o.conflicts == 1 ? " conflict kept, " : " conflicts kept, ") +
                     std::to_string(o.left) +
                     (o.left == 1 ? " server event left as it is" : " server events left as they are");
  return line;
}

}  // namespace caldav
