// Any bytes as a server's WebDAV answer: read as a multistatus or refused
// with a reason, never a crash; every href read is a path; paths survive
// their escaping for a request.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "sync/dav_xml.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  caldav::Multistatus ms = caldav::read_multistatus(text);
  if (!ms.error.empty() && !ms.responses.empty()) std::abort();
  for (const caldav::DavResponse& r : ms.responses)
    if (r.href.empty()) std::abort();
  const std::string path = caldav::href_path(text);
  if (caldav::href_path(caldav::escape_path(path)) != path) std::abort();
  return 0;
}
