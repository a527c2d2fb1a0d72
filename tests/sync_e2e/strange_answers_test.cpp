// velmor-cal sync against Radicale behind a proxy that makes its answers
// strange: hrefs that lead out of the calendar, an item whose bytes are no
// text, an answer larger than the bound.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "tests/support/event_builder.h"
#include "tests/sync_e2e/dav_fixture.h"

namespace dav_e2e {
namespace {

namespace fs = std::filesystem;

// The answer's body changed by edit; its length then is where the
// connection ends.
void edit_body(std::string& answer, const std::function<void(std::string&)>& edit) {
  // Splits the answer at its first blank line, so edit sees the body alone. An answer without a
  // blank line is left as it came.
  std::size_t end = answer.find("\r\n\r\n");
  if (end == std::string::npos) return;
  std::string head = answer.substr(0, end), body = answer.substr(end + 4);
  // A length header would no longer fit the edited body. The inner find starts at + 2, past the
  // line break that at points to, and so stops at this header's own end. For the last header it
  // gives npos, and erase then takes the rest of the head.
  for (std::size_t at; (at = head.find("\r\nContent-Length:")) != std::string::npos;)
    head.erase(at, head.find("\r\n", at + 2) - at);
  edit(body);
  answer = head + "\r\n\r\n" + body;
}

// True for a PROPFIND of whatever depth and for a sync-collection report, so discovery's requests
// count as listings too.
bool is_listing(const std::string& request) {
  return request.compare(0, 8, "PROPFIND") == 0 || request.find("sync-collection") != std::string::npos;
}

// The members' order matters: server_ and home_ take their paths from dir_, and phone_ refers to
// server_. Destruction runs backwards, so the proxy goes before the server it forwards to, and the
// folder goes last.
class StrangeAnswers : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.start()) << "the server did not start";
    // The port is known only once the server has started, so the proxy cannot be built with the
    // other members.
    proxy_ = std::make_unique<Proxy>(server_.port());
    phone_.make_calendar();
    fs::create_directories(home_ + "/.config/velmor");
    std::ofstream(dir_.path() + "/password") << server_.password() << "\n";
  }

  void configure(const std::string& extra = "") {
    std::ofstream(home_ + "/.config/velmor/sync.conf")
        << "url = http://127.0.0.1:" << proxy_->port() << "/\nuser = " << server_.user()
        << "\npassword_command = /bin/cat " << dir_.path() << "/password\n"
        << extra;
  }

  RunResult sync() {
    return run({velmor_cal(), "sync", "-v"}, {{"HOME", home_},
                                            {"XDG_CONFIG_HOME", home_ + "/.config"},
                                            {"XDG_DATA_HOME", home_ + "/.local/share"},
                                            {"XDG_STATE_HOME", home_ + "/.local/state"}});
  }

  TempDir dir_;
  DavTestServer server_{ServerKind::kRadicale, dir_.path() + "/server"};
  Phone phone_{server_};
  std::unique_ptr<Proxy> proxy_;
  std::string home_ = dir_.path() + "/home";
};

