#include "sync/dav_xml.h"

#include <gtest/gtest.h>

#include "sync/dav_href.h"
#include "sync/http_client.h"

namespace {

TEST(Multistatus, ChangesWithDataDeletionsAndTheToken) {
  const char* answer = R"(<?xml version="1.0"?>
<multistatus xmlns="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav">
 <response><href>/ann/cal/a%20b.ics</href>
  <propstat><prop><getetag>"e1"</getetag><C:calendar-data>BEGIN:VCALENDAR&#13;
END:VCALENDAR</C:calendar-data></prop><status>HTTP/1.1 200 OK</status></propstat>
  <propstat><prop><displayname/></prop><status>HTTP/1.1 404 Not Found</status></propstat>
 </response>
 <response><href>/ann/cal/weak.ics</href>
  <propstat><prop><getetag> W/"e2" </getetag></prop><status>HTTP/1.1 200 OK</status></propstat></response>
 <response><href>http://127.0.0.1:5232/ann/cal/gone.ics</href><status>HTTP/1.1 404 Not Found</status></response>
 <sync-token>http://radicale.org/ns/sync/42</sync-token>
</multistatus>)";
  caldav::Multistatus ms = caldav::read_multistatus(answer);
  ASSERT_TRUE(ms.status) << ms.status.reason();
  ASSERT_EQ(ms.responses.size(), 3u);
  EXPECT_EQ(ms.responses[0].href, "/ann/cal/a%20b.ics");  // as written: the server's client reads it
  EXPECT_EQ(ms.responses[0].etag, "\"e1\"");
  EXPECT_TRUE(ms.responses[0].has_calendar_data);
  EXPECT_EQ(ms.responses[0].calendar_data, "BEGIN:VCALENDAR\r\nEND:VCALENDAR");
  EXPECT_EQ(ms.responses[1].etag, "W/\"e2\"");  // weak, kept as it came
  EXPECT_EQ(ms.responses[2].href, "http://127.0.0.1:5232/ann/cal/gone.ics");
  EXPECT_EQ(ms.responses[2].status, 404);
  EXPECT_EQ(ms.sync_token, "http://radicale.org/ns/sync/42");
}

TEST(Multistatus, DiscoveryProperties) {
  const char* answer = R"(<d:multistatus xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:caldav"><d:response>
<d:href>/dav/</d:href><d:propstat><d:prop>
<d:resourcetype><d:collection/><c:calendar/></d:resourcetype>
<d:current-user-principal><d:href>/dav/principals/ann/</d:href></d:current-user-principal>
<c:calendar-home-set><d:href>/dav/calendars/ann/</d:href></c:calendar-home-set>
<c:supported-calendar-component-set><c:comp name="VTODO"/></c:supported-calendar-component-set>
<d:supported-report-set><d:supported-report><d:report><d:sync-collection/></d:report></d:supported-report></d:supported-report-set>
</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response></d:multistatus>)";
  caldav::Multistatus ms = caldav::read_multistatus(answer);
  ASSERT_EQ(ms.responses.size(), 1u);
  const caldav::DavResponse& r = ms.responses[0];
  EXPECT_TRUE(r.is_calendar);
  EXPECT_FALSE(r.offers_vevent);
  EXPECT_TRUE(r.offers_sync_collection);
  EXPECT_EQ(r.principal, "/dav/principals/ann/");
  EXPECT_EQ(r.calendar_home, "/dav/calendars/ann/");

  // The report named without its <report> wrapper, as some servers send it.
  caldav::Multistatus bare = caldav::read_multistatus(
      R"(<ns0:multistatus xmlns:ns0="DAV:"><ns0:response><ns0:href>/c/</ns0:href><ns0:propstat>)"
      R"(<ns0:status>HTTP/1.1 200 OK</ns0:status><ns0:prop><ns0:supported-report-set><ns0:supported-report>)"
      R"(<ns0:sync-collection/></ns0:supported-report></ns0:supported-report-set></ns0:prop></ns0:propstat>)"
      R"(</ns0:response></ns0:multistatus>)");
  ASSERT_EQ(bare.responses.size(), 1u);
  EXPECT_TRUE(bare.responses[0].offers_sync_collection);
}

