// The boot-time search as the program runs it: the once-a-day stamp of -o
// and -s, the common exit, and the loop that searches the stored file again
// after the user refused to store a search's changes. Each run ends the
// process, so it runs as a death test and reports what it showed on
// standard error.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/globals.h"
#include "app/shell.h"
#include "calendar/day_number.h"
#include "calendar/settings.h"
#include "platform/clock.h"
#include "platform/files/dos_files.h"
#include "platform/files/file_test_controls.h"
#include "platform/terminal/memory_console.h"
#include "platform/start_state.h"
#include "store/due_rules.h"
#include "screen/console.h"
#include "screen/effects.h"
#include "screen/keys.h"
#include "screen/settings.h"
#include "store/data_file.h"
#include "store/event_list.h"
#include "tests/support/event_builder.h"
#include "tests/support/temp_drive.h"

using namespace calendar;
using namespace store;
using namespace screen;
using namespace app;

namespace {

namespace fs = std::filesystem;

// Names each screen it is given to present as one of the steps of the road
// (search, store dialog, dimmed screen) and writes the steps, without
// repeats, to standard error when the program ends.
class StepConsole : public platform::MemoryConsole {
 public:
  using MemoryConsole::MemoryConsole;
  void present(const platform::ScreenCell* cells, const platform::CursorState& cursor) override {
    const char* step = step_of(cells);
    if (step && step != last_) steps_ += std::string(" ") + step;
    if (step) last_ = step;
    MemoryConsole::present(cells, cursor);
  }
  void finish(const platform::ScreenCell* cells) override {
    std::fprintf(stderr, "steps:%s.\n", steps_.c_str());
    MemoryConsole::finish(cells);
  }
  void forget_steps() {
    steps_.clear();
    last_ = nullptr;
  }

 private:
  static const char* step_of(const platform::ScreenCell* cells) {
    auto text = [&](int column, int row, int length) {
      std::string s;
      for (int i = 0; i < length; ++i)
        s += static_cast<char>(cells[(row - 1) * platform::kScreenColumns + column - 1 + i].ch);
      return s;
    };
    auto attr = [&](int column, int row) {
      return cells[(row - 1) * platform::kScreenColumns + column - 1].attr;
    };
    if (text(33, 10, 18) == "Store the Changes?") return "dialog";
    // The frame's corners are drawn last: until then a dimmed screen shows.
    if (attr(1, 1) == 0x08 && attr(80, 25) == 0x08) return "dimmed";
    if (text(6, 4, 33) == "VELMOR / Important Event Reminder" && attr(6, 4) == 0x1E &&
        attr(6, 10) == 0x1F)
      return "search";
    return nullptr;
  }
  std::string steps_;
  const char* last_ = nullptr;
};

struct BootSearch : ::testing::Test {
  StepConsole backend{0, 3};
  Console con{backend};
  test_support::TempDrive drive;
  fs::path home;  // HOME: the drive is found from it

  void SetUp() override {
    platform::reset_globals();
    install_console(&con);
    ASSERT_TRUE(drive.make("boot", test_support::TempDrive::Found::by_home));
    home = drive.folder();
    build_paths("C:\\velmor");
    event_list.set_due_test(is_due);
    set_today(2027, 3, 1);
    event_list.create_head();
  }
  void TearDown() override {
    platform::set_fixed_clock(std::nullopt);
    platform::reset_globals();
    drive.remove();
  }

