/*
 * Talks CalDAV over an HttpTransport, both to find or make a calendar and to read and change its
 * items. The static-style setup calls take a transport and a URL and yield a Collection, with
 * which a DavServer is built. changes() then picks the sync report or a full listing; both sort
 * each answered href with place(), and fetch the data of new or changed items together through
 * fetch_data(). Items are known by decoded path throughout: it is the key of the ETag map, and
 * url_of() escapes it again for a request. put, remove and fetch turn HTTP statuses into a
 * WriteResult.
 */
#include "sync/dav_server.h"

#include <cctype>
#include <set>

#include "platform/printable_text.h"
#include "sync/dav_href.h"
#include "sync/dav_xml.h"

namespace caldav {
namespace {

// Hrefs per calendar-multiget: a few requests even for thousands of events.
constexpr std::size_t kMultigetBatch = 500;
// A server that truncates its change list (507) is asked again; this bounds
// a server that never finishes.
constexpr int kMaxSyncRounds = 50;
// Counted per discovery step: a step sends at most four requests, and the fourth answer is taken
// as it is.
constexpr int kMaxRedirects = 3;

const char* const kOutside = "its href leads outside the calendar";
const char* const kNotText = "the server's data for it is not text: invalid UTF-8 or control bytes";

const std::vector<std::string> kXml = {"Content-Type: application/xml; charset=utf-8"};

std::vector<std::string> xml_headers(const char* depth) {
  std::vector<std::string> h = kXml;
  h.push_back(std::string("Depth: ") + depth);
  return h;
}

// Lets a collection named with or without its final slash compare equal, and makes the prefix test
// of inside_collection sound.
std::string with_slash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

// An ETag already quoted or marked weak goes out as it came; a bare abc becomes "abc", the form
// the If-Match header needs.
std::string quoted_etag(const std::string& etag) {
  if (!etag.empty() && (etag.front() == '"' || etag.compare(0, 2, "W/") == 0)) return etag;
  return "\"" + etag + "\"";
}

// Any status but 207 is a failure here, even another 2xx, as only a multistatus body can be read.
// A 207 whose body cannot be parsed fails too, with the parser's reason.
platform::Result multistatus(const HttpResponse& r, Multistatus& out, const std::string& what) {
  if (r.status != 207) return platform::fail(answer_error(r, what));
  out = read_multistatus(r.body);
  if (!out.status) return platform::fail(what + ": " + out.status.reason());
  return {};
}

}  // namespace

// Status 0 stands for a request without an HTTP answer, so the transport's own error is reported
// instead of a code.
std::string answer_error(const HttpResponse& r, const std::string& what) {
  if (r.status == 0) return what + ": " + r.error;
  std::string code = " (HTTP " + std::to_string(r.status) + ")";
  if (r.status == 401) return what + ": the server refused the user name or password" + code;
  if (r.status == 403) return what + ": the server refused access" + code;
  if (r.status == 404) return what + ": not found on the server" + code;
  if (r.status >= 500) return what + ": the server failed" + code;
  return what + ": unexpected answer" + code;
}

// The collection's URL is resolved against itself, so that calendar_path_ goes through the same
// decoding and dot removal as the hrefs it is compared with. The final slash is what
// inside_collection relies on.
DavServer::DavServer(HttpTransport& http, Collection collection)
    : http_(http), collection_(std::move(collection)) {
  href_on_server(collection_.url, collection_.url, calendar_path_);
  calendar_path_ = with_slash(calendar_path_);
}

std::string DavServer::url_of(const std::string& path) const {
  return url_origin(collection_.url) + escape_path(path);
}

std::string DavServer::item_href(const std::string& file_name) const { return calendar_path_ + file_name; }

// The calendar itself is tested before the prefix: "/cal" is shorter than "/cal/" and would
// otherwise count as outside. path is filled for the caller's use when the place is kSelf or
// kItem.
DavServer::Place DavServer::place(const DavResponse& r, std::string& path) const {
  if (!href_on_server(r.href, collection_.url, path)) return Place::kOutside;
  if (with_slash(path) == calendar_path_) return Place::kSelf;
  return inside_collection(path, calendar_path_) ? Place::kItem : Place::kOutside;
}

// An item known before is also listed as changed, with its old ETag and no data. Without that
// entry a complete listing would lack it, and what a complete listing lacks counts as deleted.
void DavServer::unreadable(const std::string& path, const std::string& href,
                           const std::map<std::string, std::string>& known, ServerChanges& out) const {
  out.ignored.push_back({href, kNotText, path});
  if (auto k = known.find(path); k != known.end()) out.changed.push_back({path, k->second, {}});
}

std::string calendar_lines(const std::vector<Collection>& calendars) {
  std::string out;
  for (const Collection& c : calendars)
    out += "\n  " + c.url + (c.name.empty() ? "" : "  (" + platform::printable_text(c.name) + ")");
  return out;
}

// Succeeds when exactly one calendar is found. With several the choice is left to the user, whose
// message lists their URLs.
platform::Result DavServer::discover(HttpTransport& http, const std::string& start, Collection& out) {
  Discovery found;
  if (platform::Result explored = explore(http, start, found); !explored) return explored;
  if (found.calendars.size() == 1) {
    out = found.calendars[0];
    return {};
  }
  if (found.calendars.empty())
    return platform::fail("finding the calendar: no calendar for events at " + url_path(found.home_url) +
                          " (velmor-cal sync --setup --create makes one)");
  return platform::fail("several calendars: give one of these as url in sync.conf:" + calendar_lines(found.calendars));
}

// Walks from the start URL to the calendars. A start that is a calendar ends the walk at once,
// with home_url left empty. Otherwise a calendar home is preferred to a principal: a start naming
// the principal /p/u/ leads there, its answer names the home /cal/u/, and a Depth 1 request lists
// the calendars in it.
platform::Result DavServer::explore(HttpTransport& http, const std::string& start, Discovery& out) {
  out = Discovery{};
  std::string url = start;
  const std::string origin = url_origin(start);
  // Hrefs of the answers are followed only on this server: the password
  // goes nowhere else.
  const std::string elsewhere = "the server sends the calendar to another server: give that URL in sync.conf";
  auto url_at = [&](const std::string& path) { return origin + escape_path(with_slash(path)); };
  // Each principal is followed once. A principal that names itself, as is usual, thus falls
  // through and its own URL is tried as the home.
  std::set<std::string> seen;
  for (int step = 0; step < 8; ++step) {
    HttpResponse r;
    for (int hop = 0;; ++hop) {
      // Depth 0 asks about this URL alone; its members are asked for once the home is known.
      r = http.request("PROPFIND", url, xml_headers("0"), discovery_body());
      bool redirect = r.status == 301 || r.status == 302 || r.status == 307 || r.status == 308;
      if (!redirect || r.location.empty() || hop == kMaxRedirects) break;
      std::string next = r.location[0] == '/' ? origin + r.location : r.location;
      // Tested before the next request is sent, so a redirect to another origin ends the search
      // without contacting it.
      if (url_origin(next) != origin) {
        return platform::fail(elsewhere);
      }
      url = next;
    }
    Multistatus ms;
    if (platform::Result read = multistatus(r, ms, "finding the calendar"); !read) return read;
    if (ms.responses.empty()) {
      return platform::fail("finding the calendar: the server said nothing about " + url_path(url));
    }
    const DavResponse& here = ms.responses.front();
    if (here.is_calendar) {
      out.calendars.push_back({url_at(unescape(url_path(url))), here.offers_sync_collection, here.name});
      return {};
    }
    std::string home_path;
    // Resolved against url, which redirects may have moved, and not against start.
    if (!here.calendar_home.empty() && !href_on_server(here.calendar_home, url, home_path)) {
      return platform::fail(elsewhere);
    }
    if (home_path.empty() && !here.principal.empty() && seen.insert(here.principal).second) {
      std::string principal;
      if (!href_on_server(here.principal, url, principal)) {
        return platform::fail(elsewhere);
      }
      url = origin + escape_path(principal);
      continue;
    }
    if (home_path.empty()) home_path = unescape(url_path(url));  // perhaps a home or a folder of calendars
    out.home_url = url_at(home_path);
    HttpResponse list = http.request("PROPFIND", out.home_url, xml_headers("1"), calendars_body());
    Multistatus cals;
    if (platform::Result read = multistatus(list, cals, "finding the calendar"); !read) return read;
    for (const DavResponse& c : cals.responses) {
      std::string path;
      // A calendar that takes no events, one with damaged data and one on another server are left
      // out without failing the search.
      if (c.is_calendar && c.offers_vevent && !c.damaged && href_on_server(c.href, out.home_url, path))
        out.calendars.push_back({url_at(path), c.offers_sync_collection, c.name});
    }
    return {};
  }
  return platform::fail("finding the calendar: the server's principals lead nowhere");
}

// For the name "Team Plan 2" the slug is "teamplan2", and the paths tried are teamplan2/, then
// teamplan2-2/ up to teamplan2-9/. Bytes outside ASCII are dropped from the path, while the
// request body gets the full name.
platform::Result DavServer::make_calendar(HttpTransport& http, const std::string& home_url,
                                          const std::string& name, Collection& out) {
  // The path: the name's letters and digits in lower case; a path taken
  // (by an address book, say) gets a number.
  std::string slug;
  for (unsigned char c : name)
    if (std::isalnum(c) && c < 0x80) slug += static_cast<char>(std::tolower(c));
  if (slug.empty()) slug = "calendar";
  const std::string home = with_slash(home_url);
  for (int n = 1; n <= 9; ++n) {
    const std::string url = home + slug + (n == 1 ? "" : "-" + std::to_string(n)) + "/";
    HttpResponse r = http.request("MKCALENDAR", url, kXml, mkcalendar_body(name));
    if (r.status == 201) {
      // The false says that no sync report is offered, which the answer did not tell; changes() on
      // this Collection therefore uses the full listing.
      out = {url, false, name};
      return {};
    }
    // Taken: RFC 4791 answers 405; some servers 409.
    if (r.status != 405 && r.status != 409) {
      return platform::fail(answer_error(r, "making the calendar"));
    }
  }
  return platform::fail("making the calendar: every name tried is taken in " + url_path(home));
}

// Asks for the changes since token, round after round while the server truncates its list, and
// fetches the missing data at the end. token_refused is set just for a non-empty token, so that
// the caller can retry with an empty one.
platform::Result DavServer::sync_report(const std::string& token, const std::map<std::string, std::string>& known,
                                        ServerChanges& out, bool& token_refused) {
  token_refused = false;
  // from moves on with each round, while token keeps the caller's value, needed below to decide on
  // completeness and to fall back on.
  std::string from = token;
  std::vector<std::string> missing;
  bool all_read = true;  // false: an item is to be read again next time
  for (int round = 0; round < kMaxSyncRounds; ++round) {
    HttpResponse r = http_.request("REPORT", collection_.url, xml_headers("0"), sync_collection_body(from));
    // An expired or foreign token: RFC 6578 has a 403 or 409 with
    // valid-sync-token, but servers also fail with 400 or 500 on one. A
    // full listing is always right, and tells a broken server by failing.
    if (!token.empty() && r.status >= 400) {
      token_refused = true;
      return platform::fail(answer_error(r, "reading the calendar's changes"));
    }
    Multistatus ms;
    if (platform::Result read = multistatus(r, ms, "reading the calendar's changes"); !read) return read;
    bool truncated = false;
    for (DavResponse& item : ms.responses) {
      std::string path;
      Place where = place(item, path);
      if (where == Place::kSelf) {
        // A 507 on the calendar itself marks a list cut short, not a failed item: the rest comes
        // with the next round.
        if (item.status == 507) truncated = true;
        continue;
      }
      if (where == Place::kOutside) {
        out.ignored.push_back({item.href, kOutside, {}});
        continue;
      }
      if (item.status == 404) {
        out.gone.push_back(path);
        continue;
      }
      if (item.is_collection) continue;
      if (item.damaged) {
        unreadable(path, item.href, known, out);
        all_read = false;
        continue;
      }
      // The data of what changed is fetched together below; the sync's own
      // writes, whose ETags it knows, need none.
      auto k = known.find(path);
      // An empty ETag proves nothing, so it does not match even another empty one and the data is
      // fetched.
      bool known_etag = k != known.end() && !k->second.empty() && k->second == item.etag;
      if (item.has_calendar_data || known_etag)
        out.changed.push_back({path, item.etag, std::move(item.calendar_data)});
      else
        missing.push_back(path);
    }
    out.token = ms.sync_token;
    // Without a new token the next round would ask the same question again.
    if (!truncated || ms.sync_token.empty() || ms.sync_token == from) break;
    from = ms.sync_token;
  }
  out.complete = token.empty();
  bool all_sent = true;
  if (platform::Result fetched = fetch_data(missing, known, out, all_sent); !fetched) return fetched;
  // Suppose token is A and the server answered B, but one item was not sent. Keeping B would skip
  // that item until its next change; with A it is reported again.
  if (!all_sent || !all_read) out.token = token;  // which lists it again next time
  return {};
}

// The way for servers without sync reports: it lists every ETag and compares them with known.
// out.token stays empty, as there is no state to continue from.
platform::Result DavServer::full_listing(const std::map<std::string, std::string>& known, ServerChanges& out) {
  HttpResponse r = http_.request("PROPFIND", collection_.url, xml_headers("1"), etags_body());
  Multistatus ms;
  if (platform::Result read = multistatus(r, ms, "listing the calendar"); !read) return read;
  out.complete = true;
  std::vector<std::string> wanted;
  for (const DavResponse& item : ms.responses) {
    std::string path;
    Place where = place(item, path);
    if (where == Place::kSelf || item.is_collection) continue;
    if (where == Place::kOutside) {
      out.ignored.push_back({item.href, kOutside, {}});
      continue;
    }
    if (item.damaged) {
      unreadable(path, item.href, known, out);
      continue;
    }
    auto k = known.find(path);
    // An item without an ETag cannot be shown to be unchanged, so its data is read each time.
    if (k == known.end() || k->second != item.etag || item.etag.empty()) wanted.push_back(path);
    else out.changed.push_back({path, item.etag, {}});  // unchanged: no data needed
  }
  // all_sent needs no check here: an unsent item keeps its old ETag or stays unknown, so the next
  // listing finds it different again.
  bool all_sent = true;
  return fetch_data(wanted, known, out, all_sent);
}

// Reads the data in batches: 1201 paths make requests of 500, 500 and 201. A batch that fails ends
// the whole read with its error.
platform::Result DavServer::fetch_data(const std::vector<std::string>& paths,
                                       const std::map<std::string, std::string>& known, ServerChanges& out,
                                       bool& all_sent) {
  std::set<std::string> sent;
  for (std::size_t i = 0; i < paths.size(); i += kMultigetBatch) {
    std::vector<std::string> part(paths.begin() + i, paths.begin() + std::min(paths.size(), i + kMultigetBatch));
    HttpResponse r = http_.request("REPORT", collection_.url, xml_headers("1"), multiget_body(part));
    Multistatus ms;
    if (platform::Result read = multistatus(r, ms, "reading the calendar's events"); !read) return read;
    const std::set<std::string> asked(part.begin(), part.end());
    for (DavResponse& item : ms.responses) {
      std::string path;
      // An item not asked for in this batch is dropped, so an answer cannot add entries that the
      // listing did not have.
      if (place(item, path) != Place::kItem || !asked.count(path)) continue;  // nothing asked for
      if (item.status == 404 || !item.has_calendar_data) continue;  // deleted since it was listed
      // Not marked as sent, so the loop below adds its known ETag; calling unreadable() here would
      // list it twice.
      if (item.damaged) {
        out.ignored.push_back({item.href, kNotText, path});
        continue;
      }
      sent.insert(path);
      out.changed.push_back({path, item.etag, std::move(item.calendar_data)});
    }
  }
  // One listed but not sent (deleted meanwhile, or a fault) stands as it
  // was known this time: its absence proves nothing.
  all_sent = true;
  for (const std::string& path : paths) {
    if (sent.count(path)) continue;
    all_sent = false;
    if (auto k = known.find(path); k != known.end()) out.changed.push_back({path, k->second, {}});
  }
  return {};
}

// A refused token costs one more report, from an empty token. That second call cannot be refused
// in turn, so its result is final.
platform::Result DavServer::changes(const std::string& token, const std::map<std::string, std::string>& known,
                                    ServerChanges& out) {
  out = ServerChanges{};
  if (collection_.sync_collection) {
    bool refused = false;
    platform::Result read = sync_report(token, known, out, refused);
    if (read || !refused) return read;
    // The refusal may come in a later round, after earlier ones filled out; those entries must not
    // mix with the full list.
    out = ServerChanges{};
    return sync_report("", known, out, refused);
  }
  return full_listing(known, out);
}

WriteResult DavServer::put(const std::string& href, const std::string& data, const std::string& if_match) {
  WriteResult w;
  // Only an item of the calendar: one a state from elsewhere names is gone
  // as far as the calendar goes.
  if (!inside_collection(href, calendar_path_)) {
    w.kind = WriteResult::kGone;
    return w;
  }
  std::vector<std::string> headers = {"Content-Type: text/calendar; charset=utf-8"};
  // Both headers guard against overwriting: a new item must not exist yet, and an existing one
  // must still have the ETag last seen. Otherwise the server answers 412.
  headers.push_back(if_match.empty() ? "If-None-Match: *" : "If-Match: " + quoted_etag(if_match));
  HttpResponse r = http_.request("PUT", url_of(href), headers, data);
  if (r.status / 100 == 2) {
    w.kind = WriteResult::kDone;
    w.etag = r.etag;
  } else if (r.status == 412) {
    w.kind = WriteResult::kPreconditionFailed;
  } else if (r.status == 404 && !if_match.empty()) {
    // A 404 means a deleted item just when one was expected. For a new item it falls to the error
    // branch, where kind keeps its default kFailed.
    w.kind = WriteResult::kGone;
  } else {
    w.error = answer_error(r, "sending an event");
  }
  return w;
}

// With an empty if_match no condition is sent, and the item is deleted whatever its current
// version.
WriteResult DavServer::remove(const std::string& href, const std::string& if_match) {
  WriteResult w;
  if (!inside_collection(href, calendar_path_)) {
    w.kind = WriteResult::kGone;
    return w;
  }
  std::vector<std::string> headers;
  if (!if_match.empty()) headers.push_back("If-Match: " + quoted_etag(if_match));
  HttpResponse r = http_.request("DELETE", url_of(href), headers, "");
  if (r.status / 100 == 2) w.kind = WriteResult::kDone;
  else if (r.status == 404 || r.status == 410) w.kind = WriteResult::kGone;
  else if (r.status == 412) w.kind = WriteResult::kPreconditionFailed;
  else w.error = answer_error(r, "deleting an event");
  return w;
}

// Only a 200 counts as success, not any 2xx as in put, since the body is taken as the item's data.
// out is left alone in the other cases.
WriteResult DavServer::fetch(const std::string& href, ServerItem& out) {
  WriteResult w;
  if (!inside_collection(href, calendar_path_)) {
    w.kind = WriteResult::kGone;
    return w;
  }
  HttpResponse r = http_.request("GET", url_of(href), {}, "");
  if (r.status == 200) {
    w.kind = WriteResult::kDone;
    out = {href, r.etag, std::move(r.body)};
  } else if (r.status == 404 || r.status == 410) {
    w.kind = WriteResult::kGone;
  } else {
    w.error = answer_error(r, "reading an event");
  }
  return w;
}

}  // namespace caldav
