// The CalDAV client against a server that answers strangely: hrefs that
// lead out of the calendar, items whose bytes are no text. The whole sync
// runs, through the in-memory server of fake_calendar.h.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "fake_calendar.h"
#include "sync/sync_run.h"
#include "tests/support/event_builder.h"

using namespace calendar;
using namespace store;

namespace {

using caldav::SyncOutcome;

struct Device {
  std::vector<EventRecord> list;
  caldav::SyncState state;

  SyncOutcome sync(FakeCalendar& server) {
    TextCodec codec;
    std::vector<EventRecord> next = list;
    caldav::SyncState next_state = state;
    SyncOutcome o = caldav::run_sync(server, codec, next, next_state, {});
    if (o.status.ok()) {
      list = next;
      state = next_state;
    }
    return o;
  }
  bool holds(const char* text) const {
    return std::any_of(list.begin(), list.end(),
                       [&](const EventRecord& r) { return std::strcmp(r.description, text) == 0; });
  }
};

std::string phone_item(const char* text, DayNumber day) {
  return TextCodec().encode(make_event(text, day, 1), "phone", false);
}

bool says(const SyncOutcome& o, const std::string& start) {
  return std::any_of(o.lines.begin(), o.lines.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; });
}

class DavClient : public ::testing::TestWithParam<bool> {};

TEST_P(DavClient, AnHrefIsUsedOnlyWhenItLeadsIntoTheCalendar) {
  struct Row {
    const char* href;    // as the server lists it
    const char* target;  // the item it names on this server, as a lax server reads it
    bool inside;
  } rows[] = {
      {"/cal/../other/y.ics", "/other/y.ics", false},
      {"/cal/%2e%2e/z/q.ics", "/z/q.ics", false},
      {"/cal/..%2fother/y.ics", "/other/y.ics", false},  // an escaped slash
      {"/cal/%2E%2E%2Fz/q.ics", "/z/q.ics", false},
      {"/cal2/x.ics", "/cal2/x.ics", false},             // a neighbour whose name starts the same
      {"http://other.host/cal/x.ics", "/cal/x.ics", false},
      {"//other.host/cal/x.ics", "/cal/x.ics", false},
      {"http://127.0.0.1:8080/cal/x.ics", "/cal/x.ics", false},
      {"https://127.0.0.1/cal/x.ics", "/cal/x.ics", false},
      {"http://ann@127.0.0.1/cal/x.ics", "/cal/x.ics", false},
      {"/cal/x.ics", "/cal/x.ics", true},
      {"http://127.0.0.1/cal/x.ics", "/cal/x.ics", true},
      {"HTTP://127.0.0.1:80/cal/./x.ics", "/cal/x.ics", true},
      {"//127.0.0.1/cal/x.ics", "/cal/x.ics", true},
      {"x.ics", "/cal/x.ics", true},
      {"/cal/sub/../x.ics", "/cal/x.ics", true},
      {"/cal/a%2Fb.ics", "/cal/a/b.ics", true},  // an escaped slash that stays inside
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.href);
    FakeCalendar server;
    server.tokens = GetParam();
    server.store(row.target, phone_item("Named", 300));
    server.store("/cal/n.ics", phone_item("Neighbour", 200));
    server.aliases = {{row.href, row.target}};
    const std::string etag = server.items[row.target].etag;
    Device laptop;
    laptop.list = {make_event("Mine", 100, 1)};

    SyncOutcome first = laptop.sync(server);
    ASSERT_EQ(first.status.reason(), "");
    EXPECT_EQ(laptop.holds("Named"), row.inside);
    EXPECT_TRUE(laptop.holds("Neighbour"));
    EXPECT_EQ(first.left, row.inside ? 0 : 1);
    EXPECT_EQ(says(first, "left alone: " + std::string(row.href) + " (its href leads outside the calendar)"),
              !row.inside);

    // Everything deleted in the list: deleted on the server only inside.
    laptop.list.clear();
    SyncOutcome second = laptop.sync(server);
    ASSERT_EQ(second.status.reason(), "");
    EXPECT_EQ(server.items.count(row.target), row.inside ? 0u : 1u);
    EXPECT_FALSE(server.items.count("/cal/n.ics"));
    for (const std::string& t : server.touched) {
      EXPECT_EQ(t.substr(t.find(' ') + 1).rfind("/cal/", 0), 0u) << t;  // nothing outside was asked for
      if (!row.inside) {
        EXPECT_EQ(t.find(row.target), std::string::npos) << t;
      }
    }
    if (!row.inside) {
      EXPECT_EQ(server.items[row.target].etag, etag);
    }
  }
}