  static void set_today(int y, int m, int d) {
    platform::set_fixed_local_date(y, m, d);
    calendar::set_today({static_cast<std::int16_t>(y), static_cast<std::uint8_t>(d),
                 static_cast<std::uint8_t>(m)});
  }
  // The stored file holds these events, its stamp the day given.
  void store(std::initializer_list<EventRecord> events, platform::FileDate stamp) {
    event_list.clear();
    for (const EventRecord& e : events) event_list.insert(e);
    event_list.data_changed = 1;
    ASSERT_EQ(save_events().reason(), "");
    const platform::ResultOf<platform::FileHandle> h = platform::open_read(event_list.data_path);
    ASSERT_TRUE(h.ok()) << h.reason();
    ASSERT_TRUE(platform::set_file_date(h.value(), stamp).ok());
    platform::close_after(h.value());
    event_list.clear();
    ASSERT_EQ(load_events().reason(), "");
  }
  platform::FileDate stamp() {
    const platform::ResultOf<platform::FileHandle> h = platform::open_read(event_list.data_path);
    EXPECT_TRUE(h.ok()) << h.reason();
    const platform::ResultOf<platform::FileDate> date = platform::get_file_date(h.value());
    EXPECT_TRUE(date.ok()) << date.reason();
    platform::close_after(h.value());
    return date.value();
  }
  void key(int code) {
    backend.push_idle(3000);
    backend.push_key(code);
  }
};

// -o searches only on the first run of a day and -s on every run; both
// stamp the day, and the exit code says whether an event was shown.
TEST_F(BootSearch, OnceADayAndEveryRunStampTheDay) {
  const struct {
    const char* what;
    int mode;
    platform::FileDate stamp;
    int exit_code;
  } cases[] = {
      {"-o, first run of the day", 2, {28, 2, 2027}, 1},
      {"-o, the day already searched", 2, {1, 3, 2027}, 0},
      {"-o, the same day a month before", 2, {1, 2, 2027}, 1},
      {"-s, first run of the day", 1, {28, 2, 2027}, 1},
      {"-s, the day already searched", 1, {1, 3, 2027}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    store({make_event("Dentist", today_day + 1, 3)}, c.stamp);
    // Keys are queued in the process that runs the road, so none is left
    // over for the next case.
    EXPECT_EXIT(
        {
          if (c.exit_code == 1) key(kEsc);
          boot_search(c.mode);
        },
        ::testing::ExitedWithCode(c.exit_code),
                c.exit_code == 1 ? "steps: search\\." : "steps:\\.");
    const platform::FileDate after = stamp();
    EXPECT_EQ(after.day, 1);
    EXPECT_EQ(after.month, 3);
    EXPECT_EQ(after.year, 2027);
  }
}

TEST_F(BootSearch, WithoutASearchItReturns) {
  store({make_event("Dentist", today_day + 1, 3)}, {28, 2, 2027});
  boot_search(0);
  EXPECT_EQ(stamp().day, 28);
  EXPECT_FALSE(backend.finished());
}

// A refused store leaves the file as it was: the screen dims, the file is
// read again and searched again, and the user sees the deleted event anew.
// After -o too: the day is stamped by then, and the search runs all the same.
TEST_F(BootSearch, ARefusedStoreSearchesTheStoredFileAgain) {
  for (int mode : {1, 2}) {
    SCOPED_TRACE(mode == 1 ? "-s" : "-o");
    store({make_event("Dentist", today_day + 1, 3)}, {28, 2, 2027});
    EXPECT_EXIT(
        {
          key('d');
          key('n');   // refuses to store the deletion
          key(kEsc);  // leaves the second search
          boot_search(mode);
        },
        ::testing::ExitedWithCode(1), "steps: search dialog dimmed search\\.");
    ASSERT_EQ(load_events().reason(), "");
    EXPECT_EQ(event_list.event_count, 1);
  }
}

// The common exit: the store dialog when something changed; only a refusal
// after a boot-time search comes back, any other end is the process's end
// with its code.
TEST_F(BootSearch, ProgramExitComesBackOnlyFromARefusedStore) {
  screen_open = 1;
  event_list.data_changed = 1;
  // Run apart too, so that a program_exit that ends the process fails here.
  EXPECT_EXIT(
      {
        key('n');
        const int back = program_exit(7);
        std::fprintf(stderr, "back %d, changed %d, finished %d, keys left %d\n", back,
                     event_list.data_changed, backend.finished(), !backend.script_done());
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "back 0, changed 1, finished 0, keys left 0");

  backend.forget_steps();
  EXPECT_EXIT(
      {
        key('o');
        program_exit(7);
      },
      ::testing::ExitedWithCode(7), "steps: dialog\\.");
  event_list.data_changed = 0;
  EXPECT_EXIT(program_exit(7), ::testing::ExitedWithCode(7), "steps:\\.");
  // From the main menu a refusal ends the program too.
  menu_started = 1;
  event_list.data_changed = 1;
  EXPECT_EXIT(
      {
        key('n');
        program_exit(7);
      },
      ::testing::ExitedWithCode(7), "steps: dialog\\.");
}

}  // namespace
