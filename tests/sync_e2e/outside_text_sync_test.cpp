// What a CalDAV server says (its items' titles, its calendars' names, its
// error answers) reaches velmor-cal sync's output as text: no byte a
// terminal would take as a command, and no line the sync did not write.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "tests/support/terminal_controls.h"
#include "tests/sync_e2e/dav_fixture.h"

namespace dav_e2e {
namespace {

using test_support::control_in;

namespace fs = std::filesystem;

// What XML can carry of the controls: C1 (a CSI, an OSC up to its ST), DEL,
// and a line break that would start a line of its own.
const std::string kC1Controls = "\xC2\x9B" "2J\xC2\x9D" "0;owned\xC2\x9C\x7F";
const std::string kForged = "in: added 2030-01-01 forged";

bool starts_a_line(const std::string& text, const std::string& line) {
  return text.starts_with(line) || text.find("\n" + line) != std::string::npos;
}

std::string http_answer(const std::string& status_line, const std::string& headers, const std::string& body) {
  return status_line + "\r\n" + headers + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

class OutsideTextSync : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = std::make_unique<DavTestServer>(ServerKind::kRadicale, dir_.path() + "/server");
    ASSERT_TRUE(server_->start()) << "the server did not start";
    phone_ = std::make_unique<Phone>(*server_);
    phone_->make_calendar();
    proxy_ = std::make_unique<Proxy>(server_->port());
    home_ = dir_.path() + "/home";
    fs::create_directories(home_ + "/.config/velmor");
    std::ofstream(dir_.path() + "/password") << server_->password() << "\n";
    std::ofstream(home_ + "/.config/velmor/sync.conf")
        << "url = http://127.0.0.1:" << proxy_->port() << "/\nuser = " << server_->user()
        << "\npassword_command = /bin/cat " << dir_.path() << "/password\n";
  }

  RunResult sync() {
    return run({velmor_cal(), "sync", "-v"}, {{"HOME", home_},
                                            {"XDG_CONFIG_HOME", home_ + "/.config"},
                                            {"XDG_DATA_HOME", home_ + "/.local/share"},
                                            {"XDG_STATE_HOME", home_ + "/.local/state"}});
  }

  TempDir dir_;
  std::unique_ptr<DavTestServer> server_;
  std::unique_ptr<Phone> phone_;
  std::unique_ptr<Proxy> proxy_;
  std::string home_;
};

TEST_F(OutsideTextSync, AServerItemsTitleInTheVerboseLines) {
  // A weekly event the list cannot hold: left alone, its title in -v.
  phone_->add_raw("gym", "DTSTART;VALUE=DATE:20300110\r\nRRULE:FREQ=WEEKLY\r\nSUMMARY:Gym" + kC1Controls +
                             "\\n" + kForged + "\r\n");
  const RunResult r = sync();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(control_in(r.out), "") << r.out;
  EXPECT_EQ(control_in(r.err), "") << r.err;
  EXPECT_TRUE(starts_a_line(r.out, "left alone: Gym\xEF\xBF\xBD")) << r.out;
  EXPECT_FALSE(starts_a_line(r.out, kForged)) << r.out;
}

TEST_F(OutsideTextSync, TheNamesOfTheServersCalendarsInAnError) {
  proxy_->rewrite_answer([](const std::string& request, std::string& answer) {
    // The request for the calendars of a home: two, named by the server.
    if (request.find("<d:propfind") == std::string::npos || request.find("current-user-principal") != std::string::npos)
      return;
    std::string body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                       "<d:multistatus xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\">";
    for (const char* id : {"one", "two"})
      body += std::string("<d:response><d:href>/ann/") + id + "/</d:href><d:propstat><d:prop>"
              "<d:resourcetype><d:collection/><c:calendar/></d:resourcetype>"
              "<c:supported-calendar-component-set><c:comp name=\"VEVENT\"/></c:supported-calendar-component-set>"
              "<d:displayname>" + id + kC1Controls + "&#10;" + kForged + "</d:displayname>"
              "</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>";
    body += "</d:multistatus>";
    answer = http_answer("HTTP/1.1 207 Multi-Status", "Content-Type: application/xml; charset=utf-8\r\n", body);
  });
  const RunResult r = sync();
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(control_in(r.err), "") << r.err;
  EXPECT_NE(r.err.find("several calendars"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("/ann/two/  (two\xEF\xBF\xBD"), std::string::npos) << r.err;
  EXPECT_FALSE(starts_a_line(r.err, kForged)) << r.err;
}

TEST_F(OutsideTextSync, AnErrorAnswersStatusHeadersAndBody) {
  const std::string raw = "\x1B]0;owned\a\x1B[2J\x1B[6n" + kC1Controls;
  for (const char* status : {"500", "302"}) {
    SCOPED_TRACE(status);
    proxy_->rewrite_answer([&](const std::string&, std::string& answer) {
      answer = http_answer(std::string("HTTP/1.1 ") + status + " Failed " + raw,
                           "Content-Type: text/plain\r\nLocation: /" + raw + "/\r\nX-Note: " + raw + "\r\n",
                           "it went wrong: " + raw + "\n");
    });
    const RunResult r = sync();
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err, "");
    EXPECT_EQ(control_in(r.out + r.err), "") << r.out << r.err;
  }
}

}  // namespace
}  // namespace dav_e2e
