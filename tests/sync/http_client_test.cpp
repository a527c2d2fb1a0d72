// The HTTP client against a server on 127.0.0.1 that sends more than the
// bound on an answer, with its length announced or without one, and one
// that sends slowly or stops sending.
#include "sync/http_client.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

// How the server sends a body: all at once, a piece every gap, or the
// first piece and then nothing until the client goes away.
struct Pace {
  std::size_t piece = 64 * 1024;
  std::chrono::milliseconds gap{0};
  bool stall_after_first = false;
};

// Answers one request with head, then sends body_bytes of body (chunked
// when the head says so) or until the client goes away.
class OneAnswerServer {
 public:
  OneAnswerServer(std::string head, std::size_t body_bytes, bool chunked, Pace pace = {}) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    listen(listener_, 1);
    thread_ = std::thread([this, head = std::move(head), body_bytes, chunked, pace] {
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
      const std::string piece(pace.piece, 'x');
      char size_line[32];
      std::snprintf(size_line, sizeof size_line, "%zx\r\n", piece.size());
      while (open && sent_ < body_bytes) {
        if (sent_ > 0) std::this_thread::sleep_for(pace.gap);
        open = (!chunked || send_all(c, size_line)) && send_all(c, piece) && (!chunked || send_all(c, "\r\n"));
        if (open) sent_ += piece.size();
        // Silent until the client hangs up.
        while (open && pace.stall_after_first && recv(c, buffer, sizeof buffer, 0) > 0) {
        }
        if (pace.stall_after_first) open = false;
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

caldav::HttpResponse propfind(const std::string& url, std::size_t bound, long timeout_seconds = 60) {
  caldav::HttpSettings settings;
  settings.timeout_seconds = timeout_seconds;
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

// The time limit is on silence, not on the whole answer: a large
// calendar's listing may come slowly for longer than the limit.
TEST(AnswerTime, AnAnswerThatComesSlowlyButSteadilyForLongerThanTheLimitIsReadWhole) {
  const std::size_t bytes = 40;  // a byte every 100 ms: 4 s against a limit of 2 s
  OneAnswerServer server("HTTP/1.1 207 Multi-Status\r\nContent-Length: " + std::to_string(bytes) + "\r\n\r\n",
                         bytes, false, {1, std::chrono::milliseconds(100), false});
  caldav::HttpResponse r = propfind(server.url(), kMiB, 2);
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.status, 207);
  EXPECT_EQ(r.body, std::string(bytes, 'x'));
}

TEST(AnswerTime, AServerThatStopsInTheMiddleOfAnAnswerIsAClearError) {
  struct Row {
    long timeout;
    const char* error;
  } rows[] = {{1, "no answer for 1 second (timeout in sync.conf sets this limit)"},
                {2, "no answer for 2 seconds (timeout in sync.conf sets this limit)"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.timeout);
    OneAnswerServer server("HTTP/1.1 207 Multi-Status\r\nContent-Length: 1000\r\n\r\n", 1000, false,
                           {10, std::chrono::milliseconds(0), true});
    caldav::HttpResponse r = propfind(server.url(), kMiB, row.timeout);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.error, row.error);
    EXPECT_EQ(server.sent(), 10u);
  }
}

}  // namespace
