// The HTTP client against a server on 127.0.0.1 that sends more than the
// bound on an answer, with its length announced or without one.
#include "sync/http_client.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

// Answers one request with head, then sends body_bytes of body (chunked
// when the head says so) or until the client goes away.
class OneAnswerServer {
 public:
  OneAnswerServer(std::string head, std::size_t body_bytes, bool chunked) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    listen(listener_, 1);
    thread_ = std::thread([this, head = std::move(head), body_bytes, chunked] {
      int c = accept(listener_, nullptr, nullptr);
      if (c < 0) return;
      std::string request;
      char buffer[4096];
      while (request.find("\r\n\r\n") == std::string::npos) {
        ssize_t n = recv(c, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        request.append(buffer, static_cast<std::size_t>(n));
      }
      bool open = send_all(c, head);
      const std::string piece(64 * 1024, 'x');
      char size_line[32];
      std::snprintf(size_line, sizeof size_line, "%zx\r\n", piece.size());
      while (open && sent_ < body_bytes) {
        open = (!chunked || send_all(c, size_line)) && send_all(c, piece) && (!chunked || send_all(c, "\r\n"));
        if (open) sent_ += piece.size();
      }
      if (open && chunked) send_all(c, "0\r\n\r\n");
      close(c);
    });
  }
  ~OneAnswerServer() {
    shutdown(listener_, SHUT_RDWR);
    thread_.join();
    close(listener_);
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/cal/"; }
  std::size_t sent() const { return sent_; }

 private:
  static bool send_all(int fd, const std::string& s) {
    for (std::size_t done = 0; done < s.size();) {
      ssize_t n = send(fd, s.data() + done, s.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }
  int listener_ = -1;
  int port_ = 0;
  std::atomic<std::size_t> sent_{0};
  std::thread thread_;
};

caldav::HttpResponse propfind(const std::string& url, std::size_t bound) {
  caldav::HttpSettings settings;
  settings.timeout_seconds = 60;
  settings.max_answer_bytes = bound;
  caldav::HttpClient client(settings);
  return client.request("PROPFIND", url, {"Depth: 1"}, "<propfind/>");
}

TEST(AnswerBound, AnAnswerPastTheBoundIsCutOffWithAClearError) {
  const std::size_t huge = 200 * kMiB;
  struct Row {
    const char* name;
    std::string head;
    bool chunked;
  } rows[] = {
      {"its length announced", "HTTP/1.1 207 Multi-Status\r\nContent-Length: " + std::to_string(huge) + "\r\n\r\n", false},
      {"chunked, without a length", "HTTP/1.1 207 Multi-Status\r\nTransfer-Encoding: chunked\r\n\r\n", true},
      {"until the connection closes", "HTTP/1.1 207 Multi-Status\r\nConnection: close\r\n\r\n", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OneAnswerServer server(row.head, huge, row.chunked);
    caldav::HttpResponse r = propfind(server.url(), kMiB);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.error, "the server's answer is larger than 1 MiB: stopped reading it (max_answer in sync.conf)");
    EXPECT_LE(r.body.size(), kMiB);
    // Far from the whole answer: the client went away.
    EXPECT_LT(server.sent(), 64 * kMiB);
  }
}

TEST(AnswerBound, AnAnswerWithinTheBoundIsReadWholeAndItsWeakETagKeptAsItCame) {
  OneAnswerServer server("HTTP/1.1 207 Multi-Status\r\nETag:  W/\"e 1\" \r\nContent-Length: " +
                             std::to_string(kMiB) + "\r\n\r\n",
                         kMiB, false);
  caldav::HttpResponse r = propfind(server.url(), kMiB);
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.status, 207);
  EXPECT_EQ(r.body.size(), kMiB);
  EXPECT_EQ(r.etag, "W/\"e 1\"");
}

}  // namespace
