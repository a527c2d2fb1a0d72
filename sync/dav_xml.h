#pragma once
// The WebDAV and CalDAV XML a sync speaks: request bodies out, multistatus
// answers in. Answers come from the network and are read as hostile: no
// DTD, no entities, no network, a size bound.
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace caldav {

// One <response> of a multistatus, with the properties its 200 propstats
// carried.
struct DavResponse {
  std::string href;            // as the server wrote it (see dav_href.h)
  int status = 0;              // the response's own status line (404: gone), 0 without one
  std::string etag;
  bool has_calendar_data = false;
  std::string calendar_data;
  bool is_collection = false;
  bool is_calendar = false;
  bool offers_vevent = true;   // false when a component set is given without VEVENT
  bool offers_sync_collection = false;
  std::string principal;       // current-user-principal href
  std::string calendar_home;   // calendar-home-set href
  std::string name;            // displayname
  // It held bytes that are no XML text (invalid UTF-8, a control byte, a
  // reference to one): what it says is not to be used. U+FFFD stands for
  // each in its href.
  bool damaged = false;
};

struct Multistatus {
  std::vector<DavResponse> responses;
  std::string sync_token;
  platform::Result status;  // fails when the answer was no multistatus
};

// A damaged response does not fail the answer; a damaged structure does.
Multistatus read_multistatus(std::string_view xml);

// A path for a request line: bytes outside the unreserved set and '/'
// percent-escaped.
std::string escape_path(std::string_view path);

// Request bodies.
std::string discovery_body();        // PROPFIND: what a URL is and where it leads
std::string calendars_body();        // PROPFIND Depth 1 on a calendar home
std::string etags_body();            // PROPFIND Depth 1: getetag of every item
// getetag only: the data of what changed comes by calendar-multiget, so an
// item the sync wrote itself is never sent back to it.
std::string sync_collection_body(std::string_view token);
std::string multiget_body(const std::vector<std::string>& paths);
// MKCALENDAR: a calendar for events with this display name.
std::string mkcalendar_body(std::string_view name);

}  // namespace caldav