TEST_F(StrangeAnswers, ItemsTheSyncMayNotReadAreLeftAloneNamedAndCountedAndTheRestSyncs) {
  const std::string cal = server_.calendar_path();
  // Three ways out of the calendar: plain dot segments, the same dots percent-encoded, and the
  // calendar's own path on another host. A check of the path alone would let the third through.
  const std::string outside[] = {cal + "../other/x.ics", cal + "%2e%2e/%2e%2e/etc/y.ics",
                                 "http://evil.example" + cal + "z.ics"};
  std::atomic<bool> damage{true};
  std::mutex mutex;
  std::vector<std::string> requests;
  // The hook runs while the test waits inside sync(), on the proxy's side, hence the mutex around
  // the list.
  proxy_->before_request([&](const std::string& method, const std::string& path, int) {
    std::lock_guard<std::mutex> hold(mutex);
    requests.push_back(method + " " + path);
    return true;
  });
  proxy_->rewrite_answer([&](const std::string& request, std::string& answer) {
    // Only the listing of the collection's items is changed; a PROPFIND without Depth: 1, as
    // discovery may send, passes untouched.
    if (request.find("sync-collection") != std::string::npos ||
        (request.compare(0, 8, "PROPFIND") == 0 && request.find("Depth: 1") != std::string::npos)) {
      edit_body(answer, [&](std::string& body) {
        std::string extra;
        for (const std::string& href : outside)
          extra += "<response xmlns=\"DAV:\"><href>" + href + "</href><propstat><prop><getetag>\"x\"</getetag>"
                   "</prop><status>HTTP/1.1 200 OK</status></propstat></response>";
        // The last closing tag is the root element's, so the added responses become its last
        // children. They carry their own default namespace and need no prefix from the server's
        // XML.
        std::size_t close = body.rfind("</");
        body.insert(close, extra);
      });
    }
    if (damage && request.find("calendar-multiget") != std::string::npos)
      edit_body(answer, [](std::string& body) {
        // The control byte takes the place of the space, eight bytes for eight. XML 1.0 does not
        // allow it, and each replacement removes a match, so the loop ends.
        for (std::size_t at; (at = body.find("Bad news")) != std::string::npos;) body.replace(at, 8, "Bad\x01news");
      });
  });
  configure();
  ListFile(home_).write({make_event("Alpha", day_of("20300110"), 3)});
  phone_.add("Zulu", "20300601");
  phone_.add("Bad news", "20300701");

  RunResult r = sync();
  ASSERT_EQ(r.exit_code, 0) << r.err;
  for (const std::string& href : outside)
    EXPECT_NE(r.out.find("left alone: " + href + " (its href leads outside the calendar)"), std::string::npos)
        << r.out;
  EXPECT_NE(r.out.find("left alone: " + cal), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("(the server's data for it is not text"), std::string::npos) << r.out;
  // Four are left alone: the three foreign hrefs and "Bad news". Zulu comes in and Alpha goes out,
  // so one bad item does not hold up the others.
  EXPECT_NE(r.out.find("1 in, 1 out, 0 conflicts kept, 4 server events left as they are"), std::string::npos)
      << r.out;
  EXPECT_EQ(ListFile(home_).texts(), (std::vector<std::string>{"20300110 Alpha", "20300601 Zulu"}));
  {
    std::lock_guard<std::mutex> hold(mutex);
    for (const std::string& line : requests) {
      EXPECT_EQ(line.find("other"), std::string::npos) << line;
      EXPECT_EQ(line.find("etc"), std::string::npos) << line;
      if (line.rfind("GET ", 0) == 0 || line.rfind("PUT ", 0) == 0 || line.rfind("DELETE ", 0) == 0) {
        // The first space ends the method, so equal positions mean that the path begins with the
        // calendar's own path.
        EXPECT_EQ(line.find(' ' + cal), line.find(' ')) << line;
      }
    }
  }

  // Readable again: it comes in like any new item.
  damage = false;
  // The item has not changed on the server, only its answer has. It comes in only if the first
  // sync did not record it as dealt with.
  r = sync();
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("1 in, 0 out, 0 conflicts kept, 3 server events left as they are"), std::string::npos)
      << r.out;
  EXPECT_EQ(ListFile(home_).texts(),
            (std::vector<std::string>{"20300110 Alpha", "20300601 Zulu", "20300701 Bad news"}));
}

TEST_F(StrangeAnswers, AnAnswerPastMaxAnswerStopsTheSyncWithAClearError) {
  std::atomic<bool> pad{true};
  proxy_->rewrite_answer([&](const std::string& request, std::string& answer) {
    // Two MiB of spaces against a bound of one. Blanks after the root element keep the XML
    // well-formed, so size is the only thing wrong.
    if (pad && is_listing(request))
      edit_body(answer, [](std::string& body) { body.append(std::size_t{2} << 20, ' '); });
  });
  configure("max_answer = 1\n");
  ListFile(home_).write({make_event("Alpha", day_of("20300110"), 3)});
  phone_.add("Zulu", "20300601");
  const std::string before = ListFile(home_).bytes();

  RunResult r = sync();
  EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
  EXPECT_NE(r.err.find("the server's answer is larger than 1 MiB: stopped reading it (max_answer in sync.conf)"),
            std::string::npos)
      << r.err;
  // The stop must come before either side is touched: Zulu is not in the list, Alpha is not on the
  // server.
  EXPECT_EQ(ListFile(home_).bytes(), before);
  EXPECT_EQ(phone_.events(), std::vector<std::string>{"20300601 Zulu"});

  pad = false;
  // With normal answers the same home syncs fully, so the stopped run left nothing behind that
  // blocks the next.
  r = sync();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(ListFile(home_).texts(), (std::vector<std::string>{"20300110 Alpha", "20300601 Zulu"}));
}

}  // namespace
}  // namespace dav_e2e