TEST_P(DavClient, AnItemThatIsNotTextIsLeftAloneAndTheRestSyncs) {
  const char* const damage[] = {
      "\xff",          // no UTF-8 byte
      "\xc0\xaf",      // an overlong '/'
      "\xed\xa0\x80",  // a surrogate
      "\xe2\x82",      // cut short
      "\x01",          // a control byte XML forbids
      "\x1b[2J",
  };
  for (const char* bytes : damage) {
    SCOPED_TRACE(testing::PrintToString(std::string(bytes)));
    FakeCalendar server;
    server.tokens = GetParam();
    server.store("/cal/good.ics", phone_item("Good", 200));
    server.store("/cal/bad.ics", "Bad" + std::string(bytes) + "|1|-1|300|phone");
    server.store("/cal/trip.ics", "cannot:lasts several days");
    Device laptop;
    laptop.list = {make_event("Mine", 100, 1)};

    SyncOutcome o = laptop.sync(server);
    ASSERT_EQ(o.status.reason(), "");
    EXPECT_TRUE(laptop.holds("Good"));
    EXPECT_TRUE(laptop.holds("Mine"));
    EXPECT_EQ(laptop.list.size(), 2u);
    EXPECT_EQ(server.items.size(), 4u);
    EXPECT_EQ(o.left, 2);
    EXPECT_TRUE(says(o, "left alone: /cal/bad.ics (the server's data for it is not text")) << o.lines.size();

    // A synced event whose item turns unreadable stays in the list, and
    // its next readable change comes in; one left alone before is counted
    // once.
    server.store("/cal/good.ics", "Good" + std::string(bytes) + "|1|-1|200|phone");
    server.store("/cal/trip.ics", "cannot:lasts" + std::string(bytes) + " several days");
    o = laptop.sync(server);
    ASSERT_EQ(o.status.reason(), "");
    EXPECT_TRUE(laptop.holds("Good"));
    EXPECT_EQ(o.left, 3);
    EXPECT_TRUE(says(o, "left alone: /cal/good.ics"));
    server.store("/cal/good.ics", phone_item("Better", 200));
    o = laptop.sync(server);
    ASSERT_EQ(o.status.reason(), "");
    EXPECT_TRUE(laptop.holds("Better"));
    EXPECT_FALSE(laptop.holds("Good"));
    EXPECT_EQ(o.in, 1);
    EXPECT_EQ(o.left, 2);
  }
}

INSTANTIATE_TEST_SUITE_P(ChangeTokensOrETags, DavClient, ::testing::Bool());

// Answers each PROPFIND from a table of URLs; 404 for any other.
class ScriptedServer : public caldav::HttpTransport {
 public:
  std::map<std::string, std::string> answers;
  std::vector<std::string> asked;
  caldav::HttpResponse request(const std::string&, const std::string& url, const std::vector<std::string>&,
                               const std::string&) override {
    asked.push_back(url);
    caldav::HttpResponse r;
    auto it = answers.find(url);
    r.status = it == answers.end() ? 404 : 207;
    if (it != answers.end()) r.body = it->second;
    return r;
  }
};

std::string answer(const std::string& href, const std::string& props) {
  return "<d:multistatus xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\"><d:response><d:href>" + href +
         "</d:href><d:propstat><d:prop>" + props +
         "</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response></d:multistatus>";
}

TEST(Discovery, FollowsHrefsOnlyOnTheServerOfTheUrlGiven) {
  const std::string root = "https://dav.example.com/";
  const std::string calendar = "<d:resourcetype><d:collection/><c:calendar/></d:resourcetype>";
  for (const char* principal : {"https://evil.example/principals/ann/", "//evil.example/principals/ann/",
                                "http://dav.example.com/principals/ann/"}) {
    SCOPED_TRACE(principal);
    ScriptedServer server;
    server.answers[root] =
        answer("/", "<d:current-user-principal><d:href>" + std::string(principal) + "</d:href></d:current-user-principal>");
    caldav::Collection found;
    platform::Result result;
    EXPECT_FALSE(result = caldav::DavServer::discover(server, root, found));
    EXPECT_EQ(result.reason(), "the server sends the calendar to another server: give that URL in sync.conf");
    EXPECT_EQ(server.asked, std::vector<std::string>{root});
  }
  ScriptedServer server;
  server.answers[root] =
      answer("/", "<d:current-user-principal><d:href>principals/ann/</d:href></d:current-user-principal>");
  server.answers[root + "principals/ann/"] = answer(
      "/principals/ann/", "<c:calendar-home-set><d:href>/cal/ann/</d:href></c:calendar-home-set>");
  // Two calendars, one of them on another server: the one here is found.
  server.answers[root + "cal/ann/"] =
      "<d:multistatus xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\">"
      "<d:response><d:href>https://evil.example/cal/ann/x/</d:href><d:propstat><d:prop>" + calendar +
      "</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>"
      "<d:response><d:href>/cal/ann/my%20dates</d:href><d:propstat><d:prop>" + calendar +
      "</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response></d:multistatus>";
  caldav::Collection found;
  platform::Result result;
  ASSERT_TRUE(result = caldav::DavServer::discover(server, root, found)) << result.reason();
  EXPECT_EQ(found.url, root + "cal/ann/my%20dates/");
  for (const std::string& url : server.asked) EXPECT_EQ(url.rfind(root, 0), 0u) << url;
}

}  // namespace
