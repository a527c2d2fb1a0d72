/*
 * Turns WebDAV answers into plain structs and builds the request bodies that ask for them.
 * read_multistatus parses an answer into a libxml2 tree, walks its responses, hands each
 * successful property block to read_prop, and frees the tree once everything needed has been
 * copied into strings. Hrefs leave here as decoded paths without a host, so they can be compared
 * with each other as they are. They are escaped again by escape_path before they go back out, as
 * multiget_body does. The functions share no state, so they can be called in any order.
 */
#include "sync/dav_xml.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdlib>
#include <cstring>

namespace caldav {
namespace {

constexpr const char* kDav = "DAV:";
constexpr const char* kCalDav = "urn:ietf:params:xml:ns:caldav";
// A calendar of many thousand events with their data fits well within this.
constexpr std::size_t kMaxAnswer = 256u << 20;

// Matches on the namespace URI and the local name, not on the prefix, which each server picks for
// itself: D:href and d:href are the same element here. Elements without a namespace never match.
bool is(const xmlNode* node, const char* ns, const char* name) {
  return node->type == XML_ELEMENT_NODE && node->ns && node->ns->href &&
         std::strcmp(reinterpret_cast<const char*>(node->ns->href), ns) == 0 &&
         std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// Looks at direct children only and returns the first match. The pointer belongs to the parsed
// tree and dies with xmlFreeDoc.
const xmlNode* child(const xmlNode* node, const char* ns, const char* name) {
  for (const xmlNode* c = node->children; c; c = c->next)
    if (is(c, ns, name)) return c;
  return nullptr;
}

// Joins the text of the node and its descendants. A null node gives an empty string, so callers
// may pass the result of child unchecked.
std::string text(const xmlNode* node) {
  std::string out;
  if (!node) return out;
  xmlChar* content = xmlNodeGetContent(node);
  if (content) {
    out = reinterpret_cast<const char*>(content);
    xmlFree(content);
  }
  return out;
}

std::string trim(std::string s) {
  const char* blanks = " \t\r\n";
  s.erase(0, s.find_first_not_of(blanks));
  // For a string of blanks only, the line above has already emptied it; here npos + 1 wraps to 0,
  // and erase(0) on an empty string is harmless.
  s.erase(s.find_last_not_of(blanks) + 1);
  return s;
}

// "HTTP/1.1 404 Not Found" -> 404; 0 when it is no status line.
int status_code(const std::string& line) {
  std::string s = trim(line);
  std::size_t space = s.find(' ');
  if (space == std::string::npos || s.compare(0, 5, "HTTP/") != 0) return 0;
  return std::atoi(s.c_str() + space + 1);
}

// Reads the href child of a wrapping element such as a response or current-user-principal. The
// result is empty when the node or its href is absent.
std::string href_in(const xmlNode* node) {
  const xmlNode* h = node ? child(node, kDav, "href") : nullptr;
  return h ? href_path(trim(text(h))) : std::string();
}

// Adds the properties of one prop element to r. It can run several times for one response, once
// per successful propstat, so it sets only what it finds and leaves the other fields alone.
void read_prop(const xmlNode* prop, DavResponse& r) {
  for (const xmlNode* p = prop->children; p; p = p->next) {
    if (p->type != XML_ELEMENT_NODE) continue;
    if (is(p, kDav, "getetag")) {
      r.etag = trim(text(p));
    } else if (is(p, kCalDav, "calendar-data")) {
      r.has_calendar_data = true;
      // Not trimmed, unlike the short values: line ends are part of iCalendar data.
      r.calendar_data = text(p);
    } else if (is(p, kDav, "resourcetype")) {
      r.is_collection = child(p, kDav, "collection") != nullptr;
      r.is_calendar = child(p, kCalDav, "calendar") != nullptr;
    } else if (is(p, kCalDav, "supported-calendar-component-set")) {
      // Starts false because a set was given: it must name VEVENT itself. Without any set this
      // branch never runs and offers_vevent keeps its default of true.
      bool vevent = false;
      for (const xmlNode* c = p->children; c; c = c->next) {
        if (!is(c, kCalDav, "comp")) continue;
        xmlChar* name = xmlGetProp(c, reinterpret_cast<const xmlChar*>("name"));
        if (name && std::strcmp(reinterpret_cast<const char*>(name), "VEVENT") == 0) vevent = true;
        if (name) xmlFree(name);
      }
      r.offers_vevent = vevent;
    } else if (is(p, kDav, "supported-report-set")) {
      // RFC 3253 wraps each in <report>; some servers leave the wrapper out.
      for (const xmlNode* s = p->children; s; s = s->next) {
        if (!is(s, kDav, "supported-report")) continue;
        const xmlNode* report = child(s, kDav, "report");
        if (child(report ? report : s, kDav, "sync-collection")) r.offers_sync_collection = true;
      }
    } else if (is(p, kDav, "current-user-principal")) {
      r.principal = href_in(p);
    } else if (is(p, kCalDav, "calendar-home-set")) {
      r.calendar_home = href_in(p);
    } else if (is(p, kDav, "displayname")) {
      r.name = trim(text(p));
    }
  }
}

// Returns -1 for anything but a hex digit, which lets href_path keep a stray '%' as it stands.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string escape_xml(std::string_view s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

constexpr const char* kHead =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

}  // namespace

// On failure error is set and responses stays empty. Callers must look at error first, since a
// valid multistatus may also hold no responses.
Multistatus read_multistatus(std::string_view xml) {
  Multistatus out;
  if (xml.size() > kMaxAnswer || xml.size() > static_cast<std::size_t>(INT32_MAX)) {
    out.error = "the server's answer is too large";
    return out;
  }
  // No entities, no DTD, no network: the answer is data, never instructions.
  xmlDoc* doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "answer.xml", nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!doc) {
    out.error = "the server's answer is not XML";
    return out;
  }
  const xmlNode* root = xmlDocGetRootElement(doc);
  if (!root || !is(root, kDav, "multistatus")) {
    xmlFreeDoc(doc);
    out.error = "the server's answer is not a WebDAV multistatus";
    return out;
  }
  for (const xmlNode* n = root->children; n; n = n->next) {
    if (is(n, kDav, "sync-token")) {
      out.sync_token = trim(text(n));
      continue;
    }
    if (!is(n, kDav, "response")) continue;
    DavResponse r;
    r.href = href_in(n);
    // Only a status directly under the response counts here. Those inside a propstat speak for
    // their properties and are read below.
    if (const xmlNode* s = child(n, kDav, "status")) r.status = status_code(text(s));
    for (const xmlNode* ps = n->children; ps; ps = ps->next) {
      if (!is(ps, kDav, "propstat")) continue;
      const xmlNode* s = child(ps, kDav, "status");
      const xmlNode* prop = child(ps, kDav, "prop");
      // A server reports properties it lacks in a propstat of their own, with a status such as
      // 404. Reading that block would take its empty elements for real values. 200 / 100 is 2 and
      // passes; 404 / 100 is 4 and is skipped.
      if (s && prop && status_code(text(s)) / 100 == 2) read_prop(prop, r);
    }
    // Without an href nothing ties the answer to an item, so it is dropped.
    if (!r.href.empty()) out.responses.push_back(std::move(r));
  }
  xmlFreeDoc(doc);
  return out;
}

std::string href_path(std::string_view href) {
  std::string_view path = href;
  std::size_t scheme = href.find("://");
  if (scheme != std::string_view::npos && href.find('/') > scheme) {
    std::size_t slash = href.find('/', scheme + 3);
    path = slash == std::string_view::npos ? std::string_view("/") : href.substr(slash);
  }
  std::string out;
  for (std::size_t i = 0; i < path.size(); ++i) {
    int hi = -1, lo = -1;
    if (path[i] == '%' && i + 2 < path.size()) {
      hi = hex_value(path[i + 1]);
      lo = hex_value(path[i + 2]);
    }
    if (hi >= 0 && lo >= 0) {
      out += static_cast<char>(hi * 16 + lo);
      // Skips the two digits so that decoded text is not decoded again: "%2541" becomes "%41", not
      // "A".
      i += 2;
    } else {
      out += path[i];
    }
  }
  return out;
}

// Takes a decoded path: one already escaped would be escaped twice, "%20" becoming "%2520".
// href_path undoes it exactly. Bytes are handled as unsigned, so a UTF-8 byte such as 0xC3 indexes
// the digits as 12 and 3 and gives "%C3".
std::string escape_path(std::string_view path) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : path) {
    // Delimiters escaped too: a server may cut a path at ';' or read '+'
    // as a blank, while every server reads escapes back to the same name.
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 std::strchr("-._~/", c) != nullptr;
    // strchr also finds the terminating zero of its list, so a zero byte would count as plain
    // without the second test.
    if (plain && c != 0) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += digits[c >> 4];
      out += digits[c & 15];
    }
  }
  return out;
}

