/*
 * Gives list events lasting numbers and supplies the random tag that number_uid puts in front of
 * them. For numbering, number_list_events takes a snapshot, lets settle_numbers work out which
 * records lose or regain a number, applies that to the nodes and then has Numbering hand free
 * numbers to the events still without one. For the tag, list_tag reads velmor.id and, if asked,
 * makes it and reads again. Both work on the shared event_list, whose head and data_dir must be
 * set first.
 */
#include "store/event_identity.h"

#include <cctype>
#include <cstdio>
#include <map>
#include <optional>
#include <random>
#include <set>

#include "calendar/holiday_rules.h"
#include "platform/files/dos_files.h"
#include "store/data_file.h"

using namespace calendar;

namespace store {

namespace identity {
namespace {

constexpr std::size_t kTagDigits = 16;

std::string beside_list(const std::string& name) { return std::string(event_list.data_dir) + "\\" + name; }

std::string random_hex() {
  std::random_device random;
  // Two 32-bit draws, one for each half of the value. The zero padding below keeps small values at
  // 16 digits (0xab gives 00000000000000ab), the only length is_tag accepts.
  const std::uint64_t value = (static_cast<std::uint64_t>(random()) << 32) ^ random();
  char text[kTagDigits + 1];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

bool is_tag(std::string_view text) {
  if (text.size() != kTagDigits) return false;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c)) && (c < 'a' || c > 'f')) return false;
  return true;
}

// The tag in velmor.id; empty when there is no such file, a failure when
// it cannot be read or holds no tag.
platform::ResultOf<std::string> read_tag() {
  const std::string path = beside_list("velmor.id");
  const platform::ResultOf<platform::FileHandle> opened = platform::open_read(path.c_str());
  if (!opened) {
    // Only a file that isn't there counts as "no tag yet". Any other failure must stay a failure,
    // or list_tag would go on to make a tag while one may exist.
    if (!opened.not_found()) return platform::fail("can't read the list's tag (velmor.id)");
    return std::string();
  }
  // A good file is 17 bytes, the tag and a newline. A longer one leaves more than 16 characters in
  // the buffer and fails is_tag.
  char text[64];
  const platform::ResultOf<long> got = platform::read_file(opened.value(), text, sizeof text);
  platform::close_after(opened.value());
  std::string_view content(text, got ? static_cast<std::size_t>(got.value()) : 0);
  if (content.ends_with('\n')) content.remove_suffix(1);
  if (!is_tag(content))
    return platform::fail(
        "velmor.id beside the list holds no tag (remove it: a new one is made, and events go out under new UIDs)");
  return std::string(content);
}

// A new tag, written whole into a file of its own and linked in under its
// name only when none stands there: of two copies making one at the same
// time, both take the tag that was linked first.
platform::Result make_tag() {
  const std::string tag = random_hex();
  // The random suffix keeps two copies that make a tag at the same time out of each other's
  // temporary file.
  const std::string temp = beside_list("velmor.id-" + random_hex());
  const platform::ResultOf<platform::FileHandle> created = platform::create_new_file(temp.c_str());
  if (!created) return platform::fail("can't write the list's tag (velmor.id)");
  const platform::FileHandle file = created.value();
  const std::string line = tag + "\n";
  // Flushed before the link, so that velmor.id never names a file whose content is still on its
  // way to the disk.
  const bool written = platform::write_file(file, line.data(), line.size()) && platform::sync_file(file);
  // A statement of its own, so the handle is closed even when the write failed.
  const bool closed = platform::close_file(file).ok();
  const bool linked = written && closed && platform::link_file(temp.c_str(), beside_list("velmor.id").c_str());
  (void)platform::delete_file(temp.c_str());  // only the second name of the tag goes
  if (!written || !closed) return platform::fail("can't write the list's tag (velmor.id)");
  if (linked) (void)platform::sync_directory(event_list.data_dir);  // the tag is in place; only its flush is lost
  return {};
}

}  // namespace

void Numbering::take(Number n) { used_[n] = true; }

Number Numbering::next() {
  while (next_ < used_.size() && used_[next_]) ++next_;
  // next_ is wider than a Number so that it can rest at 65536, past the last number, instead of
  // wrapping to 0.
  if (next_ >= used_.size()) return kNoNumber;
  used_[next_] = true;
  return static_cast<Number>(next_++);
}

