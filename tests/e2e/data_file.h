#pragma once
// The data file of an end-to-end session's HOME, written and read through
// the store itself, the dates the tests compute their events from, and the
// check that a program handed the terminal back in order.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/files/dos_files.h"
#include "platform/files/file_test_controls.h"
#include "store/data_file.h"
#include "store/event_list.h"
#include "tests/e2e/tmux_harness.h"
#include "tests/support/day_oracle.h"
#include "tests/support/event_builder.h"
#include "tests/support/stored_list.h"

namespace e2e {

namespace fs = std::filesystem;
using namespace std::chrono;

using test_support::day_of;
using test_support::local_today;

struct Event {
  const char* description;
  calendar::DayNumber remind;
  std::int16_t advance, reference_year;
};

// The data file of a session's HOME, written and read through the store
// itself (C: is $XDG_DATA_HOME/velmor, as the program finds it from HOME).
class DataFile {
 public:
  explicit DataFile(const TmuxSession& t) : root_(t.home() + "/.local/share") {
    select();
  }
  // The variable goes with it: programs the test process starts later
  // must find their data from their own HOME.
  ~DataFile() {
    store::event_list.clear();
    unsetenv("XDG_DATA_HOME");
  }
  fs::path path() const { return fs::path(root_) / "velmor" / "bin" / "velmor.dat"; }
  fs::path backup() const { return fs::path(root_) / "velmor" / "bin" / "velmor.bak"; }

  void write(const std::vector<Event>& events) {
    select();
    std::vector<store::EventRecord> records;
    for (const Event& e : events)
      records.push_back(make_event(e.description, e.remind, e.advance, e.reference_year));
    ASSERT_EQ(test_support::store_records(records).reason(), "");
    // Not yet searched today.
    fs::last_write_time(path(), fs::last_write_time(path()) - hours(48));
  }
  std::vector<store::EventRecord> read() {
    select();
    store::event_list.create_head();
    EXPECT_EQ(store::load_events().reason(), "");
    return store::event_list.snapshot();
  }
  // The list as another copy's store leaves it, written without the lock.
  void write_as_another_copy(const std::vector<Event>& events) const {
    std::vector<store::EventRecord> records;
    for (const Event& e : events)
      records.push_back(make_event(e.description, e.remind, e.advance, e.reference_year));
    test_support::store_as_another_copy(path(), records);
  }
  fs::path lock_file() const { return fs::path(root_) / "velmor" / "bin" / "velmor.lck"; }
  // A new session that starts from this file, as another login would.
  void copy_to(const TmuxSession& again) const {
    const fs::path to = DataFile(again).path();
    fs::create_directories(to.parent_path());
    fs::copy_file(path(), to);
  }
  static std::string bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  void select() {
    setenv("XDG_DATA_HOME", root_.c_str(), 1);
    platform::reset_drives();
    store::build_paths("C:\\velmor");
  }
  std::string root_;
};

inline const store::EventRecord* find(const std::vector<store::EventRecord>& events, const char* text) {
  for (const store::EventRecord& e : events)
    if (std::strstr(e.description, text)) return &e;
  return nullptr;
}

inline void expect_terminal_restored(TmuxSession& t) {
  EXPECT_EQ(t.stty_after(), t.stty_before());
  EXPECT_EQ(t.terminal_flags(), "0 1 0");  // main screen, cursor shown, no mouse reports
  EXPECT_TRUE(t.wait_for_paste_mode(false)) << "bracketed paste left on";
}

// On the add screen: types an event's fields (date, days, year,
// description; an empty one takes the default), each closed with Enter,
// up to the question whether to save it. typed, when given, looks at the
// screen before each field's Enter.
inline void type_event(TmuxSession& t, const std::vector<std::string>& fields,
                       const std::function<void(std::size_t)>& typed = {}) {
  static const char* const kHelp[4] = {"Enter date as", "Enter number of days", "Enter a reference year",
                                       "Enter a Description"};
  for (std::size_t i = 0; i < 4; ++i) {
    ASSERT_TRUE(t.wait_for_text(kHelp[i])) << t.dump();
    if (i < fields.size() && !fields[i].empty()) t.send_text(fields[i]);
    if (typed) typed(i);
    t.send_keys({"Enter"});
  }
  ASSERT_TRUE(t.wait_for_text("Save This Record  [Y,n]")) << t.dump();
}

// From the main menu: adds one event through the add screen and saves it;
// the add screen then waits for the next event.
inline void add_through_form(TmuxSession& t, const std::vector<std::string>& fields,
                             const std::function<void(std::size_t)>& typed = {}) {
  t.send_text("a");
  type_event(t, fields, typed);
  t.send_text("y");
  ASSERT_TRUE(t.wait_for_text("Enter date as")) << t.dump();
}

}  // namespace e2e
