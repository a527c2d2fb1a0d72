// What --setup finds on an account and the calendar it makes there, against
// the in-memory account of fake_calendar.h.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_calendar.h"
#include "sync/dav_server.h"

namespace {

using caldav::Collection;
using caldav::DavServer;
using caldav::Discovery;

const std::string kRoot = std::string(FakeAccount::kOrigin) + "/";
const std::string kHomeUrl = std::string(FakeAccount::kOrigin) + FakeAccount::kHome;

std::vector<std::string> urls(const Discovery& d) {
  std::vector<std::string> out;
  for (const Collection& c : d.calendars) out.push_back(c.url + " " + c.name);
  return out;
}

TEST(CalendarSetup, AnEmptyAccountGetsACalendarThatTheSyncThenFinds) {
  FakeAccount account;
  account.members["/ann/contacts/"] = {"Contacts", false};  // an address book is no calendar
  Discovery found;
  platform::Result result;
  ASSERT_TRUE(result = DavServer::explore(account, kRoot, found)) << result.reason();
  EXPECT_TRUE(found.calendars.empty());
  EXPECT_EQ(found.home_url, kHomeUrl);
  Collection any;
  EXPECT_FALSE(result = DavServer::discover(account, kRoot, any));
  EXPECT_EQ(result.reason(), "finding the calendar: no calendar for events at /ann/ (velmor-cal sync --setup --create makes one)");

  Collection made;
  ASSERT_TRUE(result = DavServer::make_calendar(account, found.home_url, "VELMOR", made)) << result.reason();
  EXPECT_EQ(made.url, kHomeUrl + "velmor/");
  EXPECT_EQ(account.asked.back(), "MKCALENDAR /ann/velmor/");
  EXPECT_NE(account.last_body.find("<d:displayname>VELMOR</d:displayname>"), std::string::npos);
  // Found from the root and from its own URL, as the sync finds it.
  ASSERT_TRUE(result = DavServer::explore(account, kRoot, found)) << result.reason();
  EXPECT_EQ(urls(found), std::vector<std::string>{kHomeUrl + "velmor/ VELMOR"});
  Collection calendar;
  ASSERT_TRUE(result = DavServer::discover(account, made.url, calendar)) << result.reason();
  EXPECT_EQ(calendar.url, made.url);
}

TEST(CalendarSetup, APathTakenGetsANumberAndARefusalIsTheServersReason) {
  FakeAccount account;
  account.members["/ann/velmor/"] = {"Old contacts", false};
  Collection made;
  platform::Result result;
  ASSERT_TRUE(result = DavServer::make_calendar(account, kHomeUrl, "VELMOR", made)) << result.reason();
  EXPECT_EQ(made.url, kHomeUrl + "velmor-2/");
  // Characters a path can't hold plainly are left out of it; the name keeps them.
  ASSERT_TRUE(result = DavServer::make_calendar(account, kHomeUrl, "Ann's <dates>", made)) << result.reason();
  EXPECT_EQ(made.url, kHomeUrl + "annsdates/");
  EXPECT_NE(account.last_body.find("Ann's &lt;dates&gt;"), std::string::npos) << account.last_body;

  account.mkcalendar_status = 403;
  EXPECT_FALSE(result = DavServer::make_calendar(account, kHomeUrl, "VELMOR", made));
  EXPECT_EQ(result.reason(), "making the calendar: the server refused access (HTTP 403)");
}

TEST(CalendarSetup, SeveralCalendarsAreListedWithTheirNames) {
  FakeAccount account;
  account.members["/ann/work/"] = {"Work", true};
  account.members["/ann/home/"] = {"Zuhause &amp; Garten", true};
  Discovery found;
  platform::Result result;
  ASSERT_TRUE(result = DavServer::explore(account, kRoot, found)) << result.reason();
  EXPECT_EQ(urls(found), (std::vector<std::string>{kHomeUrl + "home/ Zuhause & Garten", kHomeUrl + "work/ Work"}));
  Collection one;
  EXPECT_FALSE(result = DavServer::discover(account, kRoot, one));
  EXPECT_EQ(result.reason(), "several calendars: give one of these as url in sync.conf:\n  " + kHomeUrl +
                       "home/  (Zuhause & Garten)\n  " + kHomeUrl + "work/  (Work)");
}

}  // namespace
