// Any bytes as a server's WebDAV answer: read as a multistatus or refused
// with a reason, never a crash; every href read resolves to a path without
// dot segments or to nothing; paths survive their escaping for a request.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "sync/dav_href.h"
#include "sync/dav_xml.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  caldav::Multistatus ms = caldav::read_multistatus(text);
  if (!ms.status && !ms.responses.empty()) std::abort();
  for (const caldav::DavResponse& r : ms.responses)
    if (r.href.empty()) std::abort();
  std::string path;
  if (caldav::href_on_server(text, "https://dav.example.com/cal/", path)) {
    if (path.empty() || path[0] != '/' || path.find("/../") != std::string::npos ||
        path.find("/./") != std::string::npos || caldav::remove_dot_segments(path) != path)
      std::abort();
    std::string again;
    if (!caldav::href_on_server(caldav::escape_path(path), "https://dav.example.com/cal/", again) || again != path)
      std::abort();
  }
  return 0;
}
