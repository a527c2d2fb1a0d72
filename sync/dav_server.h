#pragma once
// A CalDAV calendar collection over HTTP: found from the URL a user gives
// (the collection itself, a principal or the server's root), then read
// with sync-collection where the server offers it, else with getetag and
// calendar-multiget.
#include <string>
#include <vector>

#include "platform/result.h"
#include "sync/calendar_server.h"
#include "sync/dav_xml.h"
#include "sync/http_client.h"

namespace caldav {

struct Collection {
  std::string url;               // absolute, ending in '/'
  bool sync_collection = false;  // the server offers RFC 6578 reports on it
  std::string name;              // its display name, as the server sent it (may be empty)
};

// Where a URL leads: to the calendar collections for events it names (one,
// when it is a calendar itself) and the home they were found in, where a
// new one may be made.
struct Discovery {
  std::vector<Collection> calendars;
  std::string home_url;  // empty when the URL was a calendar itself
};

// Only what lies inside the collection is read or written: an item whose
// href leads elsewhere (another server, a path outside, climbing out with
// dot segments) is left alone, as is one whose data is not text; both are
// named in ServerChanges::ignored.
class DavServer : public CalendarServer {
 public:
  DavServer(HttpTransport& http, Collection collection);

  // Follows the URL to the one calendar collection it leads to. Several
  // calendars and no collection named: an error that lists them.
  static platform::Result discover(HttpTransport& http, const std::string& url, Collection& out);
  // The calendars the URL leads to, however many (none, or several).
  static platform::Result explore(HttpTransport& http, const std::string& url, Discovery& out);
  // A new calendar for events in home_url (a calendar home on the server
  // explore found it on), with this display name; its path is made of the
  // name, numbered when taken.
  static platform::Result make_calendar(HttpTransport& http, const std::string& home_url, const std::string& name,
                                        Collection& out);

  platform::Result changes(const std::string& token, const std::map<std::string, std::string>& known,
                           ServerChanges& out) override;
  WriteResult put(const std::string& href, const std::string& data, const std::string& if_match) override;
  WriteResult remove(const std::string& href, const std::string& if_match) override;
  WriteResult fetch(const std::string& href, ServerItem& out) override;
  std::string item_href(const std::string& file_name) const override;

  const Collection& collection() const { return collection_; }

 private:
  platform::Result full_listing(const std::map<std::string, std::string>& known, ServerChanges& out);
  // token_refused: failed because the server would not take the token.
  platform::Result sync_report(const std::string& token, const std::map<std::string, std::string>& known,
                               ServerChanges& out, bool& token_refused);
  // The data of these items, by calendar-multiget in batches, into out.
  // all_sent: false when the server left some of paths out.
  platform::Result fetch_data(const std::vector<std::string>& paths, const std::map<std::string, std::string>& known,
                              ServerChanges& out, bool& all_sent);
  std::string url_of(const std::string& path) const;
  enum class Place { kSelf, kItem, kOutside };
  // Where a response's href leads; path: the item's path when kItem.
  Place place(const DavResponse& response, std::string& path) const;
  // An item that cannot be read this time: named, and, when the sync knows
  // it, standing as it was known.
  void unreadable(const std::string& path, const std::string& href,
                  const std::map<std::string, std::string>& known, ServerChanges& out) const;

  HttpTransport& http_;
  Collection collection_;
  std::string calendar_path_;  // the collection's path, decoded, ending in '/'
};

// The reason for a failed answer, as a user reads it ("the server refused
// the user name or password (HTTP 401)").
std::string answer_error(const HttpResponse& response, const std::string& what);

// The calendars one per line ("\n  URL  (name)"), the names made printable.
std::string calendar_lines(const std::vector<Collection>& calendars);

}  // namespace caldav
