#pragma once
// What a sync needs of a calendar collection, whatever speaks for it: the
// CalDAV server over HTTP, or a server kept in memory by the tests.
#include <map>
#include <string>
#include <vector>

#include "platform/result.h"

namespace caldav {

struct ServerItem {
  std::string href;  // path of the item
  std::string etag;
  std::string data;  // its iCalendar text
};

// An item of the server's answer that the sync leaves alone unread: its
// href leads outside the calendar, or its data is not text.
struct IgnoredItem {
  std::string href;    // as the server wrote it
  std::string reason;
  std::string path;    // inside the calendar: the item's path; else empty
};

struct ServerChanges {
  bool complete = false;           // changed holds every item: what it lacks is gone
  // New or changed since the token, with their data. A complete listing
  // holds every item, with no data where the ETag is the one known.
  std::vector<ServerItem> changed;
  std::vector<std::string> gone;    // deleted since the token (never when complete)
  std::string token;                // the token of this state of the collection
  std::vector<IgnoredItem> ignored;  // left alone, and counted so
};

struct WriteResult {
  enum Kind { kDone, kPreconditionFailed, kGone, kFailed } kind = kFailed;
  std::string etag;   // the item's new ETag, when the server said it
  std::string error;  // kFailed: why
};

class CalendarServer {
 public:
  virtual ~CalendarServer() = default;
  // The items new or changed since token (empty: every item). known holds
  // the ETags the last sync saw, so that a server without change tokens
  // sends only the data of what changed.
  virtual platform::Result changes(const std::string& token, const std::map<std::string, std::string>& known,
                                   ServerChanges& out) = 0;
  // if_match empty: a new item (If-None-Match: *).
  virtual WriteResult put(const std::string& href, const std::string& data,
                          const std::string& if_match) = 0;
  virtual WriteResult remove(const std::string& href, const std::string& if_match) = 0;
  // kGone when the item is not there.
  virtual WriteResult fetch(const std::string& href, ServerItem& out) = 0;
  // Where an item of this file name goes.
  virtual std::string item_href(const std::string& file_name) const = 0;
};

}  // namespace caldav
