#pragma once
// Where an href in a server's answer leads. An answer is outside input: an
// href may name another server, or climb out of the calendar with dot
// segments, escaped or not. Each is read as RFC 3986 resolves a reference
// against the URL the answer came from, with its escapes decoded before
// the dot segments go, so that "%2e%2e" and "..%2f" climb as ".." does.
#include <string>
#include <string_view>

namespace caldav {

// The path href names on base_url's server (same scheme, host and port,
// the default port written or not): escapes decoded, dot segments
// removed. False for another server, and for an href with a user, a query
// or a fragment, a NUL or a backslash in its path, or a path that starts
// with "//".
bool href_on_server(std::string_view href, std::string_view base_url, std::string& path);

// Whether path lies inside the collection at collection_path (which ends
// in '/'), the collection itself not counted.
bool inside_collection(std::string_view path, std::string_view collection_path);

// Percent-escapes decoded; a '%' without two hex digits stays as it is,
// as servers read it.
std::string unescape(std::string_view text);

// RFC 3986 section 5.2.4, on a path whose escapes are decoded already.
std::string remove_dot_segments(std::string_view path);

}  // namespace caldav