EventRecord without_number(const EventRecord& record) {
  EventRecord plain = record;
  plain.reserved = kNoNumber;
  return plain;
}

std::vector<std::pair<std::size_t, Number>> settle_numbers(const std::vector<EventRecord>& list,
                                                           const std::vector<Synced>& synced) {
  std::vector<std::pair<std::size_t, Number>> changes;
  // The working state: number[i] follows each change made below, while holders keeps the numbers
  // as they came in. That is why the loops over holders check number[i] again.
  std::vector<Number> number(list.size());
  std::map<Number, std::vector<std::size_t>> holders;
  for (std::size_t i = 0; i < list.size(); ++i) {
    number[i] = list[i].reserved;
    if (number[i] != kNoNumber) holders[number[i]].push_back(i);
  }
  std::set<Number> synced_numbers;
  for (const Synced& s : synced) synced_numbers.insert(s.number);
  auto renumber = [&](std::size_t i, Number n) {
    number[i] = n;
    changes.push_back({i, n});
  };
  for (const Synced& s : synced) {
    if (!s.base) continue;
    std::optional<std::size_t> keeper;
    const auto found = holders.find(s.number);
    if (found != holders.end()) {
      for (std::size_t i : found->second) {
        if (number[i] != s.number) continue;
        // The first holder is taken provisionally and gives way once, to the first that equals the
        // base. With 5, 5 in the list and the base equal to the second, the second keeps 5 and the
        // first goes to 0.
        if (!keeper || (same_event(list[i], *s.base) && !same_event(list[*keeper], *s.base))) keeper = i;
      }
      for (std::size_t i : found->second)
        if (number[i] == s.number && keeper && i != *keeper) renumber(i, kNoNumber);
    }
    // Runs only when no record carries the number. A record that a synced event already owns is
    // passed over, so one record never stands for two of them.
    for (std::size_t i = 0; !keeper && i < list.size(); ++i) {
      if (synced_numbers.count(number[i]) || !same_event(list[i], *s.base)) continue;
      keeper = i;
      renumber(i, s.number);
    }
  }
  for (const auto& [n, indices] : holders) {
    if (synced_numbers.count(n)) continue;
    bool kept = false;
    for (std::size_t i : indices) {
      // The lost-number step above may have given this record a synced number; it no longer
      // competes for n.
      if (number[i] != n) continue;
      if (kept) renumber(i, kNoNumber);
      kept = true;
    }
  }
  return changes;
}

bool number_list_events(const std::vector<Synced>& synced, bool& changed) {
  changed = false;
  std::vector<EventNode*> nodes;
  for (EventNode* node = event_list.list_head->next; node; node = node->next) nodes.push_back(node);
  // The indices fit nodes because the snapshot walks the same unchanged list in the same order. An
  // index can come twice, first losing a number and then getting another, so the changes are
  // applied in order.
  for (const auto& [index, n] : settle_numbers(event_list.snapshot(), synced)) {
    nodes[index]->record.reserved = n;
    changed = true;
  }
  Numbering numbering;
  // Includes synced events that are gone from the list, so their numbers aren't handed to new
  // events.
  for (const Synced& s : synced) numbering.take(s.number);
  for (const EventNode* node : nodes) numbering.take(node->record.reserved);
  bool enough = true;
  for (EventNode* node : nodes) {
    if (node->record.reserved != kNoNumber || is_holiday(node->record.description)) continue;
    const Number n = numbering.next();
    if (n == kNoNumber) {
      enough = false;
      break;
    }
    node->record.reserved = n;
    changed = true;
  }
  if (changed) event_list.data_changed = 1;
  return enough;
}

std::string number_uid(std::string_view tag, Number n) {
  return "velmor-" + std::string(tag) + "-" + std::to_string(n);
}

// The second read matters: when another copy linked its tag first, the one just made here was
// dropped, and the tag on disk is the one to use.
platform::ResultOf<std::string> list_tag(bool make) {
  platform::ResultOf<std::string> tag = read_tag();
  if (!tag || !tag.value().empty() || !make) return tag;
  if (platform::Result made = make_tag(); !made) return platform::fail(made.reason());
  return read_tag();
}

}  // namespace identity

}  // namespace store
