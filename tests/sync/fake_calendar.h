#pragma once
// A calendar collection in memory, spoken to over HTTP by the CalDAV client
// velmor-cal uses, and a codec that writes events as plain text, so that
// the sync's rules and the client's requests are tested without a server
// or a calendar library. The server enforces what servers enforce: a write
// over an item needs its ETag in If-Match exactly as handed out (412
// without it), a new item If-None-Match: * (412 when the name is taken),
// a write without any condition is refused (428); it hands out weak and
// strong ETags by turns, keeps a change log for sync tokens, and can fail
// at the n-th request or change an item just before a write reaches it.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "store/due_rules.h"
#include "sync/calendar_server.h"
#include "sync/dav_server.h"
#include "sync/dav_xml.h"
#include "sync/event_codec.h"
#include "sync/http_client.h"

class FakeCalendar : public caldav::CalendarServer, public caldav::HttpTransport {
 public:
  static constexpr const char* kOrigin = "http://127.0.0.1";
  static constexpr const char* kCalendar = "/cal/";
  struct Item {
    std::string etag;  // as sent: W/"e1", "e2", ...
    std::string data;
  };
  std::map<std::string, Item> items;  // by path on this server
  bool tokens = true;        // offers sync-collection
  int requests = 0;
  int writes = 0;
  int fail_at_request = 0;   // 1-based; 0: never
  std::function<void(const std::string& href)> before_write;  // a second device's race
  // Listed in the calendar in place of the item at a path: {the href as
  // the answers write it, the path}.
  std::vector<std::pair<std::string, std::string>> aliases;
  // Every item a request reached, as this server reads the request's path:
  // "GET /cal/x.ics", "PUT ...", "DELETE ...", "multiget ...".
  std::vector<std::string> touched;

