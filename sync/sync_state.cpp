/*
 * Turns the state between syncs into JSON text and back, and reads and writes it as a file. On the
 * way in, load_state reads the file whole and parse_state fills a SyncState from it. On the way
 * out, the three-argument save_state compares the new state with the loaded one through same_state
 * and goes on to state_text and the write only if they differ. So the writer, the parser and the
 * comparison have to agree on the kept fields: one that same_state misses could change without
 * being stored.
 */
#include "sync/sync_state.h"

#include <algorithm>
#include <cstring>
#include <nlohmann/json.hpp>

#include "platform/files/dos_files.h"
#include "store/data_file.h"
#include "store/due_rules.h"
#include "platform/files/whole_files.h"

using namespace calendar;
using namespace store;

namespace caldav {
namespace {

// Settings and state are small; a bigger file is not one of ours.
constexpr std::size_t kMaxFile = 512u << 20;

// Raise this when the stored fields change meaning: parse_state refuses other numbers, and
// load_state then asks for the file to be removed, which loses the common ancestors.
constexpr int kFormat = 1;

// Descriptions are code page 437 bytes, which JSON strings cannot carry.
std::string to_hex(const char* text) {
  // The bytes are read as unsigned because code page 437 uses those above 127: 0x82 gives
  // digits[8] and digits[2], "82", where a negative char would index outside the table.
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    out += digits[*p >> 4];
    out += digits[*p & 15];
  }
  return out;
}

// The reverse of to_hex, for lower-case digits only: "4a6f" gives 4*16+10 = 74 and 6*16+15 = 111,
// "Jo". On false, out may be partly written.
bool from_hex(const std::string& hex, char* out, std::size_t size) {
  // With >= the text stays at least one byte shorter than the buffer, so the zeros set below
  // always leave a terminator.
  if (hex.size() % 2 || hex.size() / 2 >= size) return false;
  auto value = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::memset(out, 0, size);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    int hi = value(hex[i]), lo = value(hex[i + 1]);
    // "00" is refused too: to_hex stops at the terminator and never writes it, and inside a
    // description it would cut the text short.
    if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) return false;
    out[i / 2] = static_cast<char>(hi * 16 + lo);
  }
  return true;
}

}  // namespace

namespace {

// The fields of a record the state keeps, as state_text writes them: today
// those of same_event, but this follows the state's format, not the list's
// duplicate rule.
bool same_kept(const EventRecord& a, const EventRecord& b) {
  return std::strcmp(a.description, b.description) == 0 && a.advance_days == b.advance_days &&
         a.reference_year == b.reference_year && a.remind_date == b.remind_date;
}

// The base's reserved field is not compared, since the file doesn't hold it: parse_state sets it
// again from the id.
bool same_synced(const SyncedEvent& a, const SyncedEvent& b) {
  return a.id == b.id && a.uid == b.uid && a.href == b.href && a.etag == b.etag && a.yearly == b.yearly &&
         a.after_token == b.after_token && same_kept(a.base, b.base);
}

// The record counts only when both are copies, as state_text writes it only then.
bool same_left(const LeftAlone& a, const LeftAlone& b) {
  return a.href == b.href && a.etag == b.etag && a.reason == b.reason && a.summary == b.summary &&
         a.event == b.event && a.copy == b.copy && (!a.copy || same_kept(a.record, b.record));
}

}  // namespace

// Order counts in both lists: the same events in another order make a different state, as they
// make a different text. Lists of unequal length differ.
bool same_state(const SyncState& a, const SyncState& b) {
  return a.config_url == b.config_url && a.collection_url == b.collection_url &&
         a.sync_collection == b.sync_collection && a.token == b.token &&
         std::equal(a.events.begin(), a.events.end(), b.events.begin(), b.events.end(), same_synced) &&
         std::equal(a.others.begin(), a.others.end(), b.others.begin(), b.others.end(), same_left);
}

