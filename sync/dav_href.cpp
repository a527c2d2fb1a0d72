/*
 * Resolves an href from a server's answer against the URL it came from, and tells whether it stays
 * on that server and in a collection. parse splits both into parts; href_on_server compares
 * scheme, host and port, builds the full path, decodes it and removes its dot segments;
 * inside_collection then tests the result by its prefix. That test needs decoded paths without dot
 * segments, so a path goes through href_on_server first.
 */
#include "sync/dav_href.h"

#include <cctype>

namespace caldav {
namespace {

struct Reference {
  std::string scheme;     // lower case; empty: the base's
  bool has_authority = false;
  std::string host;       // lower case
  std::string port;       // digits; empty: the scheme's default
  bool userinfo = false;
  std::string path;       // as written, escapes kept
  bool query_or_fragment = false;
  bool bad = false;
};

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Splits without resolving: a malformed authority sets bad, and the verdict is left to
// href_on_server. Parts that are absent stay empty, so the caller can fill them from the base.
Reference parse(std::string_view s) {
  Reference r;
  if (std::size_t q = s.find_first_of("?#"); q != std::string_view::npos) {
    r.query_or_fragment = true;
    s = s.substr(0, q);
  }
  // A scheme: a letter, then letters, digits, '+', '-' or '.', then ':'.
  std::size_t colon = s.find(':');
  if (colon != std::string_view::npos && colon > 0 && std::isalpha(static_cast<unsigned char>(s[0]))) {
    bool scheme = true;
    for (std::size_t i = 0; i < colon; ++i) {
      char c = s[i];
      if (c == '/' || !(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'))
        scheme = false;
    }
    if (scheme) {
      r.scheme = lower(s.substr(0, colon));
      s = s.substr(colon + 1);
    }
  }
  if (s.substr(0, 2) == "//") {
    r.has_authority = true;
    s = s.substr(2);
    std::size_t end = s.find('/');
    std::string_view authority = s.substr(0, end);
    s = end == std::string_view::npos ? std::string_view() : s.substr(end);
    // The last '@' ends the user part, so "a@b@host" gives the host "host".
    if (std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
      r.userinfo = true;
      authority = authority.substr(at + 1);
    }
    std::size_t port_colon = std::string_view::npos;
    if (!authority.empty() && authority[0] == '[') {
      // An IPv6 host holds colons of its own, so the port colon is the one right after ']': in
      // "[::1]:8443" that is index 5.
      std::size_t close = authority.find(']');
      if (close == std::string_view::npos || (close + 1 < authority.size() && authority[close + 1] != ':'))
        r.bad = true;
      else if (close + 1 < authority.size())
        port_colon = close + 1;
    } else {
      port_colon = authority.rfind(':');
    }
    r.host = lower(authority.substr(0, port_colon));
    if (port_colon != std::string_view::npos) {
      std::string_view port = authority.substr(port_colon + 1);
      while (port.size() > 1 && port[0] == '0') port.remove_prefix(1);
      // Leading zeros are gone by now, so "0443" compares equal to 443.
      for (char c : port)
        if (!std::isdigit(static_cast<unsigned char>(c))) r.bad = true;
      r.port = std::string(port);
    }
    if (r.host.empty()) r.bad = true;
  }
  r.path = std::string(s);
  return r;
}

std::string default_port(const std::string& scheme) {
  if (scheme == "http") return "80";
  if (scheme == "https") return "443";
  return {};
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Works in one pass, so decoded text is not decoded again: "%252e" gives "%2e", not ".".
std::string unescape(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    int hi = -1, lo = -1;
    if (s[i] == '%' && i + 2 < s.size()) {
      hi = hex_value(s[i + 1]);
      lo = hex_value(s[i + 2]);
    }
    if (hi >= 0 && lo >= 0) {
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Moves segments from in to out and drops the last one of out at each "..". For "/cal/a/../b.ics",
// out grows to "/cal/a", falls back to "/cal" and ends as "/cal/b.ics". A ".." too many finds out
// empty and changes nothing, so no result climbs above the root.
std::string remove_dot_segments(std::string_view path) {
  std::string in(path), out;
  auto drop_last_segment = [&out] {
    std::size_t slash = out.rfind('/');
    out.erase(slash == std::string::npos ? 0 : slash);
  };
  while (!in.empty()) {
    if (in.rfind("../", 0) == 0) {
      in.erase(0, 3);
    } else if (in.rfind("./", 0) == 0) {
      in.erase(0, 2);
    } else if (in.rfind("/./", 0) == 0 || in == "/.") {
      in.replace(0, in == "/." ? 2 : 3, "/");
    } else if (in.rfind("/../", 0) == 0 || in == "/..") {
      in.replace(0, in == "/.." ? 3 : 4, "/");
      drop_last_segment();
    } else if (in == "." || in == "..") {
      in.clear();
    } else {
      std::size_t end = in.find('/', 1);
      if (end == std::string::npos) end = in.size();
      out.append(in, 0, end);
      in.erase(0, end);
    }
  }
  return out;
}

// path holds a usable result just when this returns true.
bool href_on_server(std::string_view href, std::string_view base_url, std::string& path) {
  path.clear();
  Reference base = parse(base_url);
  Reference ref = parse(href);
  if (ref.bad || base.bad || ref.userinfo || ref.query_or_fragment || !base.has_authority) return false;
  const std::string scheme = ref.scheme.empty() ? base.scheme : ref.scheme;
  if (scheme != base.scheme) return false;
  if (!ref.scheme.empty() && !ref.has_authority) return false;  // "http:x.ics": no such thing from a server
  std::string raw;
  if (ref.has_authority) {
    std::string port = ref.port.empty() ? default_port(scheme) : ref.port;
    std::string base_port = base.port.empty() ? default_port(base.scheme) : base.port;
    if (ref.host != base.host || port != base_port) return false;
    raw = ref.path.empty() ? "/" : ref.path;
  } else if (!ref.path.empty() && ref.path[0] == '/') {
    raw = ref.path;
  } else {
    // Relative to the base's folder.
    std::string folder = base.path.empty() ? "/" : base.path;
    // What follows the base's last slash is replaced: "a.ics" gives "/cal/a.ics" for both "/cal/"
    // and "/cal/old".
    raw = folder.substr(0, folder.rfind('/') + 1) + ref.path;
  }
  std::string decoded = unescape(raw);
  if (decoded.find('\0') != std::string::npos || decoded.find('\\') != std::string::npos) return false;
  // The check for "//" has to follow this step, which can create one: "/a/..//x" becomes "//x".
  path = remove_dot_segments(decoded);
  if (path.empty()) path = "/";
  // "//x" written back as an href would name the server x.
  if (path.compare(0, 2, "//") == 0) return false;
  return true;
}

// The collection's final slash keeps a neighbour out: "/calx/a" does not start with "/cal/".
bool inside_collection(std::string_view path, std::string_view collection_path) {
  return path.size() > collection_path.size() && path.substr(0, collection_path.size()) == collection_path;
}

}  // namespace caldav
