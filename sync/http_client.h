#pragma once
// HTTP requests to one CalDAV server over libcurl, one connection kept for
// the whole sync. Certificates are always checked (a CA file may be named);
// plain http is spoken only to a loopback address, checked on the address
// actually connected to, before the request and its credentials go out.
// Every request has a time limit on connecting and on silence (no byte
// either way for that long), and every answer a size bound. Redirects
// are not followed: the caller decides where to go next.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/result.h"

namespace caldav {

struct HttpSettings {
  std::string user;
  std::string password;  // kept only in memory, never shown
  std::string ca_file;   // empty: the system's certificates
  long timeout_seconds = 30;  // to connect, and without a byte once connected
  // Room for the listing of a calendar of many thousand events; a server
  // that sends more is cut off before it fills the memory.
  std::size_t max_answer_bytes = std::size_t{64} << 20;
};

struct HttpResponse {
  long status = 0;       // 0 when no answer came
  std::string body;
  std::string etag;      // the ETag header
  std::string location;  // the Location header
  std::string error;     // why no answer came (no credentials in it)
};

// What the CalDAV client speaks through: libcurl, or a server in memory in
// the tests.
class HttpTransport {
 public:
  virtual ~HttpTransport() = default;
  // An absolute http(s) URL; headers are "Name: value" lines.
  virtual HttpResponse request(const std::string& method, const std::string& url,
                               const std::vector<std::string>& headers, const std::string& body) = 0;
};

class HttpClient : public HttpTransport {
 public:
  explicit HttpClient(HttpSettings settings);
  ~HttpClient() override;
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  HttpResponse request(const std::string& method, const std::string& url,
                       const std::vector<std::string>& headers, const std::string& body) override;
  int requests_made() const { return requests_; }

 private:
  HttpSettings settings_;
  void* handle_;
  int requests_ = 0;
};

// A URL the client will talk to: http or https, a host, no user or password
// in it, plain http only to a loopback name or address. Empty or the reason.
platform::Result check_url(const std::string& url);

// The scheme, host and port of a URL ("https://dav.example.com:8443"), for
// joining the paths a server answers with.
std::string url_origin(const std::string& url);
std::string url_path(const std::string& url);

}  // namespace caldav
