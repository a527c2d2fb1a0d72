/*
 * Builds the XML bodies a CalDAV sync sends and turns a multistatus answer into DavResponse
 * records. An answer taken to be UTF-8 first goes through mark_damage, so that a bad byte in some
 * text need not fail the whole parse. libxml2 then builds a tree, which read_multistatus walks,
 * handing the prop of each 2xx propstat to read_prop. When something was marked, the responses
 * whose text holds the mark come out flagged as damaged. The request side is plain string
 * building, with escape_path for paths and escape_xml for text.
 */
#include "sync/dav_xml.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace caldav {
namespace {

constexpr const char* kDav = "DAV:";
constexpr const char* kCalDav = "urn:ietf:params:xml:ns:caldav";
// The HTTP client bounds an answer far lower (max_answer); this keeps the
// parser's own int lengths safe whoever calls it.
constexpr std::size_t kMaxAnswer = std::size_t{1} << 30;
// U+FDD0, a noncharacter no server sends as text, stands for each byte
// sequence XML cannot carry, so that the answer still parses and the
// response that held one is known.
constexpr std::string_view kMark = "\xEF\xB7\x90";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is(const xmlNode* node, const char* ns, const char* name) {
  return node->type == XML_ELEMENT_NODE && node->ns && node->ns->href &&
         std::strcmp(reinterpret_cast<const char*>(node->ns->href), ns) == 0 &&
         std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// Direct children only, first match: an href inside current-user-principal is never taken for the
// response's own.
const xmlNode* child(const xmlNode* node, const char* ns, const char* name) {
  for (const xmlNode* c = node->children; c; c = c->next)
    if (is(c, ns, name)) return c;
  return nullptr;
}

// Joins the text of the node and everything below it. libxml2 hands out a copy that must go back
// through xmlFree; a null node gives an empty string.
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
  s.erase(s.find_last_not_of(blanks) + 1);
  return s;
}

// "HTTP/1.1 404 Not Found" -> 404; 0 when it is no status line.
int status_code(const std::string& line) {
  std::string s = trim(line);
  std::size_t space = s.find(' ');
  if (space == std::string::npos || s.compare(0, 5, "HTTP/") != 0) return 0;
  // In "HTTP/1.1 404 Not Found" the blank is at 8, so atoi starts at 9 and stops after the digits:
  // 404.
  return std::atoi(s.c_str() + space + 1);
}

std::string href_in(const xmlNode* node) {
  const xmlNode* h = node ? child(node, kDav, "href") : nullptr;
  return h ? trim(text(h)) : std::string();
}

bool xml_char(std::uint32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

// The length of the well-formed UTF-8 sequence at s[i] (no overlong form,
// no surrogate), 0 when there is none; its code point in cp.
std::size_t utf8_at(std::string_view s, std::size_t i, std::uint32_t& cp) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b = byte(i);
  std::size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  // The payload of the lead byte, then six bits from each byte after it: C3 A9 starts as 3 and
  // ends as 3 << 6 | 0x29 = 0xE9.
  cp = n == 1 ? b : n == 2 ? b & 0x1F : n == 3 ? b & 0x0F : b & 0x07;
  for (std::size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  // The least code point each length may carry, which refuses overlong forms: C0 80 decodes to 0,
  // below the 0x80 that two bytes need.
  static const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

// The length of a character reference at s[i] ("&#27;", "&#x1b;") to a
// code point XML forbids; 0 for any other text.
std::size_t forbidden_reference(std::string_view s, std::size_t i) {
  if (s.compare(i, 2, "&#") != 0) return 0;
  std::size_t k = i + 2;
  bool hex = k < s.size() && s[k] == 'x';
  if (hex) ++k;
  std::uint32_t cp = 0;
  std::size_t digits = 0;
  for (; k < s.size() && s[k] != ';'; ++k, ++digits) {
    int d = hex ? hex_value(s[k]) : (s[k] >= '0' && s[k] <= '9' ? s[k] - '0' : -1);
    if (d < 0) return 0;
    // Held past U+10FFFF, where any longer number is as forbidden.
    cp = std::min<std::uint32_t>(cp * (hex ? 16 : 10) + static_cast<std::uint32_t>(d), 0x110000);
  }
  // Without a ';' or digits it is no reference, and one to a permitted character stays for the
  // parser. "&#27;" comes to 0x1B, is refused by xml_char and gives its length, 5.
  if (k == s.size() || digits == 0 || xml_char(cp)) return 0;
  return k + 1 - i;
}

// An answer that says it is in another encoding is left to the parser.
bool declared_utf8(std::string_view xml) {
  if (xml.size() >= 2 && (static_cast<unsigned char>(xml[0]) == 0xFE || static_cast<unsigned char>(xml[0]) == 0xFF))
    return false;  // UTF-16
  if (xml.compare(0, 5, "<?xml") != 0) return true;
  std::string_view decl = xml.substr(0, xml.find("?>"));
  std::size_t at = decl.find("encoding");
  if (at == std::string_view::npos) return true;
  std::size_t quote = decl.find_first_of("\"'", at);
  if (quote == std::string_view::npos) return true;
  std::string name(decl.substr(quote + 1, decl.find(decl[quote], quote + 1) - quote - 1));
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name == "utf-8" || name == "utf8";
}

// The answer with kMark for every byte sequence XML cannot carry; marked
// tells whether there was one.
std::string mark_damage(std::string_view xml, bool& marked) {
  marked = false;
  std::string out;
  out.reserve(xml.size());
  for (std::size_t i = 0; i < xml.size();) {
    unsigned char c = static_cast<unsigned char>(xml[i]);
    if (c >= 0x20 && c < 0x80 && c != '&') {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    // Comes before the UTF-8 step, where the '&' alone would pass as good text and the reference
    // would reach the parser, which rejects it.
    if (std::size_t n = forbidden_reference(xml, i)) {
      out += kMark;
      marked = true;
      i += n;
      continue;
    }
    std::uint32_t cp = 0;
    std::size_t n = utf8_at(xml, i, cp);
    if (n && xml_char(cp)) {
      out.append(xml, i, n);
      i += n;
    } else {
      out += kMark;
      marked = true;
      // A well-formed sequence for a forbidden character is skipped whole. A malformed one costs a
      // single byte and the scan resumes at the next, so C3 41 gives a mark and then 'A'.
      i += n ? n : 1;
    }
  }
  return out;
}

std::string replace_marks(std::string s) {
  for (std::size_t at; (at = s.find(kMark)) != std::string::npos;) s.replace(at, kMark.size(), kReplacement);
  return s;
}

// Called for each successful propstat and adds to r, so properties spread over several come
// together. One the server left out keeps its default from DavResponse.
void read_prop(const xmlNode* prop, DavResponse& r) {
  for (const xmlNode* p = prop->children; p; p = p->next) {
    if (p->type != XML_ELEMENT_NODE) continue;
    if (is(p, kDav, "getetag")) {
      r.etag = trim(text(p));
    } else if (is(p, kCalDav, "calendar-data")) {
      r.has_calendar_data = true;
      r.calendar_data = text(p);
    } else if (is(p, kDav, "resourcetype")) {
      r.is_collection = child(p, kDav, "collection") != nullptr;
      r.is_calendar = child(p, kCalDav, "calendar") != nullptr;
    } else if (is(p, kCalDav, "supported-calendar-component-set")) {
      // Once a component set is present it must name VEVENT: an empty set, or VTODO alone, clears
      // offers_vevent.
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

// Enough for element text and double-quoted attributes. Going one character at a time keeps the
// '&' of an escape just written from being escaped again.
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

// Fails only for size, for text that does not parse and for a root other than multistatus; a
// multistatus without responses succeeds with an empty list.
Multistatus read_multistatus(std::string_view xml) {
  Multistatus out;
  if (xml.size() > kMaxAnswer || xml.size() > static_cast<std::size_t>(INT32_MAX)) {
    out.status = platform::fail("the server's answer is too large");
    return out;
  }
  bool marked = false;
  // Has to outlive the block below, since xml becomes a view of it and the parser reads it from
  // there.
  std::string clean;
  if (declared_utf8(xml)) {
    clean = mark_damage(xml, marked);
    xml = clean;
  }
  // No entities, no DTD, no network: the answer is data, never instructions.
  xmlDoc* doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "answer.xml", nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!doc) {
    out.status = platform::fail("the server's answer is not XML");
    return out;
  }
  const xmlNode* root = xmlDocGetRootElement(doc);
  if (!root || !is(root, kDav, "multistatus")) {
    xmlFreeDoc(doc);
    out.status = platform::fail("the server's answer is not a WebDAV multistatus");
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
    if (const xmlNode* s = child(n, kDav, "status")) r.status = status_code(text(s));
    for (const xmlNode* ps = n->children; ps; ps = ps->next) {
      if (!is(ps, kDav, "propstat")) continue;
      const xmlNode* s = child(ps, kDav, "status");
      const xmlNode* prop = child(ps, kDav, "prop");
      // A 404 propstat lists, as empty elements, the properties the server does not have. Reading
      // it would set has_calendar_data or clear offers_vevent for a property that is absent.
      if (s && prop && status_code(text(s)) / 100 == 2) read_prop(prop, r);
    }
    // Searches the text of the whole response, so damage in a property counts as much as damage in
    // the href. Testing marked first spares an undamaged answer this extra copy of its text.
    if (marked && text(n).find(kMark) != std::string::npos) {
      r.damaged = true;
      r.href = replace_marks(std::move(r.href));
    }
    // Without an href nothing says which item is meant, so the response is dropped.
    if (!r.href.empty()) out.responses.push_back(std::move(r));
  }
  xmlFreeDoc(doc);
  return out;
}

// Takes a decoded path: '%' is escaped too, so a path already escaped would turn %20 into %2520.
// "/a b;c" gives "/a%20b%3Bc".
std::string escape_path(std::string_view path) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : path) {
    // Delimiters escaped too: a server may cut a path at ';' or read '+'
    // as a blank, while every server reads escapes back to the same name.
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 std::strchr("-._~/", c) != nullptr;
    // strchr also finds the zero that ends its list, so a zero byte would count as plain without
    // this test; it becomes %00.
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

// Asks in one request whether the URL is a calendar itself and, if not, which principal or home to
// look at next.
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

// An empty token asks for an initial sync, in which the server reports all members. Level 1 keeps
// the report to the collection's direct members. The token is the server's own text and may hold
// '&', hence the escaping.
std::string sync_collection_body(std::string_view token) {
  return std::string(kHead) +
         "<d:sync-collection xmlns:d=\"DAV:\">"
         "<d:sync-token>" + escape_xml(token) + "</d:sync-token><d:sync-level>1</d:sync-level>"
         "<d:prop><d:getetag/></d:prop></d:sync-collection>";
}

// Expects decoded paths, since the escaping happens here: "/cal/a b.ics" is sent as
// "/cal/a%20b.ics".
std::string multiget_body(const std::vector<std::string>& paths) {
  std::string body = std::string(kHead) +
                     "<c:calendar-multiget xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\">"
                     "<d:prop><d:getetag/><c:calendar-data/></d:prop>";
  for (const std::string& p : paths) body += "<d:href>" + escape_xml(escape_path(p)) + "</d:href>";
  return body + "</c:calendar-multiget>";
}

// The component set names VEVENT alone, the same value read_prop looks for when it decides whether
// a calendar takes events.
std::string mkcalendar_body(std::string_view name) {
  return std::string(kHead) +
         "<c:mkcalendar xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\"><d:set><d:prop>"
         "<d:displayname>" + escape_xml(name) + "</d:displayname>"
         "<c:supported-calendar-component-set><c:comp name=\"VEVENT\"/></c:supported-calendar-component-set>"
         "</d:prop></d:set></c:mkcalendar>";
}

}  // namespace caldav
