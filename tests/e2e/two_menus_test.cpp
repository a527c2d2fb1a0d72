// Two menus open on one list in two terminals: each adds an event and
// stores it with W; the second store takes in the first one's event, its
// menu counts it, and a new start finds both.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/data_file.h"
#include "tests/e2e/tmux_harness.h"

using namespace store;

namespace {

using e2e::DataFile;
using e2e::TmuxSession;
using e2e::on_date;
using e2e::day_of;
using e2e::find;
using namespace std::chrono;

const std::string kVelmor = VELMOR_BUILD_DIR "/velmor";

// A second session on the same day, on the first one's data.
TmuxSession::Options sharing(const std::string& data_home) {
  TmuxSession::Options options = on_date();
  options.env = {{"XDG_DATA_HOME", data_home}};
  return options;
}

// Adds one event through the add screen and stores it with W and OKAY.
void add_and_store(TmuxSession& t, const std::string& date, const std::string& text) {
  e2e::add_through_form(t, {date, "", "", text});
  t.send_keys({"Escape"});
  ASSERT_TRUE(t.wait_for_text("6.  Quit\u2219")) << t.dump();
  t.send_text("W");
  ASSERT_TRUE(t.wait_for_text("Undo")) << t.dump();
  t.send_text("o");
  ASSERT_TRUE(t.wait_for_screen([](const std::vector<std::string>& rows) {
    for (const std::string& row : rows)
      if (row.find("Quit\u2219") != std::string::npos || row.find("Store the") != std::string::npos)
        return false;
    return true;
  })) << t.dump();
}

TEST(TwoMenus, BothStoredEventsAreKept) {
  TmuxSession a(on_date());
  DataFile file(a);
  file.write({{"Old event", day_of(2027y / June / 1), 0, -1}});
  TmuxSession b(sharing(a.home() + "/.local/share"));
  a.start({kVelmor});
  ASSERT_TRUE(a.wait_for_text("3.  View 1 Event.")) << a.dump();
  b.start({kVelmor});
  ASSERT_TRUE(b.wait_for_text("3.  View 1 Event.")) << b.dump();

  add_and_store(a, "4/1", "Alpha");
  add_and_store(b, "5/1", "Bravo");
  // B's menu counts what A stored as well.
  EXPECT_TRUE(b.wait_for_text("3.  View 3 Events.")) << b.dump();

  a.send_text("q");
  EXPECT_EQ(a.wait_for_exit(), 0) << a.dump();
  b.send_text("q");
  EXPECT_EQ(b.wait_for_exit(), 0) << b.dump();

  std::vector<EventRecord> stored = file.read();
  EXPECT_EQ(stored.size(), 3u);
  EXPECT_TRUE(find(stored, "Alpha"));
  EXPECT_TRUE(find(stored, "Bravo"));
  EXPECT_TRUE(find(stored, "Old event"));

  // A new start shows both.
  TmuxSession again(sharing(a.home() + "/.local/share"));
  again.start({kVelmor});
  EXPECT_TRUE(again.wait_for_text("3.  View 3 Events.")) << again.dump();
  again.send_text("q");
  EXPECT_EQ(again.wait_for_exit(), 0) << again.dump();
}

}  // namespace
