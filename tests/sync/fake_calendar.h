#pragma once
// A calendar collection in memory, and a codec that writes events as plain
// text, so that the sync's rules are tested without a server or a
// calendar library. The server keeps a change log for sync tokens, checks
// If-Match and If-None-Match as a CalDAV server does, and can fail at the
// n-th request or change an item just before a write reaches it.
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "sync/calendar_server.h"
#include "sync/event_codec.h"

class FakeCalendar : public caldav::CalendarServer {
 public:
  struct Item {
    std::string etag;
    std::string data;
  };
  std::map<std::string, Item> items;
  bool tokens = true;        // offers sync-collection
  int requests = 0;
  int writes = 0;
  int fail_at_request = 0;   // 1-based; 0: never
  std::function<void(const std::string& href)> before_write;  // a second device's race

  // Another device's changes.
  void store(const std::string& href, const std::string& data) {
    items[href] = {"e" + std::to_string(++version_), data};
    log_.push_back(href);
  }
  void erase(const std::string& href) {
    items.erase(href);
    log_.push_back(href);
  }
  // Another client deleting every item, one after the other.
  void erase_all() {
    while (!items.empty()) erase(std::string(items.begin()->first));
  }
  // The calendar deleted and made again at its URL: empty, and the old
  // calendar's tokens are unknown to it.
  void remake() {
    items.clear();
    log_.clear();
    existed_.assign(1, {});
    ++generation_;
  }
  FakeCalendar() { existed_.push_back({}); }

  bool changes(const std::string& token, const std::map<std::string, std::string>& known,
               caldav::ServerChanges& out, std::string& error) override {
    out = {};
    if (!count(error)) return false;
    snapshot();
    const std::string prefix = std::to_string(generation_) + ":";
    out.token = prefix + std::to_string(log_.size());
    // An unknown token gets a full listing, as the CalDAV client falls
    // back to on a refused one.
    if (!tokens || token.rfind(prefix, 0) != 0) {
      out.complete = true;
      for (const auto& [href, item] : items) {
        auto k = known.find(href);
        bool same = !tokens && k != known.end() && k->second == item.etag;
        out.changed.push_back({href, item.etag, same ? std::string() : item.data});
      }
      return true;
    }
    // As little as RFC 6578 asks: a deletion only of what was there at the
    // token (one server leaves out an item added and deleted since).
    std::size_t from = std::stoul(token.substr(prefix.size()));
    snapshot();
    std::map<std::string, bool> touched;
    for (std::size_t i = from; i < log_.size(); ++i) touched[log_[i]] = true;
    for (const auto& [href, yes] : touched) {
      auto it = items.find(href);
      if (it != items.end()) out.changed.push_back({href, it->second.etag, it->second.data});
      else if (existed_[from].count(href)) out.gone.push_back(href);
    }
    return true;
  }

  caldav::WriteResult put(const std::string& href, const std::string& data,
                          const std::string& if_match) override {
    caldav::WriteResult w;
    if (!write_allowed(href, w)) return w;
    auto it = items.find(href);
    // As servers answer: 412 for a new item whose name is taken, and for a
    // changed one that changed meanwhile or is gone.
    bool taken = it != items.end();
    if (if_match.empty() ? taken : (!taken || it->second.etag != if_match)) {
      w.kind = caldav::WriteResult::kPreconditionFailed;
      return w;
    }
    store(href, data);
    w.kind = caldav::WriteResult::kDone;
    w.etag = items[href].etag;
    return w;
  }

  caldav::WriteResult remove(const std::string& href, const std::string& if_match) override {
    caldav::WriteResult w;
    if (!write_allowed(href, w)) return w;
    auto it = items.find(href);
    if (it == items.end()) {
      w.kind = caldav::WriteResult::kGone;
    } else if (it->second.etag != if_match) {
      w.kind = caldav::WriteResult::kPreconditionFailed;
    } else {
      erase(href);
      w.kind = caldav::WriteResult::kDone;
    }
    return w;
  }

  caldav::WriteResult fetch(const std::string& href, caldav::ServerItem& out) override {
    caldav::WriteResult w;
    if (!count(w.error)) return w;
    auto it = items.find(href);
    if (it == items.end()) {
      w.kind = caldav::WriteResult::kGone;
      return w;
    }
    out = {href, it->second.etag, it->second.data};
    w.kind = caldav::WriteResult::kDone;
    return w;
  }

  std::string item_href(const std::string& file_name) const override { return "/cal/" + file_name; }

 private:
  bool count(std::string& error) {
    ++requests;
    if (fail_at_request && requests >= fail_at_request) {
      error = "connection refused";
      return false;
    }
    return true;
  }
  bool write_allowed(const std::string& href, caldav::WriteResult& w) {
    if (before_write) before_write(href);
    if (!count(w.error)) return false;
    ++writes;
    return true;
  }
  // What stood in the collection at each token.
  void snapshot() {
    while (existed_.size() <= log_.size()) {
      std::set<std::string> now;
      for (const auto& [href, item] : items) now.insert(href);
      existed_.push_back(now);
    }
  }
  int version_ = 0;
  int generation_ = 0;
  std::vector<std::string> log_;
  std::vector<std::set<std::string>> existed_;
};

// "text|advance|year|date", "yearly text|..." for a yearly item, "cannot:why"
// for one the list cannot hold, "todo" for a task.
class TextCodec : public caldav::EventCodec {
 public:
  std::string encode(const EventRecord& e, const std::string& uid, bool yearly) override {
    char tail[64];
    std::snprintf(tail, sizeof tail, "|%d|%d|%u|", e.advance_days, e.reference_year, e.remind_date);
    return std::string(yearly ? "yearly " : "") + e.description + tail + uid;
  }
  caldav::DecodedItem decode(const std::string& text) override {
    caldav::DecodedItem d;
    if (text == "todo") return d;
    if (text.rfind("cannot:", 0) == 0) {
      d.kind = caldav::DecodedItem::kCannotHold;
      d.reason = text.substr(7);
      d.summary = "?";
      return d;
    }
    std::string t = text;
    if (t.rfind("yearly ", 0) == 0) {
      d.yearly = true;
      t = t.substr(7);
    }
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t bar; (bar = t.find('|', start)) != std::string::npos; start = bar + 1)
      parts.push_back(t.substr(start, bar - start));
    parts.push_back(t.substr(start));
    d.kind = caldav::DecodedItem::kHeld;
    std::strncpy(d.record.description, parts[0].c_str(), description_size - 1);
    d.record.advance_days = static_cast<std::int16_t>(std::stoi(parts[1]));
    d.record.reference_year = static_cast<std::int16_t>(std::stoi(parts[2]));
    d.record.remind_date = static_cast<DayNumber>(std::stoul(parts[3]));
    d.record.notify_date = d.record.remind_date - d.record.advance_days;
    d.uid = parts.size() > 4 ? parts[4] : "";
    d.summary = parts[0];
    return d;
  }
  std::string new_uid(const EventRecord& e) override { return std::string("uid-") + e.description; }
  std::string text(const EventRecord& e) override { return e.description; }
};
