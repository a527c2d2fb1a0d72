#include "sync/sync_plan.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <unordered_set>

#include "calendar/day_number.h"
#include "calendar/holiday_rules.h"
#include "store/event_identity.h"

using namespace calendar;
using namespace store;

namespace caldav {
namespace {

// Below this many deletions on one side a share never stops the sync: a
// small calendar tidied up is not a mass deletion.
constexpr int kFewDeletions = 3;
constexpr const char* kCopyReason = "a second copy of an event the list holds";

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

bool held(const ServerSide& s) { return s.item.kind == DecodedItem::kHeld; }

// Whether the synced event's entry stays in the state after its step.
bool keeps_entry(const SyncedPlan& p) {
  switch (p.step) {
    case Step::kNothing:
    case Step::kBringChange:
    case Step::kSendChange:
      return true;
    case Step::kBothChanged:
    case Step::kBringBack:
      return held(p.server);
    default:
      return false;
  }
}

// The list's side of a change on both sides goes up as a new event,
// unless both made the same change.
bool conflict(const SyncedPlan& p, const std::vector<EventRecord>& list) {
  return p.step == Step::kBothChanged && !(held(p.server) && same_event(p.server.item.record, list[*p.local]));
}

class Planner {
 public:
  Planner(const std::vector<EventRecord>& list, const SyncState& state, const ServerChanges& changes,
          EventCodec& codec, bool holidays)
      : list_(list), state_(state), changes_(changes), codec_(codec), holidays_(holidays) {
    for (const ServerItem& item : changes.changed) by_href_[item.href] = &item;
    gone_.insert(changes.gone.begin(), changes.gone.end());
    number_.reserve(list.size());
    for (const EventRecord& r : list) number_.push_back(r.reserved);
  }

  SyncPlan make();

 private:
  bool in_scope(const EventRecord& e) const { return holidays_ || !is_holiday(e.description); }
  const ServerItem* listed(const std::string& href) const {
    auto found = by_href_.find(href);
    return found == by_href_.end() ? nullptr : found->second;
  }
  bool gone_on_server(const SyncedEvent& e) const;
  int emptied_calendar_held() const;
  void keep_others(std::set<std::string>& others_before);
  SyncedPlan plan_synced(const SyncedEvent& e);
  void settle_numbers();
  ServerSide server_side(const SyncedEvent& e);
  PlannedList planned_list() const;
  void queue_uploads();
  void plan_new_items(const std::set<std::string>& others_before, PlannedList& contents);

