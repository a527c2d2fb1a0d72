/*
 * Exercises loading and saving of the event list through real files, comparing bytes on the host
 * side with what load_events and save_events do to the shared event_list. Most tests follow one
 * path: put bytes in bin, fill the list, set data_changed, save, then load again and compare the
 * listing. The list is global state, so a load replaces whatever a test held in it, and a save
 * does nothing until data_changed is set. A second fixture repeats one save many times, failing or
 * killing it at a chosen file-system call, and checks that the old or the new list survives whole.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <iterator>
#include <sstream>

#include <functional>
#include <random>

#include "calendar/settings.h"
#include "platform/terminal/memory_console.h"
#include "screen/console.h"
#include "remind/holidays.h"
#include "store/due_rules.h"
#include "store_fixture.h"

using namespace calendar;
using namespace store;
using namespace screen;
using namespace remind;

namespace {

// Helpers for building the expected file image and for moving records between vectors, the global
// list and the disk.
class DataFileTest : public StoreTest {
 protected:
  // Records are laid end to end with no header, 87 bytes each, and end_byte adds the single
  // closing byte. Three records therefore give 3 x 87 + 1 = 262 bytes, the size several tests
  // check.
  static std::vector<unsigned char> bytes_of(const std::vector<EventRecord>& records, bool end_byte) {
    std::vector<unsigned char> out;
    for (const EventRecord& record : records) {
      unsigned char bytes[record_size];
      encode_record(record, bytes);
      out.insert(out.end(), bytes, bytes + record_size);
    }
    if (end_byte) out.push_back('X');
    return out;
  }

  // Replaces the list but leaves data_changed alone, so a test that wants a save to write must set
  // the flag itself afterwards.
  void fill(const std::vector<EventRecord>& records) {
    event_list.clear();
    for (const EventRecord& record : records) event_list.insert(record);
  }

  // Reads the data file back into event_list, discarding what the list held, and returns it as
  // text of the form description@date/notice. A refused load is reported as a test failure along
  // with its reason.
  std::vector<std::string> loaded() {
    const platform::Result message = load_events();
    EXPECT_TRUE(message) << message.reason();
    return listing();
  }

  const std::vector<EventRecord> three_ = {event("one", 100, 1), event("two", 200, 2),
                                            event("three", 300, 3, 1960)};
};

TEST_F(DataFileTest, PathsAreOnTheProgramsDrive) {
  // Only the drive of the argument shows up in the results: c:\velmor leads to c:\bin, not to a
  // folder below velmor.
  build_paths("c:\\velmor");
  EXPECT_STREQ(event_list.data_dir, "c:\\bin");
  EXPECT_STREQ(event_list.data_path, "c:\\bin\\velmor.dat");
  EXPECT_STREQ(event_list.backup_path, "c:\\bin\\velmor.bak");
}

TEST_F(DataFileTest, PrependTextKeepsTheTerminatorInsideTheBuffer) {
  // The joined text "hi world" has 8 characters and would need 9 bytes, so the last one is dropped
  // and 7 characters plus the terminator fill the buffer.
  char text[8] = "world";
  prepend_text(text, sizeof text, "hi ");
  EXPECT_STREQ(text, "hi worl");
}

TEST_F(DataFileTest, MissingFileIsAnEmptyList) {
  // The stale event and the set flag give the load something to reset; on a fresh list the checks
  // below would pass even if it did nothing.
  event_list.insert(event("stale", 1, 0));
  event_list.data_changed = 1;
  EXPECT_EQ(load_events().reason(), "");
  EXPECT_EQ(event_list.event_count, 0);
  EXPECT_EQ(event_list.list_head->next, nullptr);
  EXPECT_EQ(event_list.data_changed, 0);
}

// A length is accepted when dividing it by 87 leaves 0 or 1. For two records that means 174 and
// 175 bytes pass, while 173 and 176 are refused.
TEST_F(DataFileTest, LengthRule) {
  const std::vector<unsigned char> two = bytes_of({event("a", 10, 0), event("b", 20, 0)}, false);
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
    bool accepted;
    std::int32_t events;
  };
  std::vector<unsigned char> plus_one = two, plus_two = two, minus_one = two;
  // A question mark instead of the usual X shows that the value of the closing byte is not
  // checked, only that there is at most one.
  plus_one.push_back('?');
  plus_two.insert(plus_two.end(), {'X', 'X'});
  minus_one.pop_back();
  const std::vector<Case> cases = {
      {"0 bytes", {}, true, 0},        {"1 byte", {'X'}, true, 0},
      {"87 x 2", two, true, 2},        {"87 x 2 + 1, any last byte", plus_one, true, 2},
      {"87 x 2 + 2", plus_two, false, 0}, {"87 x 2 - 1", minus_one, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_host("bin/velmor.dat", c.bytes);
    const platform::Result message = load_events();
    if (c.accepted) {
      EXPECT_TRUE(message) << message.reason();
    } else {
      EXPECT_EQ(message.reason(), "Invalid VELMOR.DAT file, invalid file ?? new version ??");
    }
    // The count is checked for refused files too. The 175-byte case leaves two events in the list,
    // so the 176-byte case after it passes only if a refused load empties the list.
    EXPECT_EQ(event_list.event_count, c.events);
  }
}

TEST_F(DataFileTest, LoadConvertsSecondsClearsMarksSortsAndDropsDuplicates) {
  EventRecord seconds = event("seconds", 0, 3);
  // 725846400 seconds divided by 86400 is day 8401, and three days of notice bring the notice to
  // day 8398. Both fields are in seconds here and both have to be converted.
  seconds.remind_date = 725846400;
  seconds.notify_date = static_cast<std::int32_t>(725846400u - 3u * 86400u);
  EventRecord late = event("late", 9000, 0);
  late.handled = 1;
  EventRecord dup = event("dup", 5000, 2, 1980);
  // The file holds the records out of date order and one of them twice, so the expected listing
  // depends on both the sorting and the dropping of equal records.
  write_host("bin/velmor.dat", bytes_of({late, dup, seconds, dup}, true));
  EXPECT_EQ(loaded(), (std::vector<std::string>{"dup@5000/2", "seconds@8401/3", "late@9000/0"}));
  // The second node is the converted record, as day 5000 sorts before day 8401.
  EXPECT_EQ(event_list.list_head->next->next->record.notify_date, 8398);
  for (EventNode* node = event_list.list_head->next; node; node = node->next) EXPECT_EQ(node->record.handled, 0);
}

// A record no version of the program writes makes the whole file invalid,
// as a wrong length does: nothing loads, and the file stays as it was.
TEST_F(DataFileTest, RecordsNoVersionWritesMakeTheFileInvalid) {
  // The sound record has date 20000 and notice 5, hence notify_date 19995. Each case below starts
  // from a copy of it.
  const EventRecord good = event("Dentist", 20000, 5, 1990);
  struct Case {
    const char* name;
    std::function<void(EventRecord&, unsigned char*)> damage;  // on the record, then on its bytes
  };
  // Cases that alter the notice or the date also adjust notify_date to match, so that only the
  // named rule is broken. With notice 46, for example, notify_date becomes 20000 - 46, and the
  // zero date gets -5.
  const std::vector<Case> cases = {
      {"notice 46", [](EventRecord& r, unsigned char*) { r.advance_days = 46; r.notify_date = r.remind_date - 46; }},
      {"notice -1", [](EventRecord& r, unsigned char*) { r.advance_days = -1; r.notify_date = r.remind_date + 1; }},
      {"reference year 1799", [](EventRecord& r, unsigned char*) { r.reference_year = 1799; }},
      {"reference year 2070", [](EventRecord& r, unsigned char*) { r.reference_year = 2070; }},
      {"reference year 0", [](EventRecord& r, unsigned char*) { r.reference_year = 0; }},
      {"handled mark 2", [](EventRecord& r, unsigned char*) { r.handled = 2; }},
      {"no date", [](EventRecord& r, unsigned char*) { r.remind_date = 0; r.notify_date = -5; }},
      {"a date in 2070", [](EventRecord& r, unsigned char*) { r.remind_date = 36526; r.notify_date = 36521; }},
      {"seconds of 2070", [](EventRecord& r, unsigned char*) {
         // 36526 x 86400 is 3155846400, which fits in 32 unsigned bits but not in a signed field.
         // The product is therefore formed unsigned and stored as a negative number, which the
         // load must still read as a date that is too late.
         r.remind_date = static_cast<std::int32_t>(36526u * 86400u);
         r.notify_date = static_cast<std::int32_t>(36521u * 86400u);
       }},
      {"a notice that is not the date's", [](EventRecord& r, unsigned char*) { r.notify_date -= 1; }},
      {"a description without its end", [](EventRecord&, unsigned char* bytes) { std::memset(bytes, 'a', 71); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EventRecord damaged = good;
    unsigned char bytes[record_size];
    // The damage runs twice because it may act on the record or on the bytes. Changes to the
    // record count only in this first call, before encoding, while encode_record then overwrites
    // whatever the call did to the bytes.
    c.damage(damaged, bytes);
    encode_record(damaged, bytes);
    // Changes to the bytes count only in this second call. What it does to the record again, such
    // as lowering notify_date once more, no longer reaches the file.
    c.damage(damaged, bytes);
    // The sound record comes first and the length is a valid 2 x 87 + 1, so the refusal can come
    // only from the second record and must take the first one with it.
    std::vector<unsigned char> file = bytes_of({good}, false);
    file.insert(file.end(), bytes, bytes + record_size);
    file.push_back('X');
    write_host("bin/velmor.dat", file);
    const auto stamp = std::filesystem::last_write_time(host("bin/velmor.dat"));
    // Inserted after the file is written, so that the checks below show a refused load dropping
    // the events held before it.
    event_list.insert(event("held before", 300, 1));
    EXPECT_EQ(load_events().reason(), "Invalid VELMOR.DAT file, invalid file ?? new version ??");
    EXPECT_EQ(event_list.event_count, 0);
    EXPECT_EQ(event_list.list_head->next, nullptr);
    EXPECT_EQ(read_host("bin/velmor.dat"), file);
    // The time stamp would reveal a rewrite with identical bytes, which the comparison of contents
    // cannot see.
    EXPECT_EQ(std::filesystem::last_write_time(host("bin/velmor.dat")), stamp);
  }
  // Random bytes of a list's length.
  std::mt19937 random(20270103);
  // 19 x 87 + 1 bytes pass the length rule, so the refusal must come from the contents. The fixed
  // seed makes the 50 rounds the same on each run.
  for (int round = 0; round < 50; ++round) {
    std::vector<unsigned char> noise(19 * record_size + 1);
    for (unsigned char& byte : noise) byte = static_cast<unsigned char>(random());
    write_host("bin/velmor.dat", noise);
    EXPECT_EQ(load_events().reason(), "Invalid VELMOR.DAT file, invalid file ?? new version ??") << round;
    EXPECT_EQ(read_host("bin/velmor.dat"), noise);
  }
}

// What every road of the program writes loads: the add screen's events,
// the holiday fill's, the reminder's moves, a sync's numbers, and records
// of early versions (dates as seconds, handled marks of 0, text behind a
// description's end, a notice that begins before 1970).
TEST_F(DataFileTest, FilesOfEveryRoadLoad) {
  // Reference year and date are refused from 2070 on, so a day in 2069 puts the computed moves
  // close to the upper limit.
  set_today({2069, 20, 6});
  platform::MemoryConsole backend;  // the fill asks for it, showing nothing
  Console console{backend};
  install_console(&console);
  fill_holidays(0);
  // The installed pointer refers to a local object, so it is withdrawn as soon as the fill is
  // done.
  install_console(nullptr);
  // Notice 45 and reference year 1800 are the last accepted values: 46 and 1799 are refused in the
  // test above.
  event_list.insert(event("Birthday: Ann", today_day + 3, 45, 1800));
  // The opposite ends: no notice, reference year 2069, and 70 characters, the longest text that
  // leaves room for its terminator in the 71 bytes of a description. The characters lie outside
  // ASCII.
  event_list.insert(event(std::string(70, '\xDB').c_str(), today_day, 0, 2069));
  EventRecord moved = event("Moved", today_day - 3, 10);
  // The load refuses a record whose notify_date is not its date less its notice, so a move that
  // changed only one of these fields would make the whole saved file unreadable.
  set_remind_date(moved, next_week(moved.remind_date, today_day));
  event_list.insert(moved);
  moved = event("Next month", today_day - 30, 2);
  set_remind_date(moved, next_month(moved.remind_date, today_day));
  // Changing the notice has to carry notify_date along as well, for the same reason.
  lower_advance(moved, 1, today_day);
  event_list.insert(moved);
  moved = event("Next year", date_to_day(1, 7, 2068), 7);
  set_remind_date(moved, next_year(moved.remind_date, moved.description, today_day));
  event_list.insert(moved);
  EventRecord synced = event("Synced", today_day + 1, 10);
  // The largest number 16 bits can hold must not make the load refuse the record.
  synced.reserved = 65535;
  event_list.insert(synced);
  ASSERT_GT(event_list.event_count, 6);  // holidays among them
  event_list.data_changed = 1;
  ASSERT_EQ(save_events().reason(), "");
  // Sorted: events equal in date and notice change places at each load.
  std::vector<std::string> stored = listing(), back = loaded();
  std::sort(stored.begin(), stored.end());
  std::sort(back.begin(), back.end());
  ASSERT_EQ(back, stored);

  EventRecord seconds = event("seconds", 0, 3);
  seconds.remind_date = 725846400;
  seconds.notify_date = static_cast<std::int32_t>(725846400u - 3u * 86400u);
  EventRecord unhandled = event("unhandled", 9000, 0);
  EventRecord early = event("early in 1970", 10, 20);  // its notice field holds -10
  std::vector<unsigned char> old = bytes_of({seconds, unhandled, early}, true);
  old[75] = 1;  // the first one's handled mark
  // Offset 20 of the second record lies behind the terminator of "unhandled", which ends at offset
  // 9, and still inside the description. The load must neither refuse these bytes nor show them.
  std::memcpy(old.data() + record_size + 20, "behind the end", 14);
  write_host("bin/velmor.dat", old);
  EXPECT_EQ(loaded(), (std::vector<std::string>{"early in 1970@10/20", "seconds@8401/3", "unhandled@9000/0"}));
}

// Another copy's store that leaves the file's inode, size and times as
// they were (a store in the same second on a file system of whole seconds,
// on a reused inode) is merged all the same.
TEST_F(DataFileTest, AnotherCopysStoreIsSeenWhateverTheFileTimesSay) {
  // Loading this file gives the save its point of comparison: what differs on disk later was done
  // by the other copy, and what differs in the list was done here.
  write_host("bin/velmor.dat", bytes_of({event("Dentist", 100, 3), event("Plumber", 200, 3)}, true));
  ASSERT_EQ(load_events().reason(), "");
  const std::string path = host("bin/velmor.dat").string();
  struct stat before{};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  // The other copy changed the plumber's date and text, in place.
  const std::vector<unsigned char> theirs =
      bytes_of({event("Dentist", 100, 3), event("Painter", 250, 3)}, true);
  // Opened without truncation and overwritten in place, which keeps the inode. The new contents
  // have two records as before, so the size stays at 175 bytes.
  const int fd = ::open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::pwrite(fd, theirs.data(), theirs.size(), 0), static_cast<ssize_t>(theirs.size()));
  ::close(fd);
  // Puts back the access and modification times that the write has just changed.
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  struct stat after{};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  // These checks guard the test itself: if one of the values differed, the save could notice the
  // change from the file's status and the test would prove nothing.
  ASSERT_EQ(after.st_ino, before.st_ino);
  ASSERT_EQ(after.st_size, before.st_size);
  ASSERT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

  event_list.insert(event("Added here", 300, 3));
  event_list.data_changed = 1;
  ASSERT_EQ(save_events().reason(), "");
  EXPECT_TRUE(save_took_in_changes());
  // Plumber was untouched here, so the other copy's Painter takes its place, and the event added
  // here is kept beside it.
  EXPECT_EQ(loaded(), (std::vector<std::string>{"Dentist@100/3", "Painter@250/3", "Added here@300/3"}));
}

TEST_F(DataFileTest, DataFileThatCannotBeOpenedStopsTheLoad) {
  // A directory stands where the data file belongs, so the name exists but cannot be read as a
  // file.
  std::filesystem::create_directories(host("bin/velmor.dat"));
  const platform::Result loaded = load_events();
  EXPECT_EQ(loaded.reason(), "can't open file");
  EXPECT_EQ(loaded.cause(), std::strerror(EISDIR));  // the system's words, for velmor-cal to add
  // Callers must be able to tell this from an absent file, which loads as an empty list without an
  // error.
  EXPECT_FALSE(loaded.not_found());
}

TEST_F(DataFileTest, FileNamesAreFoundInAnyCase) {
  write_host("BIN/VELMOR.DAT", bytes_of({event("upper", 10, 0)}, true));
  EXPECT_EQ(loaded(), std::vector<std::string>{"upper@10/0"});
}

TEST_F(DataFileTest, SaveReplacesNamesInTheCaseTheyStandIn) {
  const std::vector<unsigned char> previous = bytes_of({event("upper", 10, 0)}, true);
  write_host("BIN/VELMOR.DAT", previous);
  write_host("BIN/Velmor.Bak", {'o'});
  fill(three_);
  event_list.data_changed = 1;
  ASSERT_EQ(save_events().reason(), "");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(host("BIN")))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  // The old backup went; the new one is a new name, written as the program writes it.
  EXPECT_EQ(names, (std::vector<std::string>{"VELMOR.DAT", "velmor.bak", "velmor.lck"}));
  EXPECT_EQ(read_host("BIN/VELMOR.DAT").size(), 262u);
  EXPECT_EQ(read_host("BIN/velmor.bak"), previous);
}

TEST_F(DataFileTest, FileNamedBinInAnyCaseStopsTheSave) {
  for (const char* name : {"bin", "BIN", "Bin"}) {
    write_host(name, {'x'});
    fill(three_);
    event_list.data_changed = 1;
    EXPECT_EQ(save_events().reason(),
                 "Can't Create \\bin directory, is disk write-protected?\n"
                 "                        filename already exists")
        << name;
    // The file that blocks the directory belongs to someone else as far as the save knows, so it
    // has to keep its contents.
    EXPECT_EQ(read_host(name), std::vector<unsigned char>{'x'}) << name;
    // Removed so that the next spelling is the only entry in the way.
    std::filesystem::remove(host(name));
  }
}

TEST_F(DataFileTest, UnchangedListTouchesNoFile) {
  event_list.insert(event("a", 10, 0));
  // Inserting does not set data_changed, so this save succeeds without writing and does not even
  // create the directory.
  EXPECT_EQ(save_events().reason(), "");
  EXPECT_FALSE(std::filesystem::exists(host("bin")));
}

TEST_F(DataFileTest, SaveWritesRecordsMarkedHandledAndTheEndByte) {
  fill(three_);
  event_list.data_changed = 1;
  ASSERT_EQ(save_events().reason(), "");
  const std::vector<unsigned char> file = read_host("bin/velmor.dat");
  ASSERT_EQ(file.size(), 262u);
  EXPECT_EQ(file.back(), 'X');
  std::vector<EventRecord> marked = three_;
  // Records are written with handled set to 1 while those in the list keep 0, so the expected
  // image needs the mark added. A later load clears it again.
  for (EventRecord& record : marked) record.handled = 1;
  EXPECT_EQ(file, bytes_of(marked, true));
  // There was no earlier data file, hence nothing to keep as a backup.
  EXPECT_FALSE(std::filesystem::exists(host("bin/velmor.bak")));
  for (EventNode* node = event_list.list_head->next; node; node = node->next) EXPECT_EQ(node->record.handled, 0);
  EXPECT_EQ(event_list.event_count, 3);
  EXPECT_EQ(event_list.data_changed, 1);  // the caller clears it
  EXPECT_EQ(loaded(), (std::vector<std::string>{"one@100/1", "two@200/2", "three@300/3"}));
}

TEST_F(DataFileTest, SaveKeepsThePreviousFileAsBackupAndStampsToday) {
  const std::vector<unsigned char> previous = bytes_of({event("old", 10, 0)}, true);
  write_host("bin/velmor.dat", previous);
  write_host("bin/velmor.bak", {'s', 't', 'a', 'l', 'e'});
  // Setting the old file back 40 days ensures that a date carried over from it cannot pass for
  // today's.
  std::filesystem::last_write_time(host("bin/velmor.dat"),
                                   std::filesystem::last_write_time(host("bin/velmor.dat")) -
                                       std::chrono::hours(24 * 40));
  fill(three_);
  event_list.data_changed = 1;
  // The file system's clock: the day before and after the save, which may
  // straddle midnight.
  auto local_day = [] {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_mon counts from 0 and tm_year from 1900, so both are shifted to match the fields of
    // FileDate.
    return std::vector<int>{local.tm_mday, local.tm_mon + 1, local.tm_year + 1900};
  };
  const std::vector<int> before = local_day();
  ASSERT_EQ(save_events().reason(), "");
  const std::vector<int> after = local_day();
  EXPECT_EQ(read_host("bin/velmor.bak"), previous);
  EXPECT_EQ(read_host("bin/velmor.dat").size(), 262u);
  EXPECT_FALSE(std::filesystem::exists(host("bin/velmor.new")));

  const platform::ResultOf<platform::FileHandle> file = platform::open_read(event_list.data_path);
  ASSERT_TRUE(file.ok()) << file.reason();
  const platform::ResultOf<platform::FileDate> dated = platform::get_file_date(file.value());
  ASSERT_TRUE(dated.ok());
  const platform::FileDate stamp = dated.value();
  platform::close_after(file.value());
  const std::vector<int> stamped{stamp.day, stamp.month, stamp.year};
  EXPECT_TRUE(stamped == before || stamped == after)
      << stamp.day << "." << stamp.month << "." << stamp.year;
}

TEST_F(DataFileTest, EmptiedListGivesAnEmptyFile) {
  const std::vector<unsigned char> previous = bytes_of(three_, true);
  write_host("bin/velmor.dat", previous);
  ASSERT_EQ(load_events().reason(), "");
  event_list.clear();
  event_list.data_changed = 1;
  ASSERT_EQ(save_events().reason(), "");
  EXPECT_TRUE(std::filesystem::exists(host("bin/velmor.dat")));
  // Without records the closing byte is left out too, giving 0 bytes and not 1. The length rule
  // accepts either as an empty list.
  EXPECT_EQ(read_host("bin/velmor.dat").size(), 0u);
  EXPECT_EQ(read_host("bin/velmor.bak"), previous);
}

TEST_F(DataFileTest, ReadOnlyDataFileIsSavedAndLosesTheBit) {
  write_host("bin/velmor.dat", bytes_of({event("old", 10, 0)}, true));
  write_host("bin/velmor.bak", {});
  ASSERT_TRUE(platform::set_read_only(event_list.data_path).ok());
  ASSERT_TRUE(platform::set_read_only(event_list.backup_path).ok());
  fill(three_);
  event_list.data_changed = 1;
  ASSERT_EQ(save_events().reason(), "");
  // Neither the new data file nor the new backup may inherit the read-only state of the file it
  // replaces.
  for (const char* path : {event_list.data_path, event_list.backup_path}) {
    const platform::ResultOf<bool> read_only = platform::get_read_only(path);
    EXPECT_TRUE(read_only.ok() && !read_only.value()) << path;
  }
  EXPECT_EQ(read_host("bin/velmor.dat").size(), 262u);
}

// The backup is a convenience the program never reads: a velmor.bak that
// cannot be replaced does not keep the user's changes out of the data file.
TEST_F(DataFileTest, BackupThatCannotBeReplacedDoesNotStopTheSave) {
  write_host("bin/velmor.dat", bytes_of({event("old", 10, 0)}, true));
  // A directory with something in it can be neither replaced by renaming a file onto it nor
  // removed as an empty one, and its upper-case name must be recognised as the backup's.
  std::filesystem::create_directories(host("bin/VELMOR.BAK/inside"));
  fill(three_);
  event_list.data_changed = 1;
  EXPECT_EQ(save_events().reason(), "");
  EXPECT_EQ(read_host("bin/velmor.dat").size(), 262u);
  EXPECT_EQ(loaded(), (std::vector<std::string>{"one@100/1", "two@200/2", "three@300/3"}));
  EXPECT_TRUE(std::filesystem::is_directory(host("bin/VELMOR.BAK/inside")));
  EXPECT_FALSE(std::filesystem::exists(host("bin/velmor.new")));
}

TEST_F(DataFileTest, LeftoverOfAnInterruptedSaveGivesWay) {
  write_host("bin/velmor.dat", bytes_of({event("old", 10, 0)}, true));
  write_host("bin/VELMOR.NEW", {'h', 'a', 'l', 'f'});
  // The leftover differs in case and is read-only, so the save has to find it under its own
  // spelling and cannot count on opening it for writing.
  std::filesystem::permissions(host("bin/VELMOR.NEW"), std::filesystem::perms::owner_read);
  fill(three_);
  event_list.data_changed = 1;
  ASSERT_EQ(save_events().reason(), "");
  EXPECT_EQ(loaded(), (std::vector<std::string>{"one@100/1", "two@200/2", "three@300/3"}));
  EXPECT_FALSE(std::filesystem::exists(host("bin/VELMOR.NEW")));
  EXPECT_FALSE(std::filesystem::exists(host("bin/velmor.new")));
}

TEST_F(DataFileTest, MissingBinDirectoryIsCreated) {
  fill(three_);
  event_list.data_changed = 1;
  ASSERT_EQ(save_events().reason(), "");
  EXPECT_TRUE(std::filesystem::is_directory(host("bin")));
}

// The whole data folder removed while the program runs (rm -rf ~/.local):
// the store makes it again, private as at the first start; only a folder
// that cannot be made is an error.
TEST_F(DataFileTest, DataFolderRemovedWhileRunningIsMadeAgain) {
  fill(three_);
  event_list.data_changed = 1;
  ASSERT_EQ(save_events().reason(), "");
  ASSERT_EQ(load_events().reason(), "");
  // This takes away the data file that was just loaded. Its absence must not count as another
  // copy's deletion of the three events, so the next save has to write four.
  std::filesystem::remove_all(home_);
  event_list.insert(event("four", 400, 4));
  event_list.data_changed = 1;
  ASSERT_EQ(save_events().reason(), "");
  EXPECT_EQ(loaded().size(), 4u);
  // The permission bits must equal the owner's exactly, with none for group or others.
  EXPECT_EQ(std::filesystem::status(host("")).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);

  std::filesystem::remove_all(home_);
  std::ofstream(home_) << "not a folder";  // where the drive's folder must go
  event_list.data_changed = 1;
  // Unlike a file named bin, this failure has no second line about an existing name.
  EXPECT_EQ(save_events().reason(), "Can't create \\bin directory, is disk write-protected?");
}

TEST_F(DataFileTest, ListsLongerThan2002EventsAreSavedWhole) {
  event_list.clear();
  EventNode* start = event_list.list_head;
  for (int i = 0; i < 40000; ++i) {
    // Each day gets three events with notices 0, 1 and 2, for example day 1 for the first three
    // and day 13334 for the last. No two are equal, so the load drops none as duplicates and the
    // count can be compared exactly.
    event_list.insert_from(start, event("many", 1 + i / 3, static_cast<std::int16_t>(i % 3)));
  }
  ASSERT_EQ(event_list.event_count, 40000);
  event_list.data_changed = 1;
  ASSERT_EQ(save_events().reason(), "");
  EXPECT_EQ(read_host("bin/velmor.dat").size(), 40000u * record_size + 1);
  ASSERT_EQ(load_events().reason(), "");
  EXPECT_EQ(event_list.event_count, 40000);
}

// Every file-system call of a save fails in turn, once as an error and once
// as a kill of the process; after each the data file loads cleanly and holds
// either the old list or the new one, and a save that reports success holds
// the new one; the backup is the old list, or, when the failed call was one
// of the backup's, the backup as it stood or none, never a part of a file.
class CrashSafetyTest : public DataFileTest {
 protected:
  // Both listings are taken from the list after filling it, so they can be compared directly with
  // what a load returns.
  void SetUp() override {
    DataFileTest::SetUp();
    for (int i = 0; i < 800; ++i) {  // more than one write of the save
      // The remainder keeps the notice within 0 to 45, the range the load accepts. The 800 records
      // make 69601 bytes.
      new_list_.push_back(event("new", 1000 + i, static_cast<std::int16_t>(i % 46)));
    }
    fill(three_);
    old_ = listing();
    fill(new_list_);
    new_ = listing();
  }

  // This copy loaded the three events and holds the new list instead.
  void start_state() {
    // Clearing the whole folder removes what an earlier round left behind, so each save starts
    // from the same files and makes the same calls.
    std::filesystem::remove_all(host("bin"));
    write_host("bin/velmor.dat", bytes_of(three_, true));
    write_host("bin/velmor.bak", older_);
    ASSERT_EQ(load_events().reason(), "");
    fill(new_list_);
    event_list.data_changed = 1;
  }

  // The counter is read after the starting state is set up, so only the save's own calls are
  // counted. The result bounds the loops of the tests that fail or kill each call.
  long calls_of_one_save() {
    start_state();
    long before = platform::file_system_calls();
    EXPECT_EQ(save_events().reason(), "");
    return platform::file_system_calls() - before;
  }

  void expect_old_or_new(bool reported_success) {
    // Disarms the failure first, as the load and the checks below make file-system calls of their
    // own.
    platform::arm_failure(0);
    std::vector<std::string> now = loaded();
    EXPECT_TRUE(now == old_ || now == new_) << now.size() << " events";
    // A failed save may still leave the new list, since a call after the rename can be the one
    // that fails. Only reported success narrows the outcome to one list.
    if (reported_success) {
      EXPECT_EQ(now, new_);
    }
    const std::vector<unsigned char> backup = read_host("bin/velmor.bak");
    EXPECT_TRUE(backup == bytes_of(three_, true) || backup == older_ ||
                !std::filesystem::exists(host("bin/velmor.bak")));
  }

  // Whatever the broken save left on disk, the next one has to succeed and store the complete
  // list.
  void expect_later_save_works() {
    fill(new_list_);
    event_list.data_changed = 1;
    EXPECT_EQ(save_events().reason(), "");
    EXPECT_EQ(loaded(), new_);
  }

  std::vector<EventRecord> new_list_;
  std::vector<std::string> old_, new_;
  const std::vector<unsigned char> older_ = {'o', 'l', 'd', 'e', 'r'};
};

TEST_F(CrashSafetyTest, FailingEachCall) {
  long calls = calls_of_one_save();
  // Guards against a counter that hardly counts: with no calls the loop would not run and the test
  // would pass without checking anything.
  ASSERT_GT(calls, 8);
  for (long n = 1; n <= calls; ++n) {
    SCOPED_TRACE("failing call " + std::to_string(n));
    start_state();
    // Armed after the starting state is ready, so that call n is the nth call of the save and not
    // of the preparation.
    platform::arm_failure(n);
    const platform::Result message = save_events();
    // Shows that the save really reached call n; otherwise the round would only have tested an
    // undisturbed save.
    EXPECT_TRUE(platform::failure_fired());
    expect_old_or_new(message.ok());
    expect_later_save_works();
  }
}

// A kill cannot show a missing flush: the disk may keep a rename whose file
// never reached it. The order of the calls does: the new file is written
// whole and synced before it takes the data file's name, and the directory
// that holds the name is synced after the rename.
TEST_F(CrashSafetyTest, NewFileSyncedBeforeTheRenameAndTheDirectoryAfter) {
  start_state();
  std::vector<std::string> log;
  platform::record_calls(&log);
  const platform::Result message = save_events();
  // Recording stops before the first assertion, because a failing one leaves the function and the
  // log it points to would be gone.
  platform::record_calls(nullptr);
  ASSERT_TRUE(message) << message.reason();
  std::vector<std::vector<std::string>> calls;
  std::string all;
  for (const std::string& line : log) {
    std::istringstream words(line);
    // Splits each line at white space into the call's name and its operands, which works as long
    // as the paths contain no blanks. A rename gives three words: the call, the old name and the
    // new name.
    calls.emplace_back(std::istream_iterator<std::string>(words), std::istream_iterator<std::string>());
    all += line + "\n";
  }
  auto is = [&](std::size_t i, const char* call, const std::string& first) {
    return calls[i].size() >= 2 && calls[i][0] == call && calls[i][1] == first;
  };
  // The size of the log stands for not found. The loop keeps the last match if there are several.
  std::size_t rename = calls.size();
  for (std::size_t i = 0; i < calls.size(); ++i)
    if (calls[i][0] == "rename" && calls[i].size() == 3 && calls[i][2] == event_list.data_path) rename = i;
  ASSERT_LT(rename, calls.size()) << "no rename onto the data file:\n" << all;
  const std::string new_file = calls[rename][1];
  std::size_t create = rename;
  // Walks back from the rename to the nearest creation of the file being renamed. It also ends at
  // index 0, so the assertion below has to confirm that the entry really matches.
  while (create > 0 && !is(--create, "create", new_file)) {}
  ASSERT_TRUE(is(create, "create", new_file)) << all;
  const std::string handle = calls[create][2];
  std::size_t last_write = 0, sync = 0;
  // Follows the handle from creation to close. Index 0 can mean "not seen yet" for both variables,
  // since the entries examined come after the creation and so have higher indexes.
  for (std::size_t i = create + 1; i < calls.size(); ++i) {
    if (is(i, "write", handle) && sync == 0) last_write = i;
    if (is(i, "write", handle) && sync != 0) ADD_FAILURE() << "written after its sync:\n" << all;
    if (is(i, "sync", handle) && sync == 0) sync = i;
    // Stopping here keeps a later file that is given the same handle from being mistaken for this
    // one.
    if (is(i, "close", handle)) break;
  }
  // If no write was seen, last_write is still 0 and cannot exceed create, so this fails as it
  // should.
  EXPECT_GT(last_write, create) << all;
  EXPECT_GT(sync, last_write) << "the new file is not synced after its last write:\n" << all;
  EXPECT_LT(sync, rename) << "the new file is not synced before the rename:\n" << all;
  std::size_t directory = rename;
  while (++directory < calls.size() && !is(directory, "sync_directory", event_list.data_dir)) {}
  EXPECT_LT(directory, calls.size()) << "the directory is not synced after the rename:\n" << all;
}

TEST_F(CrashSafetyTest, KilledAtEachCall) {
  long calls = calls_of_one_save();
  for (long n = 1; n <= calls; ++n) {
    SCOPED_TRACE("killed at call " + std::to_string(n));
    start_state();
    // The child gets a copy of the prepared list and of the loaded state, so ending it inside the
    // save leaves the parent's memory untouched. Only the files are shared.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      platform::arm_failure(n, true);
      (void)save_events();  // ended inside by the armed failure
      // Reached only if the save was not ended at call n. _exit skips the exit handlers and
      // buffered output inherited from the test program.
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // The armed kill ends the process with 86, which tells it apart from the 0 of a save that ran
    // to its end.
    EXPECT_EQ(WEXITSTATUS(status), 86);
    // The child had no chance to report success, so either list is acceptable here.
    expect_old_or_new(false);
    expect_later_save_works();  // a leftover new file is no obstacle
  }
}

}  // namespace