TEST(Multistatus, HostileOrForeignAnswersAreRefusedOrInert) {
  EXPECT_FALSE(caldav::read_multistatus("<html>oops</html>").status);
  EXPECT_FALSE(caldav::read_multistatus("not xml at all").status);
  EXPECT_FALSE(caldav::read_multistatus("").status);
  // An entity is never expanded from a file.
  caldav::Multistatus ms = caldav::read_multistatus(R"(<?xml version="1.0"?>
<!DOCTYPE m [<!ENTITY x SYSTEM "file:///etc/passwd">]>
<multistatus xmlns="DAV:"><response><href>/a.ics</href><propstat><prop><getetag>&x;</getetag></prop>
<status>HTTP/1.1 200 OK</status></propstat></response></multistatus>)");
  for (const caldav::DavResponse& r : ms.responses) EXPECT_EQ(r.etag.find("root"), std::string::npos);
}

TEST(Multistatus, AResponseThatIsNotTextIsMarkedAndTheRestRead) {
  struct Row {
    const char* name;
    std::string bytes;
  } rows[] = {
      {"no UTF-8 byte", "\xff"},
      {"an overlong form", "\xc0\xaf"},
      {"a surrogate", "\xed\xa0\x80"},
      {"past U+10FFFF", "\xf4\x90\x80\x80"},
      {"cut short", "\xe2\x82"},
      {"a control byte", "\x07"},
      {"an escape sequence", "\x1b]0;owned\x07"},
      {"a reference to a control", "&#27;"},
      {"a hex reference to one", "&#x1;"},
      {"a reference to U+FFFE", "&#xFFFE;"},
      {"a long reference to a control", "&#00000000000000000001;"},
      {"a reference past U+10FFFF", "&#x7FFFFFFFFFFF;"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string answer =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><d:multistatus xmlns:d=\"DAV:\" "
        "xmlns:c=\"urn:ietf:params:xml:ns:caldav\">"
        "<d:response><d:href>/cal/a.ics</d:href><d:propstat><d:prop><d:getetag>\"1\"</d:getetag>"
        "<c:calendar-data>SUMMARY:caf\xc3\xa9 \xe2\x82\xac &#233;&#9;</c:calendar-data></d:prop>"
        "<d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>"
        "<d:response><d:href>/cal/b" + row.bytes + ".ics</d:href><d:propstat><d:prop><d:getetag>\"2\"</d:getetag>"
        "<c:calendar-data>SUMMARY:x" + row.bytes + "</c:calendar-data></d:prop>"
        "<d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response></d:multistatus>";
    caldav::Multistatus ms = caldav::read_multistatus(answer);
    ASSERT_TRUE(ms.status) << ms.status.reason();
    ASSERT_EQ(ms.responses.size(), 2u);
    EXPECT_FALSE(ms.responses[0].damaged);
    EXPECT_EQ(ms.responses[0].calendar_data, "SUMMARY:caf\xc3\xa9 \xe2\x82\xac \xc3\xa9\t");
    EXPECT_TRUE(ms.responses[1].damaged);
    EXPECT_EQ(ms.responses[1].href.rfind("/cal/b\xef\xbf\xbd", 0), 0u);  // U+FFFD for what was there
    EXPECT_EQ(ms.responses[1].href.find(row.bytes), std::string::npos);
  }
  // Damage in the answer's structure still fails it whole.
  EXPECT_FALSE(caldav::read_multistatus("<d:multistatus xmlns:d=\"DAV:\"><d:resp\xffonse/></d:multistatus>").status);
  // An answer in another encoding it names is read in that one.
  caldav::Multistatus latin = caldav::read_multistatus(
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><multistatus xmlns=\"DAV:\"><response>"
      "<href>/cal/caf\xe9.ics</href></response></multistatus>");
  ASSERT_EQ(latin.responses.size(), 1u);
  EXPECT_FALSE(latin.responses[0].damaged);
  EXPECT_EQ(latin.responses[0].href, "/cal/caf\xc3\xa9.ics");
}

TEST(Hrefs, ResolvedAgainstTheCalendarsUrlOrRefused) {
  const char* base = "https://Dav.Example.com/ann/cal/";
  struct Row {
    const char* href;
    const char* path;  // nullptr: not on the calendar's server
  } rows[] = {
      {"/ann/cal/a.ics", "/ann/cal/a.ics"},
      {"a%20b.ics", "/ann/cal/a b.ics"},
      {"../other/", "/ann/other/"},
      {"https://dav.example.com:443/ann/cal/./a.ics", "/ann/cal/a.ics"},
      {"HTTPS://DAV.EXAMPLE.COM/ann/cal/a.ics", "/ann/cal/a.ics"},
      {"/ann/cal/%2e%2e/%2E%2E/x", "/x"},
      {"/ann/cal/..%2F..%2Fx", "/x"},
      {"/a/b/../../../../x", "/x"},
      {"/ann/cal/a.ics/.", "/ann/cal/a.ics/"},
      {"https://dav.example.com", "/"},
      {"http://dav.example.com/ann/cal/a.ics", nullptr},
      {"https://dav.example.com:8443/ann/cal/a.ics", nullptr},
      {"https://dav.example.com.evil/ann/cal/a.ics", nullptr},
      {"https://ann@dav.example.com/ann/cal/a.ics", nullptr},
      {"//evil/ann/cal/a.ics", nullptr},
      {"/ann/cal/a.ics?x=1", nullptr},
      {"/ann/cal/a.ics#x", nullptr},
      {"/ann/cal/a%00.ics", nullptr},
      {"/ann/cal/..%5c..%5cx", nullptr},
      {"/.//evil.example/x", nullptr},
      {"/%2F/evil.example/x", nullptr},
      {"https:/ann/cal/a.ics", nullptr},
      {"https://[::1/ann/cal/a.ics", nullptr},
      {"mailto:ann@dav.example.com", nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.href);
    std::string path;
    bool on = caldav::href_on_server(row.href, base, path);
    EXPECT_EQ(on, row.path != nullptr);
    if (row.path) {
      EXPECT_EQ(path, row.path);
    }
  }
  std::string path;
  EXPECT_TRUE(caldav::href_on_server("http://[::1]:5232/cal/x.ics", "http://[::1]:5232/cal/", path));
  EXPECT_FALSE(caldav::href_on_server("http://[::1]:5233/cal/x.ics", "http://[::1]:5232/cal/", path));
  EXPECT_TRUE(caldav::inside_collection("/ann/cal/a.ics", "/ann/cal/"));
  EXPECT_FALSE(caldav::inside_collection("/ann/cal/", "/ann/cal/"));
  EXPECT_FALSE(caldav::inside_collection("/ann/calendar/a.ics", "/ann/cal/"));
  EXPECT_EQ(caldav::remove_dot_segments("/a/b/c/./../../g"), "/a/g");  // RFC 3986's own examples
  EXPECT_EQ(caldav::remove_dot_segments("mid/content=5/../6"), "mid/6");
}

TEST(Paths, EscapedForRequestsAndReadBack) {
  EXPECT_EQ(caldav::escape_path("/cal/a b%.ics"), "/cal/a%20b%25.ics");
  EXPECT_EQ(caldav::unescape(caldav::escape_path("/cal/ä x.ics")), "/cal/ä x.ics");
  // A phone's file name with delimiters: a server cuts a path at a raw ';'.
  EXPECT_EQ(caldav::escape_path("/cal/a;b,c+d=e@f.ics"), "/cal/a%3Bb%2Cc%2Bd%3De%40f.ics");
  EXPECT_EQ(caldav::unescape("/x/y%2"), "/x/y%2");
  EXPECT_NE(caldav::multiget_body({"/a&b.ics"}).find("<d:href>/a%26b.ics</d:href>"), std::string::npos);
  EXPECT_NE(caldav::sync_collection_body("t<1>").find("t&lt;1&gt;"), std::string::npos);
}

TEST(Urls, PlainHttpOnlyToThisMachineAndNoCredentialsInTheUrl) {
  struct Row {
    const char* url;
    bool ok;
  } rows[] = {
      {"https://dav.example.com/cal/", true},
      {"http://127.0.0.1:5232/ann/", true},
      {"http://127.8.9.1/x/", true},
      {"http://localhost:8080/", true},
      {"http://[::1]:8080/", true},
      {"http://dav.example.com/cal/", false},
      {"http://10.0.0.1/cal/", false},
      {"https://ann:secret@dav.example.com/", false},
      {"ftp://dav.example.com/", false},
      {"dav.example.com", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.url);
    std::string why = caldav::check_url(row.url).reason();
    EXPECT_EQ(why.empty(), row.ok) << why;
    EXPECT_EQ(why.find("secret"), std::string::npos);
  }
}

}  // namespace
