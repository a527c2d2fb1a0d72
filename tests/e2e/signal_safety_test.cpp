// Signals while the search waits: every one that ends the program hands the
// terminal back; SIGHUP and SIGTERM store what was changed first; SIGPIPE
// and SIGXFSZ end nothing. Data in a description never drives the terminal.
#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/data_file.h"
#include "tests/e2e/tmux_harness.h"

using namespace calendar;
using namespace store;

namespace {

using e2e::DataFile;
using e2e::TmuxSession;
using e2e::on_date;
using e2e::day_of;
using e2e::expect_terminal_restored;
using e2e::find;
using namespace std::chrono;

const std::string kVelmor = VELMOR_BUILD_DIR "/velmor";
const DayNumber kToday = day_of(2027y / March / 1);

// velmor -s showing the first of two due events.
void start_search(TmuxSession& t, DataFile& file) {
  file.write({{"Mom's Birthday", kToday, 0, 1950}, {"Dentist", kToday + 2, 5, -1}});
  t.start({kVelmor, "-s"});
  ASSERT_TRUE(t.wait_for_text(" 1 of 2")) << t.dump();
  ASSERT_TRUE(t.wait_for_text("Mom's Birthday")) << t.dump();
}

// The first due event reminded again next year: an unsaved change, with
// the search on at the second.
void remind_next_year(TmuxSession& t) {
  t.send_text("y");
  ASSERT_TRUE(t.wait_for_text(" 2 of 2")) << t.dump();
}

// Ended, or a zombie nobody reaps once its shell went with the terminal.
bool process_gone(int pid) {
  // The read fails (ESRCH) when the process ends meanwhile: copied through
  // rdbuf that is an empty text, which means gone, not an exception.
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::ostringstream text;
  text << in.rdbuf();
  const std::string stat = text.str();
  std::size_t paren = stat.rfind(')');
  return paren == std::string::npos || paren + 2 >= stat.size() || stat[paren + 2] == 'Z';
}

class EndingSignal : public ::testing::TestWithParam<int> {};

TEST_P(EndingSignal, WhileTheSearchWaitsHandsTheTerminalBack) {
  TmuxSession t(on_date());
  DataFile file(t);
  start_search(t, file);
  ASSERT_EQ(t.terminal_flags(), "1 0 1");
  t.signal(GetParam());
  EXPECT_EQ(t.wait_for_exit(), 128 + GetParam()) << strsignal(GetParam());
  expect_terminal_restored(t);
}

INSTANTIATE_TEST_SUITE_P(EveryEnd, EndingSignal,
                         ::testing::Values(SIGTERM, SIGHUP, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
                                           SIGPROF, SIGXCPU, SIGSYS, SIGTRAP, SIGILL, SIGIO,
                                           SIGPWR, SIGSTKFLT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE,
                                           SIGRTMIN, SIGRTMAX),
                         [](const auto& p) { return "signal_" + std::to_string(p.param); });

// The failing write reports itself; the signal alone ends nothing.
TEST(SignalSafety, PipeAndFileSizeSignalsEndNothing) {
  TmuxSession t(on_date());
  DataFile file(t);
  start_search(t, file);
  t.signal(SIGPIPE);
  t.signal(SIGXFSZ);
  EXPECT_FALSE(t.wait_for_exit(200)) << "the program ended";
  t.send_keys({"Enter"});
  ASSERT_TRUE(t.wait_for_text(" 2 of 2")) << t.dump();
  t.send_keys({"Escape"});
  EXPECT_EQ(t.wait_for_exit(), 1) << t.dump();
  expect_terminal_restored(t);
}

// Mom's birthday due, and 40 later events: 3,568 bytes, above 2 blocks of
// dash's or bash's ulimit -f.
void write_above_the_limit(DataFile& file) {
  std::vector<std::string> names;
  for (int i = 0; i < 40; ++i) names.push_back("Later event " + std::to_string(i));
  std::vector<e2e::Event> events = {{"Mom's Birthday", kToday, 0, 1950}};
  for (int i = 0; i < 40; ++i)
    events.push_back({names[static_cast<std::size_t>(i)].c_str(), kToday + 100 + i, 0, -1});
  file.write(events);
}

// A file size limit (ulimit -f) hit by the store: the write fails instead
// of SIGXFSZ ending the program, the failure is reported, and the list
// stays as it was, with no new file left beside it.
TEST(SignalSafety, AFileSizeLimitDuringTheStoreIsReported) {
  TmuxSession t(on_date());
  DataFile file(t);
  write_above_the_limit(file);
  const std::string old_bytes = DataFile::bytes(file.path());
  t.start({"/bin/sh", "-c", "ulimit -f 2 && exec \"$0\" -s", kVelmor});
  ASSERT_TRUE(t.wait_for_text("Mom's Birthday")) << t.dump();
  t.send_text("y");  // remind again next year: the last due event
  ASSERT_TRUE(t.wait_for_text("Store the Changes?")) << t.dump();
  t.send_text("o");
  EXPECT_EQ(t.wait_for_exit(), 1) << t.dump();
  EXPECT_TRUE(t.wait_for_text("can't create/write data file, is disk write-protected?")) << t.dump();
  // The rescue file meets the same limit, and the report says so.
  EXPECT_TRUE(t.wait_for_text("The unsaved events could not be kept: File too large")) << t.dump();
  EXPECT_EQ(t.stderr_text(),
            "VELMOR ERROR: can't create/write data file, is disk write-protected?\n"
            "The unsaved events could not be kept: File too large\n");
  expect_terminal_restored(t);
  EXPECT_EQ(DataFile::bytes(file.path()), old_bytes);
  for (const auto& entry : e2e::fs::directory_iterator(file.path().parent_path()))
    EXPECT_EQ(entry.path().filename().string().find(".new"), std::string::npos) << entry.path();
}

// A change made in the search, then the terminal closed or a shutdown: the
// change is stored, the previous file kept as the backup.
class StoringSignal : public ::testing::TestWithParam<int> {};

TEST_P(StoringSignal, StoresTheChangesBeforeTheEnd) {
  TmuxSession t(on_date());
  DataFile file(t);
  start_search(t, file);
  const std::string old_bytes = DataFile::bytes(file.path());
  t.send_text("y");  // remind again next year
  ASSERT_TRUE(t.wait_for_text(" 2 of 2")) << t.dump();
  t.signal(GetParam());
  EXPECT_EQ(t.wait_for_exit(), 128 + GetParam()) << t.dump();
  expect_terminal_restored(t);
  std::vector<EventRecord> stored = file.read();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(find(stored, "Mom's")->remind_date, day_of(2028y / March / 1));
  EXPECT_EQ(DataFile::bytes(file.backup()), old_bytes);
}

INSTANTIATE_TEST_SUITE_P(HangUpAndShutdown, StoringSignal, ::testing::Values(SIGHUP, SIGTERM),
                         [](const auto& p) { return p.param == SIGHUP ? "SIGHUP" : "SIGTERM"; });

// A move is made when its key is pressed: a shutdown while its new date
// still shows must store it as well.
struct ShownMove {
  const char* key;
  const char* shown;
  year_month_day stored;
};
void PrintTo(const ShownMove& move, std::ostream* out) { *out << "item " << move.key; }

class SignalWhileTheNewDateShows : public ::testing::TestWithParam<ShownMove> {};

TEST_P(SignalWhileTheNewDateShows, StoresTheMove) {
  const ShownMove& move = GetParam();
  TmuxSession t(on_date());
  DataFile file(t);
  start_search(t, file);
  t.send_text(move.key);
  ASSERT_TRUE(t.wait_for_text(move.shown)) << t.dump();
  t.signal(SIGTERM);
  EXPECT_EQ(t.wait_for_exit(), 128 + SIGTERM) << t.dump();
  std::vector<EventRecord> stored = file.read();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(find(stored, "Mom's")->remind_date, day_of(move.stored));
}

INSTANTIATE_TEST_SUITE_P(
    Moves, SignalWhileTheNewDateShows,
    ::testing::Values(ShownMove{"4", "Wednesday, March 1st, 2028", 2028y / March / 1},
                      ShownMove{"7", "Monday, March 8th, 2027", 2027y / March / 8},
                      ShownMove{"8", "Thursday, April 1st, 2027", 2027y / April / 1}),
    [](const auto& p) { return std::string("item_") + p.param.key; });

// The rescue files in a session's state folder.
std::vector<e2e::fs::path> rescue_files(const TmuxSession& t) {
  std::vector<e2e::fs::path> out;
  const e2e::fs::path dir = t.home() + "/.local/state/velmor";
  if (!e2e::fs::is_directory(dir)) return out;
  for (const auto& entry : e2e::fs::directory_iterator(dir)) out.push_back(entry.path());
  return out;
}

// A change made in the search, then a store at the signal that fails: the
// reason on standard error, the unsaved list in a private rescue file
// named with the time, which loads as the list, and an exit code of its
// own.
struct FailedStore {
  const char* name;
  int sig;
  void (*spoil)(DataFile& file);  // what makes the store fail
  const char* reason;
};

class FailedStoreAtSignal : public ::testing::TestWithParam<FailedStore> {};

TEST_P(FailedStoreAtSignal, KeepsTheListInARescueFile) {
  const FailedStore& c = GetParam();
  TmuxSession t(on_date());
  DataFile file(t);
  start_search(t, file);
  t.send_text("y");  // remind again next year
  ASSERT_TRUE(t.wait_for_text(" 2 of 2")) << t.dump();
  c.spoil(file);
  t.signal(c.sig);
  EXPECT_EQ(t.wait_for_exit(), 3) << t.dump();
  expect_terminal_restored(t);
  const std::string err = t.stderr_text();
  EXPECT_NE(err.find(std::string("VELMOR ERROR: ") + c.reason), std::string::npos) << err;
  std::vector<e2e::fs::path> rescued = rescue_files(t);
  ASSERT_EQ(rescued.size(), 1u) << err;
  const e2e::fs::path& rescue = rescued[0];
  EXPECT_NE(err.find("The unsaved events are kept in " + rescue.string()), std::string::npos) << err;
  EXPECT_EQ(rescue.filename().string().rfind("velmor-20270301-08", 0), 0u) << rescue;
  EXPECT_EQ(e2e::fs::status(rescue).permissions() & e2e::fs::perms::all, e2e::fs::perms::owner_read | e2e::fs::perms::owner_write);
  // Put back as the manual says: copied over velmor.dat.
  e2e::fs::remove_all(file.path().parent_path().parent_path().parent_path());
  e2e::fs::create_directories(file.path().parent_path());
  e2e::fs::copy_file(rescue, file.path());
  std::vector<EventRecord> stored = file.read();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(find(stored, "Mom's")->remind_date, day_of(2028y / March / 1));
}

void folder_replaced_by_a_file(DataFile& file) {
  const e2e::fs::path share = file.path().parent_path().parent_path().parent_path();
  e2e::fs::remove_all(share);
  std::ofstream(share) << "not a folder";
}

void list_replaced_by_a_folder(DataFile& file) {
  e2e::fs::remove(file.path());
  e2e::fs::create_directories(file.path());
}

void bin_replaced_by_a_file(DataFile& file) {
  e2e::fs::remove_all(file.path().parent_path());
  std::ofstream(file.path().parent_path()) << "not a folder";
}

INSTANTIATE_TEST_SUITE_P(
    Roads, FailedStoreAtSignal,
    ::testing::Values(
        FailedStore{"FolderCannotBeMadeAtShutdown", SIGTERM, folder_replaced_by_a_file,
                    "Can't create \\bin directory, is disk write-protected?"},
        FailedStore{"FolderCannotBeMadeAtHangUp", SIGHUP, folder_replaced_by_a_file,
                    "Can't create \\bin directory, is disk write-protected?"},
        FailedStore{"ListIsAFolderAtShutdown", SIGTERM, list_replaced_by_a_folder, "can't open file"},
        // A reason of two lines: the second from its first letter too.
        FailedStore{"BinIsAFileAtShutdown", SIGTERM, bin_replaced_by_a_file,
                    "Can't Create \\bin directory, is disk write-protected?\nfilename already exists\n"}),
    [](const auto& p) { return std::string(p.param.name); });

// A failed store at quit: the fatal report says where the list is kept.
TEST(SignalSafety, AFailedStoreAtQuitKeepsTheListInARescueFile) {
  TmuxSession t(on_date());
  DataFile file(t);
  start_search(t, file);
  remind_next_year(t);
  folder_replaced_by_a_file(file);
  t.send_keys({"Escape"});
  ASSERT_TRUE(t.wait_for_text("Store the Changes?")) << t.dump();
  t.send_text("o");
  EXPECT_EQ(t.wait_for_exit(), 1) << t.dump();
  EXPECT_TRUE(t.wait_for_text("   The unsaved events are kept in")) << t.dump();
  std::vector<e2e::fs::path> rescued = rescue_files(t);
  ASSERT_EQ(rescued.size(), 1u) << t.stderr_text();
  // Standard error has the report as plain lines, each from its first letter.
  EXPECT_EQ(t.stderr_text(),
            "VELMOR ERROR: Can't create \\bin directory, is disk write-protected?\n"
            "The unsaved events are kept in " + rescued[0].string() + "\n");
}

// A store at SIGTERM under a file size limit: the rescue file meets the
// limit too, and standard error says that nothing could be kept.
TEST(SignalSafety, ARescueThatFailsTooIsReported) {
  TmuxSession t(on_date());
  DataFile file(t);
  write_above_the_limit(file);
  t.start({"/bin/sh", "-c", "ulimit -f 2 && exec \"$0\" -s", kVelmor});
  ASSERT_TRUE(t.wait_for_text("Mom's Birthday")) << t.dump();
  t.send_text("y");
  ASSERT_TRUE(t.wait_for_text("Store the Changes?")) << t.dump();
  t.signal(SIGTERM);
  EXPECT_EQ(t.wait_for_exit(), 3) << t.dump();
  const std::string err = t.stderr_text();
  EXPECT_NE(err.find("VELMOR ERROR: can't create/write data file"), std::string::npos) << err;
  EXPECT_NE(err.find("The unsaved events could not be kept: File too large"), std::string::npos) << err;
}

// The data folder removed while the search waits (rm -rf ~/.local): the
// store at the signal makes it again and stores.
TEST(SignalSafety, ARemovedDataFolderIsMadeAgainByTheStore) {
  TmuxSession t(on_date());
  DataFile file(t);
  start_search(t, file);
  remind_next_year(t);
  e2e::fs::remove_all(t.home() + "/.local");
  t.signal(SIGTERM);
  EXPECT_EQ(t.wait_for_exit(), 128 + SIGTERM) << t.dump() << t.stderr_text();
  std::vector<EventRecord> stored = file.read();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(find(stored, "Mom's")->remind_date, day_of(2028y / March / 1));
  EXPECT_TRUE(rescue_files(t).empty());
}

TEST(SignalSafety, NothingChangedLeavesTheFileAlone) {
  TmuxSession t(on_date());
  DataFile file(t);
  start_search(t, file);
  const std::string old_bytes = DataFile::bytes(file.path());
  t.signal(SIGTERM);
  EXPECT_EQ(t.wait_for_exit(), 128 + SIGTERM);
  EXPECT_EQ(DataFile::bytes(file.path()), old_bytes);
  EXPECT_FALSE(e2e::fs::exists(file.backup()));
}

// The terminal itself goes away: reads fail, writes go nowhere, and the
// program still stores the change and ends instead of spinning.
TEST(SignalSafety, AClosedTerminalStillGetsTheChangesStored) {
  TmuxSession t(on_date());
  DataFile file(t);
  start_search(t, file);
  remind_next_year(t);
  const int pid = t.pid();
  t.tmux({"kill-server"});
  const auto deadline = steady_clock::now() + milliseconds(e2e::kWaitMs);
  while (!process_gone(pid) && steady_clock::now() < deadline) {
    t.wait_for_exit(10);
  }
  ASSERT_TRUE(process_gone(pid)) << "the program did not end";
  std::vector<EventRecord> stored = file.read();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(find(stored, "Mom's")->remind_date, day_of(2028y / March / 1));
}

// Control bytes in a description show as their glyphs on the one row.
TEST(SignalSafety, ControlBytesOfADescriptionShowAsGlyphs) {
  TmuxSession t(on_date());
  DataFile file(t);
  file.write({{"Bad\n\r\a\bdata", kToday, 0, -1}});
  const std::vector<std::string> frame_rows = [&] {
    TmuxSession clean(on_date());
    DataFile plain(clean);
    plain.write({{"Bad    data", kToday, 0, -1}});
    clean.start({kVelmor, "-s"});
    EXPECT_TRUE(clean.wait_for_text("Bad    data")) << clean.dump();
    return clean.lines();
  }();
  t.start({kVelmor, "-s"});
  ASSERT_TRUE(t.wait_for_text("Bad◙♪•◘data")) << t.dump();
  std::vector<std::string> rows = t.lines();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].find("data") != std::string::npos) continue;
    EXPECT_EQ(rows[i], frame_rows[i]) << "row " << i + 1 << t.dump();
  }
  t.send_keys({"Escape"});
  EXPECT_EQ(t.wait_for_exit(), 1) << t.dump();
}

}  // namespace