std::string state_text(const SyncState& state) {
  nlohmann::json j;
  j["format"] = kFormat;
  j["config_url"] = state.config_url;
  j["collection_url"] = state.collection_url;
  j["sync_collection"] = state.sync_collection;
  j["token"] = state.token;
  j["events"] = nlohmann::json::array();
  for (const SyncedEvent& e : state.events) {
    j["events"].push_back({{"id", e.id},
                           {"uid", e.uid},
                           {"href", e.href},
                           {"etag", e.etag},
                           {"yearly", e.yearly},
                           {"after_token", e.after_token},
                           {"description", to_hex(e.base.description)},
                           {"advance_days", e.base.advance_days},
                           {"reference_year", e.base.reference_year},
                           {"remind_date", e.base.remind_date}});
  }
  j["others"] = nlohmann::json::array();
  for (const LeftAlone& o : state.others) {
    j["others"].push_back({{"href", o.href}, {"etag", o.etag}, {"reason", o.reason}, {"summary", o.summary}, {"event", o.event}});
    // The key's presence is itself the copy flag: parse_state sets copy when it finds copy_of.
    if (o.copy)
      j["others"].back()["copy_of"] = {{"description", to_hex(o.record.description)},
                                       {"advance_days", o.record.advance_days},
                                       {"reference_year", o.record.reference_year},
                                       {"remind_date", o.record.remind_date}};
  }
  // Hrefs and UIDs from a server may hold bytes that are not UTF-8.
  return j.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

// Starts from an empty state, but a failure midway leaves what was read so far in out, so a caller
// must not use it then.
platform::Result parse_state(const std::string& text, SyncState& out) {
  out = SyncState{};
  try {
    nlohmann::json j = nlohmann::json::parse(text);
    // Checked before the other fields, so that a file of another format gets this reason and not
    // one about a missing key.
    if (j.at("format").get<int>() != kFormat) return platform::fail("a sync state of another format");
    out.config_url = j.at("config_url").get<std::string>();
    out.collection_url = j.at("collection_url").get<std::string>();
    out.sync_collection = j.at("sync_collection").get<bool>();
    out.token = j.at("token").get<std::string>();
    for (const auto& e : j.at("events")) {
      SyncedEvent s;
      s.id = e.at("id").get<std::uint16_t>();
      s.uid = e.at("uid").get<std::string>();
      s.href = e.at("href").get<std::string>();
      s.etag = e.at("etag").get<std::string>();
      s.yearly = e.at("yearly").get<bool>();
      s.after_token = e.at("after_token").get<bool>();
      if (!from_hex(e.at("description").get<std::string>(), s.base.description, description_size))
        return platform::fail("a damaged description");
      s.base.advance_days = e.at("advance_days").get<std::int16_t>();
      s.base.reference_year = e.at("reference_year").get<std::int16_t>();
      set_remind_date(s.base, e.at("remind_date").get<DayNumber>());
      s.base.reserved = s.id;
      // Zero stands for never synced, so such an entry could not be tied to a record in the list.
      if (s.id == 0) return platform::fail("an event without its number");
      out.events.push_back(std::move(s));
    }
    for (const auto& o : j.at("others")) {
      // Filled by position, so this depends on the order of LeftAlone's first five members:
      // swapping two of its strings there would compile and mix them up here. The copy flag and
      // record keep their defaults.
      out.others.push_back({o.at("href").get<std::string>(), o.at("etag").get<std::string>(),
                            o.at("reason").get<std::string>(), o.at("summary").get<std::string>(),
                            o.at("event").get<bool>()});
      if (!o.contains("copy_of")) continue;
      const auto& c = o.at("copy_of");
      LeftAlone& l = out.others.back();
      l.copy = true;
      if (!from_hex(c.at("description").get<std::string>(), l.record.description, description_size))
        return platform::fail("a damaged description");
      l.record.advance_days = c.at("advance_days").get<std::int16_t>();
      l.record.reference_year = c.at("reference_year").get<std::int16_t>();
      set_remind_date(l.record, c.at("remind_date").get<DayNumber>());
    }
  } catch (const nlohmann::json::exception&) {
    // A syntax error, a missing key and a value of the wrong type all end here, because at() and
    // get() throw.
    return platform::fail("not a sync state");
  }
  return {};
}

// Empty when the DOS path has no host path; the session stops on that before it takes the lock.
std::string state_path() {
  std::string dos = std::string(event_list.data_dir) + "\\sync-state.json";
  const platform::ResultOf<std::string> out = platform::host_path(dos.c_str());
  return out ? out.value() : std::string();
}

platform::Result load_state(const std::string& path, SyncState& out) {
  out = SyncState{};
  const platform::WholeRead file = platform::read_whole(path, kMaxFile);
  // Tested before the status, so that a first sync, which has no file yet, is not reported as a
  // read error.
  if (!file.exists) return {};
  if (!file.status) return platform::fail("can't read " + path + ": " + file.status.reason());
  if (platform::Result why = parse_state(file.text, out); !why)
    return platform::fail(path + " is damaged (" + why.reason() +
                          "): remove it, and the next sync pairs the list and the calendar afresh");
  return {};
}

platform::Result save_state(const std::string& path, const SyncState& state) {
  if (platform::Result written = platform::write_whole(path, state_text(state), platform::WholeMode::private_to_user);
      !written)
    return platform::fail("can't write " + path + ": " + written.reason());
  return {};
}

platform::Result save_state(const std::string& path, const SyncState& state, const SyncState* stored) {
  // Without a stored state the file is written even if the state is empty, so the next run finds
  // one.
  if (stored && same_state(state, *stored)) return {};
  return save_state(path, state);
}

}  // namespace caldav