  const std::vector<EventRecord>& list_;
  const SyncState& state_;
  const ServerChanges& changes_;
  EventCodec& codec_;
  bool holidays_;
  std::map<std::string, const ServerItem*> by_href_;
  std::set<std::string> gone_;
  std::vector<std::uint16_t> number_;  // each record's number as the plan leaves it
  std::unordered_map<std::uint16_t, std::size_t> holder_;  // number: the record carrying it
  SyncPlan plan_;
};

bool Planner::gone_on_server(const SyncedEvent& e) const {
  // An item written after the token and still there is in every change
  // list from that token.
  return gone_.count(e.href) > 0 || (!listed(e.href) && (changes_.complete || e.after_token));
}

// Every synced event gone at once is a wiped or remade calendar far more
// often than a person deleting them all.
int Planner::emptied_calendar_held() const {
  for (const SyncedEvent& e : state_.events)
    if (in_scope(e.base) && !gone_on_server(e)) return 0;
  std::unordered_set<std::uint16_t> numbers;
  std::unordered_set<std::string> unnumbered;
  for (const EventRecord& r : list_) {
    if (r.reserved) numbers.insert(r.reserved);
    else unnumbered.insert(content_key(r));
  }
  int held = 0;
  for (const SyncedEvent& e : state_.events)
    if (in_scope(e.base) && (numbers.count(e.id) || unnumbered.count(content_key(e.base)))) ++held;
  return held >= 2 ? held : 0;
}

// The server's items left alone last time: gone, changed into something
// to look at again (it comes as a new item), or left alone still.
void Planner::keep_others(std::set<std::string>& others_before) {
  for (const LeftAlone& o : state_.others) {
    const ServerItem* item = listed(o.href);
    if (gone_.count(o.href) || (changes_.complete && !item)) continue;
    if (item && item->etag != o.etag) continue;
    plan_.others.push_back(o);
    others_before.insert(o.href);
  }
}

ServerSide Planner::server_side(const SyncedEvent& e) {
  ServerSide s;
  const ServerItem* item = listed(e.href);
  if (gone_on_server(e)) {
    s.side = Side::kDeleted;
    return s;
  }
  if (!item || (!e.etag.empty() && item->etag == e.etag)) return s;
  s.etag = item->etag;
  s.item = codec_.decode(item->data);
  // A server that re-issues ETags for the same content changed nothing.
  if (held(s) && same_event(s.item.record, e.base)) return s;
  s.side = Side::kChanged;
  return s;
}

// A record copied with its number becomes a new event; a record that lost
// its number but not its content is still the event.
void Planner::settle_numbers() {
  std::vector<identity::Synced> synced;
  synced.reserve(state_.events.size());
  for (const SyncedEvent& e : state_.events) synced.push_back({e.id, in_scope(e.base) ? &e.base : nullptr});
  for (const auto& [index, number] : identity::settle_numbers(list_, synced)) {
    number_[index] = number;
    plan_.numbers.push_back({index, number});
  }
  for (std::size_t i = 0; i < number_.size(); ++i)
    if (number_[i]) holder_.emplace(number_[i], i);
}

SyncedPlan Planner::plan_synced(const SyncedEvent& e) {
  SyncedPlan p;
  p.event = e;
  if (!in_scope(e.base)) {
    p.in_scope = false;
    return p;
  }
  // Numbers settled already (settle_numbers): one record at most carries it.
  std::optional<std::size_t>& local = p.local;
  if (auto found = holder_.find(e.id); found != holder_.end()) local = found->second;
  if (local) {
    p.local_side = same_event(list_[*local], e.base) ? Side::kUnchanged : Side::kChanged;
    if (p.local_side == Side::kChanged && e.yearly && moved_to_another_year(list_[*local], e.base)) {
      p.event.base = list_[*local];
      p.local_side = Side::kUnchanged;
    }
  }
  p.server = server_side(p.event);
  if (p.server.side == Side::kUnchanged && !p.server.etag.empty()) p.event.etag = p.server.etag;
  p.step = decide(p.local_side, p.server);
  return p;
}

// The list as the synced events' steps leave it.
PlannedList Planner::planned_list() const {
  PlannedList out;
  for (const EventRecord& r : list_) out.add(r);
  for (const SyncedPlan& p : plan_.synced) {
    if (!p.in_scope) continue;
    if (p.step == Step::kBringChange) out.replace(*p.local, p.server.item.record);
    if (p.step == Step::kDeleteInList || p.step == Step::kDropFromList) out.drop(*p.local);
    if ((p.step == Step::kBringBack || conflict(p, list_)) && held(p.server)) out.add(p.server.item.record);
  }
  return out;
}

void Planner::queue_uploads() {
  std::set<std::uint16_t> synced_ids;
  std::vector<bool> queued(list_.size(), false), removed(list_.size(), false);
  for (const SyncedPlan& p : plan_.synced) {
    if (!p.in_scope || keeps_entry(p)) synced_ids.insert(p.event.id);
    if (!p.in_scope) continue;
    if (p.step == Step::kDeleteInList || p.step == Step::kDropFromList) removed[*p.local] = true;
    if (p.step == Step::kSendAgain) plan_.uploads.push_back({*p.local, p.event.uid, false});
    else if (conflict(p, list_)) plan_.uploads.push_back({*p.local, {}, true});
    else continue;
    queued[*p.local] = true;
  }
  for (std::size_t i = 0; i < list_.size(); ++i)
    if (!removed[i] && !queued[i] && in_scope(list_[i]) && !synced_ids.count(number_[i]))
      plan_.uploads.push_back({i, {}, false});
}

void Planner::plan_new_items(const std::set<std::string>& others_before, PlannedList& contents) {
  std::unordered_set<std::string> synced_hrefs;
  for (const SyncedEvent& e : state_.events) synced_hrefs.insert(e.href);
  PairingQueue queue(list_, plan_.uploads);
  std::vector<bool> paired(list_.size(), false);
  for (const ServerItem& item : changes_.changed) {
    if (synced_hrefs.count(item.href) || others_before.count(item.href)) continue;
    NewItemPlan n = plan_new_item(item, codec_, holidays_, queue, contents);
    if (n.kind == NewItemPlan::kPair) {
      queue.take(list_[n.pair]);
      paired[n.pair] = true;
      contents.replace(n.pair, n.decoded.record);
    } else if (n.kind == NewItemPlan::kAdd) {
      contents.add(n.decoded.record);
    }
    plan_.new_items.push_back(std::move(n));
  }
  // One upload at most for each record of the list.
  std::erase_if(plan_.uploads, [&](const Upload& u) { return paired[u.index]; });
}

SyncPlan Planner::make() {
  plan_.emptied_calendar_held = emptied_calendar_held();
  std::set<std::string> hrefs;
  std::set<std::uint16_t> ids, entry_ids;
  for (const SyncedEvent& e : state_.events) {
    entry_ids.insert(e.id);
    hrefs.insert(e.href);
  }
  ids = entry_ids;
  for (const EventRecord& r : list_)
    if (r.reserved) ids.insert(r.reserved);
  for (const ServerItem& item : changes_.changed) hrefs.insert(item.href);
  for (const LeftAlone& o : state_.others) hrefs.insert(o.href);
  plan_.hrefs_taken.assign(hrefs.begin(), hrefs.end());
  plan_.ids_taken.assign(ids.begin(), ids.end());

  std::set<std::string> others_before;
  keep_others(others_before);
  settle_numbers();
  plan_.synced.reserve(state_.events.size());
  for (const SyncedEvent& e : state_.events) {
    plan_.synced.push_back(plan_synced(e));
    const SyncedPlan& p = plan_.synced.back();
    if (!p.in_scope) continue;
    ++plan_.synced_count;
    if (p.step == Step::kDeleteInList || p.step == Step::kDropFromList) ++plan_.deletions_in_list;
    if (p.step == Step::kDeleteOnServer) ++plan_.deletions_on_server;
  }
  queue_uploads();
  // What the list will hold matters only to new items and to copies left
  // alone: an unchanged sync does not index the whole list for it.
  const bool copies = std::any_of(plan_.others.begin(), plan_.others.end(),
                                  [](const LeftAlone& o) { return o.copy || o.reason == kCopyReason; });
  if (changes_.changed.empty() && !copies) return std::move(plan_);
  PlannedList contents = planned_list();
  plan_new_items(others_before, contents);

  // A second copy left alone while its twin was in the list: once the
  // list holds no twin, it is taken like any new item. One that a sync
  // before copies were kept with their content left is looked at once.
  std::vector<LeftAlone> still;
  for (LeftAlone& o : plan_.others) {
    if (o.copy ? !contents.holds(o.record) : o.reason == kCopyReason) plan_.look_again.push_back(o.href);
    else still.push_back(std::move(o));
  }
  plan_.others = std::move(still);
  return std::move(plan_);
}

long whole_number(const std::string& text) {
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return -1;
  return std::strtol(text.c_str(), nullptr, 10);
}

}  // namespace

Step decide(Side local, const ServerSide& server) {
  switch (local) {
    case Side::kUnchanged:
      if (server.side == Side::kUnchanged) return Step::kNothing;
      if (server.side == Side::kDeleted) return Step::kDeleteInList;
      return held(server) ? Step::kBringChange : Step::kDropFromList;
    case Side::kChanged:
      if (server.side == Side::kUnchanged) return Step::kSendChange;
      return server.side == Side::kChanged ? Step::kBothChanged : Step::kSendAgain;
    case Side::kDeleted:
      if (server.side == Side::kUnchanged) return Step::kDeleteOnServer;
      return server.side == Side::kChanged ? Step::kBringBack : Step::kForget;
  }
  return Step::kNothing;
}

std::string content_key(const EventRecord& r) {
  std::string key = pairing_key(r);
  key.append(reinterpret_cast<const char*>(&r.advance_days), sizeof r.advance_days);
  key.append(reinterpret_cast<const char*>(&r.reference_year), sizeof r.reference_year);
  return key;
}

std::string pairing_key(const EventRecord& r) {
  std::string key(r.description, strnlen(r.description, sizeof r.description));
  key += '\0';
  key.append(reinterpret_cast<const char*>(&r.remind_date), sizeof r.remind_date);
  return key;
}

void PlannedList::add(const EventRecord& r) {
  records_.push_back(r);
  present_.push_back(true);
  ++held_[content_key(r)];
}

void PlannedList::replace(std::size_t index, const EventRecord& r) {
  if (present_[index]) {
    --held_[content_key(records_[index])];
    ++held_[content_key(r)];
  }
  records_[index] = r;
}

void PlannedList::drop(std::size_t index) {
  if (present_[index]) --held_[content_key(records_[index])];
  present_[index] = false;
}

bool PlannedList::holds(const EventRecord& r) const {
  auto found = held_.find(content_key(r));
  return found != held_.end() && found->second > 0;
}

PairingQueue::PairingQueue(const std::vector<EventRecord>& list, const std::vector<Upload>& uploads) {
  for (const Upload& u : uploads) queued_[pairing_key(list[u.index])].push_back(u.index);
}

std::optional<std::size_t> PairingQueue::first(const EventRecord& r) const {
  auto found = queued_.find(pairing_key(r));
  if (found == queued_.end() || found->second.empty()) return std::nullopt;
  return found->second.front();
}

void PairingQueue::take(const EventRecord& r) {
  auto found = queued_.find(pairing_key(r));
  if (found != queued_.end() && !found->second.empty()) found->second.pop_front();
}

NewItemPlan plan_new_item(const ServerItem& item, EventCodec& codec, bool holidays, const PairingQueue& uploads,
                          const PlannedList& contents) {
  NewItemPlan n;
  n.item = item;
  n.decoded = codec.decode(item.data);
  DecodedItem& d = n.decoded;
  n.kind = NewItemPlan::kLeave;
  if (d.kind == DecodedItem::kHeld && !holidays && is_holiday(d.record.description)) {
    d.kind = DecodedItem::kCannotHold;
    d.reason = "a holiday: each device has its own";
  }
  if (d.kind != DecodedItem::kHeld) return n;
  // Paired with the list's new event equal in date and description.
  if (std::optional<std::size_t> mine = uploads.first(d.record)) {
    n.kind = NewItemPlan::kPair;
    n.pair = *mine;
    return n;
  }
  if (contents.holds(d.record)) {
    n.copy = true;
    d.kind = DecodedItem::kCannotHold;
    d.reason = kCopyReason;
    return n;
  }
  n.kind = NewItemPlan::kAdd;
  return n;
}

SyncPlan make_plan(const std::vector<EventRecord>& list, const SyncState& state, const ServerChanges& changes,
                   EventCodec& codec, bool holidays) {
  return Planner(list, state, changes, codec, holidays).make();
}

platform::Result parse_delete_limit(const std::string& text, DeleteLimit& out) {
  DeleteLimit limit;
  limit.percent = !text.empty() && text.back() == '%';
  limit.value = whole_number(limit.percent ? text.substr(0, text.size() - 1) : text);
  if (limit.value < 0 || (limit.percent && limit.value > 100))
    return platform::fail("'" + text + "' is not a number of events (N) or a share of them (N%, up to 100%)");
  out = limit;
  return {};
}

std::string delete_limit_text(const DeleteLimit& limit) {
  return std::to_string(limit.value) + (limit.percent ? "%" : "");
}

platform::Result deletion_guard(const SyncPlan& plan, const DeleteLimit& limit) {
  const long synced = plan.synced_count;
  auto too_many = [&](long n) {
    if (!limit.percent) return n > limit.value;
    return n > kFewDeletions && n * 100 > limit.value * synced;
  };
  auto refusal = [&](long n, const char* where, const char* why) {
    return platform::fail("this sync would delete " + std::to_string(n) + " of the " + std::to_string(synced) +
                          " synced events " + where + " (" + why + "), more than the " + delete_limit_text(limit) +
                          " a sync may delete: nothing was changed on either side");
  };
  if (too_many(plan.deletions_in_list))
    return refusal(plan.deletions_in_list, "from the list", "they are gone from the calendar");
  if (too_many(plan.deletions_on_server))
    return refusal(plan.deletions_on_server, "from the calendar", "they are gone from the list");
  return {};
}

}  // namespace caldav
