/*
 * Carries out HTTP requests one at a time through a libcurl handle that the client keeps between
 * them. request puts the URL through check_url, sets the options afresh and gives curl callbacks
 * that share one Transfer. These fill the response and note why they stopped a transfer, which
 * failure_text later puts into words. An exchange that completes comes back with the server's
 * status, whatever it is; a transfer that fails comes back with status 0 and an error.
 */
#include "sync/http_client.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <strings.h>

#include <cstring>
#include <mutex>

namespace caldav {
namespace {

// Lives on request's stack for one transfer. The flags are needed because curl reports a stop by a
// callback only as a general code.
struct Transfer {
  HttpResponse* response;
  std::size_t max_body;
  bool too_large = false;
  bool plain = false;  // http: the peer must be a loopback address
  bool refused_peer = false;
};

size_t take_body(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  // Returning less than n makes curl end the transfer. With a bound of 10 and 8 bytes held, a
  // chunk of 3 is refused whole and the 8 stay in the body.
  if (t->response->body.size() + n > t->max_body) {
    t->too_large = true;
    return 0;
  }
  t->response->body.append(data, n);
  return n;
}

std::string header_value(const char* line, size_t n, const char* name) {
  size_t len = std::strlen(name);
  // curl's line has no terminating zero, so n bounds the reading, and n > len is what allows
  // line[len]. The ':' there keeps a longer name with the same beginning from matching.
  if (n <= len || strncasecmp(line, name, len) != 0 || line[len] != ':') return {};
  std::string v(line + len + 1, n - len - 1);
  const char* blanks = " \t\r\n";
  v.erase(0, v.find_first_not_of(blanks));
  v.erase(v.find_last_not_of(blanks) + 1);
  return v;
}

size_t take_header(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  std::string v = header_value(data, n, "ETag");
  // curl calls this for each header line, so an empty value mostly means another header and must
  // not wipe one already found.
  if (!v.empty()) t->response->etag = v;
  v = header_value(data, n, "Location");
  if (!v.empty()) t->response->location = v;
  return n;
}

bool loopback_address(const char* ip) {
  in_addr v4{};
  in6_addr v6{};
  if (inet_pton(AF_INET, ip, &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  if (inet_pton(AF_INET6, ip, &v6) == 1) {
    if (IN6_IS_ADDR_LOOPBACK(&v6)) return true;
    if (IN6_IS_ADDR_V4MAPPED(&v6)) return v6.s6_addr[12] == 127;
  }
  return false;
}

// Runs once the connection stands and before anything is sent on it.
int check_peer(void* user, char* conn_primary_ip, char*, int, int) {
  auto* t = static_cast<Transfer*>(user);
  // check_url saw only the host as the URL writes it; this is the numeric address curl connected
  // to. With plain set, a name like localhost that resolves elsewhere is stopped here, before the
  // request and its password go out.
  if (t->plain && !loopback_address(conn_primary_ip)) {
    t->refused_peer = true;
    return CURL_PREREQFUNC_ABORT;
  }
  return CURL_PREREQFUNC_OK;
}

void global_init() {
  static std::once_flag once;
  // curl must be initialised before its handles are made, and call_once keeps clients built in
  // several threads from doing it together.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct UrlParts {
  std::string scheme, host, port, path, error;
  bool userinfo = false;
};

// A URL without a scheme fails, as no flag asks curl to guess one; error is then set and the rest
// stays empty. port is filled only when the URL writes one, and path keeps its percent escapes.
UrlParts split_url(const std::string& url) {
  UrlParts out;
  CURLU* u = curl_url();
  if (!u || curl_url_set(u, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
    if (u) curl_url_cleanup(u);
    out.error = "not a URL";
    return out;
  }
  auto get = [&](CURLUPart part, std::string& into, unsigned flags = 0) {
    char* value = nullptr;
    if (curl_url_get(u, part, &value, flags) == CURLUE_OK && value) into = value;
    curl_free(value);
  };
  std::string user, password;
  get(CURLUPART_SCHEME, out.scheme);
  get(CURLUPART_HOST, out.host);
  get(CURLUPART_PORT, out.port);
  get(CURLUPART_PATH, out.path);
  get(CURLUPART_USER, user);
  get(CURLUPART_PASSWORD, password);
  out.userinfo = !user.empty() || !password.empty();
  curl_url_cleanup(u);
  return out;
}

bool loopback_host(const std::string& host) {
  if (strcasecmp(host.c_str(), "localhost") == 0) return true;
  std::string h = host;
  // curl gives an IPv6 host in brackets, "[::1]", which inet_pton does not read.
  if (h.size() > 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
  return loopback_address(h.c_str());
}

// 16777216 reads "16 MiB"; 1000000, no whole number of MiB, reads "1000000 bytes".
std::string answer_too_large(std::size_t max_answer_bytes) {
  std::string size = max_answer_bytes % (1u << 20) == 0 ? std::to_string(max_answer_bytes >> 20) + " MiB"
                                                         : std::to_string(max_answer_bytes) + " bytes";
  return "the server's answer is larger than " + size + ": stopped reading it (max_answer in sync.conf)";
}

// Why a request that curl gave up on failed, in the user's words.
std::string failure_text(CURLcode code, const Transfer& transfer, const char* error,
                         const HttpSettings& settings) {
  if (transfer.refused_peer) return "the server's address is not on this machine: plain http is refused";
  if (transfer.too_large || code == CURLE_FILESIZE_EXCEEDED) return answer_too_large(settings.max_answer_bytes);
  if (code == CURLE_OPERATION_TIMEDOUT)
    return "no answer for " + std::to_string(settings.timeout_seconds) +
           (settings.timeout_seconds == 1 ? " second" : " seconds") + " (timeout in sync.conf sets this limit)";
  if (code == CURLE_PEER_FAILED_VERIFICATION || code == CURLE_SSL_CACERT_BADFILE)
    return std::string("the server's certificate is not trusted (") +
           (error[0] ? error : curl_easy_strerror(code)) + ")";
  return error[0] ? error : curl_easy_strerror(code);
}

}  // namespace

// The parse error is tested first, since the other parts are empty after one. No name is looked up
// here.
platform::Result check_url(const std::string& url) {
  UrlParts parts = split_url(url);
  if (!parts.error.empty()) return platform::fail(parts.error);
  if (parts.userinfo)
    return platform::fail("the URL holds a user name or password: give them in user and password_command");
  if (parts.scheme != "https" && parts.scheme != "http") return platform::fail("the URL is neither https nor http");
  if (parts.host.empty()) return platform::fail("the URL names no server");
  if (parts.scheme == "http" && !loopback_host(parts.host))
    return platform::fail("plain http is only for this machine (127.0.0.1, ::1, localhost): use https");
  return {};
}

std::string url_origin(const std::string& url) {
  UrlParts parts = split_url(url);
  std::string out = parts.scheme + "://" + parts.host;
  if (!parts.port.empty()) out += ":" + parts.port;
  return out;
}

std::string url_path(const std::string& url) {
  UrlParts parts = split_url(url);
  return parts.path.empty() ? "/" : parts.path;
}

// curl_easy_init may give null; the constructor does not report it, request does.
HttpClient::HttpClient(HttpSettings settings) : settings_(std::move(settings)) {
  global_init();
  handle_ = curl_easy_init();
}

HttpClient::~HttpClient() {
  if (handle_) curl_easy_cleanup(static_cast<CURL*>(handle_));
}

HttpResponse HttpClient::request(const std::string& method, const std::string& url,
                                 const std::vector<std::string>& headers, const std::string& body) {
  HttpResponse response;
  CURL* curl = static_cast<CURL*>(handle_);
  if (!curl) {
    response.error = "no memory for a connection";
    return response;
  }
  if (platform::Result why = check_url(url); !why) {
    response.error = why.reason();
    return response;
  }
  Transfer transfer{&response, settings_.max_answer_bytes};
  transfer.plain = url.compare(0, 5, "http:") == 0;
  curl_slist* list = nullptr;
  for (const std::string& h : headers) list = curl_slist_append(list, h.c_str());
  // Without it curl waits a second for a "100 Continue" before a large body.
  list = curl_slist_append(list, "Expect:");

  // Drops the options of the last request, such as its body or NOBODY, but keeps open connections
  // for reuse.
  curl_easy_reset(curl);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect comes back as an ordinary answer with its location, so the caller decides, and a
  // new request puts the next URL through check_url.
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_IGNORED));
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!settings_.ca_file.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, settings_.ca_file.c_str());
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, settings_.timeout_seconds);
  // A large calendar's answer may take minutes in all: what ends a request
  // is a server that goes silent, not one that is slow but sending.
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  // With a timeout of 30, a transfer that stays below 1 byte a second for 30 seconds is ended.
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, settings_.timeout_seconds);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, check_peer);
  curl_easy_setopt(curl, CURLOPT_PREREQDATA, &transfer);
  if (!settings_.user.empty()) {
    // Basic only, sent with the first request: negotiating would double
    // every request. Over plain http it never leaves this machine.
    curl_easy_setopt(curl, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
    curl_easy_setopt(curl, CURLOPT_USERNAME, settings_.user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, settings_.password.c_str());
  }
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
  if (method == "GET") {
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  } else if (!body.empty() || method == "PUT" || method == "PROPFIND" || method == "REPORT") {
    // curl keeps this pointer without copying, so body has to last until the transfer is over. The
    // explicit size lets the body hold zero bytes and an empty PUT announce length 0.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  } else {
    curl_easy_setopt(curl, CURLOPT_NOBODY, method == "HEAD" ? 1L : 0L);
  }
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
  // Refused at once when the announced length is past the bound; a body
  // without one is cut off where it passes it.
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(settings_.max_answer_bytes));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, take_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, take_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
  char error[CURL_ERROR_SIZE] = "";
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);

  ++requests_;
  CURLcode code = curl_easy_perform(curl);
  // The buffer is on this stack frame while the handle lives on, so curl must let go of it before
  // the return.
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
  curl_slist_free_all(list);
  // A 404 or 500 lands here too, so the caller has to look at status as well as error.
  if (code == CURLE_OK) {
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    return response;
  }
  response.status = 0;
  response.error = failure_text(code, transfer, error, settings_);
  return response;
}

}  // namespace caldav