// Each property asked for here has its branch in read_prop; a new one needs both.
std::string discovery_body() {
  return std::string(kHead) +
         "<d:propfind xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\"><d:prop>"
         "<d:resourcetype/><d:current-user-principal/><c:calendar-home-set/>"
         "<d:supported-report-set/><c:supported-calendar-component-set/><d:displayname/>"
         "</d:prop></d:propfind>";
}

std::string calendars_body() {
  return std::string(kHead) +
         "<d:propfind xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\"><d:prop>"
         "<d:resourcetype/><d:supported-report-set/><c:supported-calendar-component-set/>"
         "<d:displayname/></d:prop></d:propfind>";
}

std::string etags_body() {
  return std::string(kHead) +
         "<d:propfind xmlns:d=\"DAV:\"><d:prop><d:resourcetype/><d:getetag/></d:prop></d:propfind>";
}

// The token is the server's own text and may hold '&' or '<', so it is escaped for XML. Level 1
// limits the report to the collection's direct members.
std::string sync_collection_body(std::string_view token) {
  return std::string(kHead) +
         "<d:sync-collection xmlns:d=\"DAV:\">"
         "<d:sync-token>" + escape_xml(token) + "</d:sync-token><d:sync-level>1</d:sync-level>"
         "<d:prop><d:getetag/></d:prop></d:sync-collection>";
}

std::string multiget_body(const std::vector<std::string>& paths) {
  std::string body = std::string(kHead) +
                     "<c:calendar-multiget xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\">"
                     "<d:prop><d:getetag/><c:calendar-data/></d:prop>";
  // Escaped twice for two readers: first as a URL path, then as XML text.
  for (const std::string& p : paths) body += "<d:href>" + escape_xml(escape_path(p)) + "</d:href>";
  return body + "</c:calendar-multiget>";
}

}  // namespace caldav
