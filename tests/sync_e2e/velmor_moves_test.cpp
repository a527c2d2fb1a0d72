// An event moved on in velmor's own screens is the same event on the
// server: the login reminder's "Remind Again Next Year" moves it on the
// phone, without a second copy there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/e2e/data_file.h"
#include "tests/sync_e2e/dav_fixture.h"

using namespace calendar;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

const std::string kVelmor = VELMOR_BUILD_DIR "/velmor";

// Real clock: the reminder searches the real today.
TEST(SyncWithVelmor, TheLoginRemindersMoveReachesThePhoneAsTheSameEvent) {
  const year_month_day today = e2e::local_today();
  const DayNumber t = e2e::day_of(today);
  dav_e2e::TempDir dir;
  dav_e2e::DavTestServer server(dav_e2e::ServerKind::kRadicale, dir.path() + "/server");
  ASSERT_TRUE(server.start());
  dav_e2e::Phone phone(server);
  phone.make_calendar();

  e2e::TmuxSession session;
  e2e::DataFile file(session);
  file.write({{"Mom's Birthday", t, 0, 1950}, {"Dentist", t + 2, 5, -1}, {"Far away", t + 30, 5, -1}});
  const std::string home = session.home();
  std::ofstream(dir.path() + "/password") << server.password() << "\n";
  fs::create_directories(home + "/.config/velmor");
  std::ofstream(home + "/.config/velmor/sync.conf")
      << "url = " << server.root_url() << "\nuser = " << server.user() << "\npassword_command = /bin/cat "
      << dir.path() << "/password\n";
  auto sync = [&] {
    return dav_e2e::run({dav_e2e::velmor_cal(), "sync"}, {{"HOME", home},
                                              {"XDG_CONFIG_HOME", home + "/.config"},
                                              {"XDG_DATA_HOME", home + "/.local/share"}});
  };
  dav_e2e::RunResult first = sync();
  ASSERT_EQ(first.exit_code, 0) << first.err;
  ASSERT_EQ(first.out, "0 in, 3 out, 0 conflicts kept, 0 server events left as they are\n");

  // The sync kept the list's date stamp: the day's reminder still shows.
  session.start({kVelmor, "-o"});
  ASSERT_TRUE(session.wait_for_text("Mom's Birthday")) << session.dump();
  session.send_text("y");
  year_month_day next = today + years{1};
  while (!next.ok()) next += years{1};
  ASSERT_TRUE(session.wait_for_text(", " + std::to_string(static_cast<int>(next.year())))) << session.dump();
  ASSERT_TRUE(session.wait_for_text(" 2 of 2", 6000)) << session.dump();
  session.send_keys({"Escape"});
  ASSERT_TRUE(session.wait_for_text("Store the Changes?")) << session.dump();
  session.send_text("o");
  EXPECT_EQ(session.wait_for_exit(), 1) << session.dump();

  dav_e2e::RunResult moved = sync();
  ASSERT_EQ(moved.exit_code, 0) << moved.err;
  EXPECT_EQ(moved.out, "0 in, 1 out, 0 conflicts kept, 0 server events left as they are\n");
  std::vector<std::string> events = phone.events();
  EXPECT_EQ(events.size(), 3u);
  EXPECT_NE(std::find(events.begin(), events.end(), dav_e2e::yyyymmdd(e2e::day_of(next)) + " Mom's Birthday"),
            events.end());
}

}  // namespace