  // Another device's changes.
  void store(const std::string& href, const std::string& data) {
    ++version_;
    std::string tag = "\"e" + std::to_string(version_) + "\"";
    items[href] = {version_ % 2 ? "W/" + tag : tag, data};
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

  // What the sync asks of a calendar, through the CalDAV client.
  platform::Result changes(const std::string& token, const std::map<std::string, std::string>& known,
                           caldav::ServerChanges& out) override {
    return client().changes(token, known, out);
  }
  caldav::WriteResult put(const std::string& href, const std::string& data,
                          const std::string& if_match) override {
    return client().put(href, data, if_match);
  }
  caldav::WriteResult remove(const std::string& href, const std::string& if_match) override {
    return client().remove(href, if_match);
  }
  caldav::WriteResult fetch(const std::string& href, caldav::ServerItem& out) override {
    return client().fetch(href, out);
  }
  std::string item_href(const std::string& file_name) const override {
    return std::string(kCalendar) + file_name;
  }

  // The server.
  caldav::HttpResponse request(const std::string& method, const std::string& url,
                               const std::vector<std::string>& headers, const std::string& body) override {
    caldav::HttpResponse r;
    const bool here = url.rfind(std::string(kOrigin) + "/", 0) == 0;
    const std::string path = here ? server_path(url.substr(std::strlen(kOrigin))) : url;
    const bool write = method == "PUT" || method == "DELETE";
    if (write && before_write) {
      auto hook = before_write;  // a hook may clear itself
      hook(path);
    }
    ++requests;
    if (fail_at_request && requests >= fail_at_request) {
      r.error = "connection refused";
      return r;
    }
    if (!here) {
      r.error = "no such server";
      return r;
    }
    if (write || method == "GET") touched.push_back(method + " " + path);
    if (write) ++writes;
    auto it = items.find(path);
    const bool exists = it != items.end();
    const std::optional<std::string> if_match = header(headers, "If-Match");
    const std::optional<std::string> if_none_match = header(headers, "If-None-Match");
    if (method == "GET") {
      if (!exists) return status(r, 404);
      r.body = it->second.data;
      r.etag = it->second.etag;
      return status(r, 200);
    }
    if (method == "PUT") {
      if (if_none_match) {
        if (*if_none_match != "*") return status(r, 400);
        if (exists) return status(r, 412);
      } else if (if_match) {
        if (!exists || it->second.etag != *if_match) return status(r, 412);
      } else {
        return status(r, exists ? 412 : 428);
      }
      store(path, body);
      r.etag = items[path].etag;
      return status(r, exists ? 204 : 201);
    }
    if (method == "DELETE") {
      if (!exists) return status(r, 404);
      if (!if_match || it->second.etag != *if_match) return status(r, 412);
      erase(path);
      return status(r, 204);
    }
    if (path != kCalendar) return status(r, 404);
    if (method == "PROPFIND") return status(r, 207, listing());
    if (method == "REPORT" && body.find("calendar-multiget") != std::string::npos) return multiget(r, body);
    if (method == "REPORT" && tokens && body.find("sync-collection") != std::string::npos)
      return sync_report(r, body);
    return status(r, 400);
  }

 private:
  caldav::DavServer client() { return caldav::DavServer(*this, {std::string(kOrigin) + kCalendar, tokens}); }

  static std::optional<std::string> header(const std::vector<std::string>& headers, const std::string& name) {
    for (const std::string& h : headers)
      if (h.rfind(name + ": ", 0) == 0) return h.substr(name.size() + 2);
    return std::nullopt;
  }
  static caldav::HttpResponse& status(caldav::HttpResponse& r, long code) {
    r.status = code;
    return r;
  }
  static caldav::HttpResponse& status(caldav::HttpResponse& r, long code, std::string body) {
    r.body = std::move(body);
    return status(r, code);
  }
  // As a lax server reads a path: escapes decoded, then "." and ".."
  // followed wherever they came from.
  static std::string server_path(const std::string& raw) {
    std::string decoded;
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '%' && i + 2 < raw.size()) {
        decoded += static_cast<char>(std::stoi(raw.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else {
        decoded += raw[i];
      }
    }
    std::vector<std::string> segments;
    std::size_t start = 1;
    for (std::size_t slash; start <= decoded.size(); start = slash + 1) {
      slash = decoded.find('/', start);
      if (slash == std::string::npos) slash = decoded.size();
      std::string s = decoded.substr(start, slash - start);
      if (s == "..") {
        if (!segments.empty()) segments.pop_back();
      } else if (!s.empty() && s != ".") {
        segments.push_back(s);
      }
    }
    std::string out;
    for (const std::string& s : segments) out += "/" + s;
    if (out.empty() || decoded.back() == '/') out += "/";
    return out;
  }
  static std::string escape(const std::string& text) {
    std::string out;
    for (char c : text) {
      if (c == '&') out += "&amp;";
      else if (c == '<') out += "&lt;";
      else if (c == '>') out += "&gt;";
      else if (c == '\r') out += "&#13;";
      else out += c;  // anything else as it is, text or not
    }
    return out;
  }
  static std::string response(const std::string& href, const std::string& props) {
    return "<d:response><d:href>" + escape(href) + "</d:href><d:propstat><d:prop>" + props +
           "</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>\n";
  }
  static std::string multistatus(const std::string& inside) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<d:multistatus xmlns:d=\"DAV:\" "
           "xmlns:c=\"urn:ietf:params:xml:ns:caldav\">\n" + inside + "</d:multistatus>\n";
  }
  bool hidden(const std::string& path) const {
    for (const auto& [href, target] : aliases)
      if (target == path) return true;
    return false;
  }
  std::string listed(const std::string& path, const Item& item) const {
    return response(caldav::escape_path(path), "<d:getetag>" + escape(item.etag) + "</d:getetag>");
  }
  std::string aliases_listed() const {
    std::string out;
    for (const auto& [href, target] : aliases)
      if (auto it = items.find(target); it != items.end())
        out += response(href, "<d:getetag>" + escape(it->second.etag) + "</d:getetag>");
    return out;
  }
  std::string listing() const {
    std::string out = response(kCalendar, "<d:resourcetype><d:collection/><c:calendar/></d:resourcetype>");
    for (const auto& [path, item] : items)
      if (path.rfind(kCalendar, 0) == 0 && !hidden(path)) out += listed(path, item);
    return multistatus(out + aliases_listed());
  }
  std::string token_now() const { return std::to_string(generation_) + ":" + std::to_string(log_.size()); }

  caldav::HttpResponse& sync_report(caldav::HttpResponse& r, const std::string& body) {
    std::size_t a = body.find("<d:sync-token>"), b = body.find("</d:sync-token>");
    const std::string token = a == std::string::npos ? std::string() : body.substr(a + 14, b - a - 14);
    const std::string prefix = std::to_string(generation_) + ":";
    snapshot();
    std::string out;
    if (token.empty()) {
      for (const auto& [path, item] : items)
        if (path.rfind(kCalendar, 0) == 0 && !hidden(path)) out += listed(path, item);
    } else if (token.rfind(prefix, 0) != 0) {
      return status(r, 403, "<d:error xmlns:d=\"DAV:\"><d:valid-sync-token/></d:error>");
    } else {
      // As little as RFC 6578 asks: a deletion only of what was there at
      // the token (one server leaves out an item added and deleted since).
      std::size_t from = std::stoul(token.substr(prefix.size()));
      std::set<std::string> touched_since(log_.begin() + static_cast<std::ptrdiff_t>(from), log_.end());
      for (const std::string& path : touched_since) {
        if (path.rfind(kCalendar, 0) != 0 || hidden(path)) continue;
        if (auto it = items.find(path); it != items.end())
          out += listed(path, it->second);
        else if (existed_[from].count(path))
          out += "<d:response><d:href>" + caldav::escape_path(path) +
                 "</d:href><d:status>HTTP/1.1 404 Not Found</d:status></d:response>\n";
      }
    }
    return status(r, 207, multistatus(out + aliases_listed() + "<d:sync-token>" + token_now() + "</d:sync-token>\n"));
  }

  caldav::HttpResponse& multiget(caldav::HttpResponse& r, const std::string& body) {
    std::string out;
    for (std::size_t at = 0; (at = body.find("<d:href>", at)) != std::string::npos;) {
      at += 8;
      const std::string href = body.substr(at, body.find("</d:href>", at) - at);
      const std::string path = server_path(href);
      touched.push_back("multiget " + path);
      auto it = items.find(path);
      if (it == items.end())
        out += "<d:response><d:href>" + href + "</d:href><d:status>HTTP/1.1 404 Not Found</d:status></d:response>\n";
      else
        out += response(href, "<d:getetag>" + escape(it->second.etag) + "</d:getetag><c:calendar-data>" +
                                  escape(it->second.data) + "</c:calendar-data>");
    }
    return status(r, 207, multistatus(out));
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
// for one the list cannot hold, "todo" for a task. Bytes that are not
// printable ASCII go as %XX, so that an item is always text.
class TextCodec : public caldav::EventCodec {
 public:
  std::string encode(const store::EventRecord& e, const std::string& uid, bool yearly) override {
    char tail[64];
    std::snprintf(tail, sizeof tail, "|%d|%d|%u|", e.advance_days, e.reference_year, e.remind_date);
    std::string out;
    for (unsigned char c : std::string(yearly ? "yearly " : "") + e.description + tail + uid) {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      out += c < 0x20 || c >= 0x7F || c == '%' ? std::string(escaped) : std::string(1, static_cast<char>(c));
    }
    return out;
  }
  caldav::DecodedItem decode(const std::string& escaped) override {
    std::string text;
    for (std::size_t i = 0; i < escaped.size(); ++i) {
      if (escaped[i] == '%' && i + 2 < escaped.size()) {
        text += static_cast<char>(std::stoi(escaped.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else {
        text += escaped[i];
      }
    }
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
    std::strncpy(d.record.description, parts[0].c_str(), store::description_size - 1);
    d.record.advance_days = static_cast<std::int16_t>(std::stoi(parts[1]));
    d.record.reference_year = static_cast<std::int16_t>(std::stoi(parts[2]));
    d.record.remind_date = static_cast<calendar::DayNumber>(std::stoul(parts[3]));
    store::derive_notify_date(d.record);
    d.uid = parts.size() > 4 ? parts[4] : "";
    d.summary = parts[0];
    return d;
  }
  std::string new_uid(const store::EventRecord& e) override { return std::string("uid-") + e.description; }
  std::string text(const store::EventRecord& e) override { return e.description; }
};

// A user's account on a CalDAV server, for finding and making calendars:
// the root names the user's principal, the principal its calendar home,
// and the home lists what it holds (calendars, or other collections such
// as an address book). MKCALENDAR makes a calendar in the home, with the
// display name its body sets; on a path that is taken it answers 405.
class FakeAccount : public caldav::HttpTransport {
 public:
  static constexpr const char* kOrigin = "http://127.0.0.1";
  static constexpr const char* kHome = "/ann/";
  struct Member {
    std::string name;
    bool calendar = true;
  };
  std::map<std::string, Member> members;  // by path, each in kHome and ending in '/'
  long mkcalendar_status = 0;             // answered instead of making one; 0: makes it
  std::vector<std::string> asked;         // "METHOD path" of each request
  std::string last_body;                  // of the last MKCALENDAR

  caldav::HttpResponse request(const std::string& method, const std::string& url,
                               const std::vector<std::string>& headers, const std::string& body) override {
    caldav::HttpResponse r;
    if (url.rfind(std::string(kOrigin) + "/", 0) != 0) {
      r.error = "no such server";
      return r;
    }
    const std::string path = url.substr(std::strlen(kOrigin));
    asked.push_back(method + " " + path);
    const bool deep = std::find(headers.begin(), headers.end(), "Depth: 1") != headers.end();
    if (method == "MKCALENDAR") {
      last_body = body;
      if (mkcalendar_status) return answer(r, mkcalendar_status);
      if (path.rfind(kHome, 0) != 0 || path.size() <= std::strlen(kHome) || path.back() != '/' ||
          path.find('/', std::strlen(kHome)) != path.size() - 1)
        return answer(r, 409);
      if (members.count(path)) return answer(r, 405);
      const std::size_t a = body.find("<d:displayname>"), b = body.find("</d:displayname>");
      const bool events = body.find("<c:comp name=\"VEVENT\"/>") != std::string::npos;
      members[path] = {a == std::string::npos ? "" : body.substr(a + 15, b - a - 15), events};
      return answer(r, 201);
    }
    if (method != "PROPFIND") return answer(r, 405);
    if (path == "/")
      return answer(r, 207, one("/", "<d:current-user-principal><d:href>" + std::string(kHome) +
                                         "</d:href></d:current-user-principal>"));
    if (path == kHome) {
      std::string out = item(kHome, "<d:resourcetype><d:collection/></d:resourcetype>"
                                    "<c:calendar-home-set><d:href>" + std::string(kHome) +
                                    "</d:href></c:calendar-home-set>");
      if (deep)
        for (const auto& [at, m] : members) out += member(at, m);
      return answer(r, 207, wrap(out));
    }
    if (auto it = members.find(path); it != members.end()) return answer(r, 207, wrap(member(path, it->second)));
    return answer(r, 404);
  }

 private:
  static caldav::HttpResponse& answer(caldav::HttpResponse& r, long status, std::string body = {}) {
    r.status = status;
    r.body = std::move(body);
    return r;
  }
  static std::string item(const std::string& href, const std::string& props) {
    return "<d:response><d:href>" + href + "</d:href><d:propstat><d:prop>" + props +
           "</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>";
  }
  static std::string member(const std::string& href, const Member& m) {
    return item(href, std::string("<d:resourcetype><d:collection/>") + (m.calendar ? "<c:calendar/>" : "") +
                          "</d:resourcetype><d:displayname>" + m.name + "</d:displayname>");
  }
  static std::string wrap(const std::string& inside) {
    return "<d:multistatus xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\">" + inside +
           "</d:multistatus>";
  }
  static std::string one(const std::string& href, const std::string& props) { return wrap(item(href, props)); }
};
