// The roads around the save: two copies saving at once, a list kept behind
// a symbolic link or with its own mode, odd entries under the list's names,
// and the leftovers of a killed save. Each ends with a fresh load giving a
// complete list.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "platform/terminal/terminal_session.h"
#include "store_fixture.h"

using namespace store;

namespace {

namespace fs = std::filesystem;

std::vector<EventRecord> many(const char* text, int count) {
  std::vector<EventRecord> out;
  for (int i = 0; i < count; ++i) out.push_back(make_event(text, 1000 + i, static_cast<std::int16_t>(i % 46)));
  return out;
}

class SaveSafetyTest : public StoreTest {
 protected:
  static std::vector<unsigned char> bytes_of(const std::vector<EventRecord>& records) {
    std::vector<unsigned char> out;
    for (const EventRecord& record : records) {
      unsigned char bytes[record_size];
      encode_record(record, bytes);
      out.insert(out.end(), bytes, bytes + record_size);
    }
    if (!records.empty()) out.push_back('X');
    return out;
  }

  // As a save writes them: each record marked handled in the file.
  static std::vector<unsigned char> saved_bytes(std::vector<EventRecord> records) {
    for (EventRecord& record : records) record.handled = 1;
    return bytes_of(records);
  }

  static void fill(const std::vector<EventRecord>& records) {
    event_list.clear();
    for (const EventRecord& record : records) event_list.insert(record);
  }

  static std::vector<std::string> listing_of(const std::vector<EventRecord>& records) {
    fill(records);
    return listing();
  }

  // Saves the list.
  static platform::Result save(const std::vector<EventRecord>& records) {
    fill(records);
    event_list.data_changed = 1;
    return save_events();
  }

  std::vector<std::string> fresh_load() {
    const platform::Result message = load_events();
    EXPECT_TRUE(message) << message.reason();
    return listing();
  }

  // Names in bin that a save wrote and did not take away.
  std::vector<std::string> leftovers(const fs::path& dir) const {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(dir)) {
      std::string name = entry.path().filename().string();
      if (name.find(".new") != std::string::npos) out.push_back(name);
    }
    return out;
  }

  static unsigned mode_of(const fs::path& path) {
    struct stat info{};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
  }

  static ino_t inode_of(const fs::path& path) {
    struct stat info{};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_ino;
  }

  const std::vector<EventRecord> old_ = many("old", 3);
  const std::vector<EventRecord> first_ = many("first copy", 900);  // more than one write
  const std::vector<EventRecord> second_ = many("second copy", 5);
};

// The second copy's save starts at one call of the first copy's save; the
// first waits a moment for it (it cannot end while the lock is held) and
// goes on.
long start_second_at = 0;
std::vector<EventRecord>* second_list = nullptr;
pid_t second_copy = 0;

void start_second_copy(long call) {
  if (call != start_second_at || second_copy != 0) return;
  second_copy = fork();
  if (second_copy == 0) {
    // A copy of the program of its own: not the first's lock descriptor.
    for (int fd = 3; fd < 1024; ++fd) close(fd);
    platform::set_call_hook(nullptr);
    event_list.clear();
    for (const EventRecord& record : *second_list) event_list.insert(record);
    event_list.data_changed = 1;
    _exit(save_events().ok() ? 0 : 1);
  }
  for (int waited = 0; waited < 100; waited += 5) {
    int status = 0;
    if (waitpid(second_copy, &status, WNOHANG) == second_copy) {
      second_copy = -status - 1;  // ended: its status kept
      return;
    }
    poll(nullptr, 0, 5);
  }
}

int second_copy_status() {
  int status = 0;
  if (second_copy < 0) {
    status = -second_copy - 1;
  } else if (waitpid(second_copy, &status, 0) != second_copy) {
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Both copies loaded the old list and replaced it with one of their own.
TEST_F(SaveSafetyTest, TwoCopiesSavingAtOnceKeepBothConfirmedLists) {
  auto load_old = [this] {
    fs::remove_all(host("bin"));
    write_host("bin/velmor.dat", bytes_of(old_));
    ASSERT_EQ(load_events().reason(), "");
  };
  load_old();
  long before = platform::file_system_calls();
  ASSERT_EQ(save(first_).reason(), "");
  const long calls = platform::file_system_calls() - before;
  std::vector<EventRecord> second = second_;
  second_list = &second;
  std::vector<EventRecord> both = first_;
  both.insert(both.end(), second_.begin(), second_.end());
  std::vector<std::string> both_listing = listing_of(both);
  std::sort(both_listing.begin(), both_listing.end());
  for (long n = 1; n <= calls; ++n) {
    SCOPED_TRACE("the second copy starts at call " + std::to_string(n));
    load_old();
    start_second_at = platform::file_system_calls() + n;
    second_copy = 0;
    platform::set_call_hook(start_second_copy);
    const platform::Result message = save(first_);
    platform::set_call_hook(nullptr);
    ASSERT_NE(second_copy, 0);
    EXPECT_TRUE(message) << message.reason();
    EXPECT_EQ(second_copy_status(), 0) << "the second copy's save failed";
    // Both saves were confirmed: the data file holds the events of both,
    // the backup the list of the save that came first, each complete, and
    // the backup is a file of its own.
    std::vector<std::string> now = fresh_load();
    std::sort(now.begin(), now.end());
    EXPECT_EQ(now, both_listing) << now.size() << " events";
    std::vector<unsigned char> backup = read_host("bin/velmor.bak");
    EXPECT_TRUE(backup == saved_bytes(first_) || backup == saved_bytes(second_))
        << backup.size() << " bytes";
    EXPECT_NE(inode_of(host("bin/velmor.bak")), inode_of(host("bin/velmor.dat")));
    EXPECT_EQ(leftovers(host("bin")), std::vector<std::string>{});
  }
}

// Whether another copy could take the lock now: a description of its own
// conflicts with the save's even within one process.
std::string lock_file;
std::vector<bool> held_at_call;

void note_lock_held(long) {
  int fd = ::open(lock_file.c_str(), O_RDWR | O_CLOEXEC);
  bool held = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  if (fd >= 0) ::close(fd);
  held_at_call.push_back(held);
}

// The checks that the data directory is there come before the lock, which
// lives in it; from the first look at the list's files to the last sync the
// lock is held, and it is let go before the caller asks the user anything.
TEST_F(SaveSafetyTest, LockIsHeldFromTheFirstLookAtTheFilesToTheLastSync) {
  write_host("bin/velmor.dat", bytes_of(old_));
  write_host("bin/velmor.lck", {});
  lock_file = host("bin/velmor.lck");
  std::vector<std::string> log;
  platform::record_calls(&log);
  held_at_call.clear();
  platform::set_call_hook(note_lock_held);
  const platform::Result message = save(first_);
  platform::set_call_hook(nullptr);
  platform::record_calls(nullptr);
  ASSERT_TRUE(message) << message.reason();
  ASSERT_FALSE(log.empty());
  ASSERT_TRUE(log.back().starts_with("sync_directory")) << log.back();
  const auto first_held = std::find(held_at_call.begin(), held_at_call.end(), true);
  ASSERT_NE(first_held, held_at_call.end()) << "no lock during the save";
  EXPECT_LE(first_held - held_at_call.begin(), 4) << "the lock came late";
  EXPECT_TRUE(std::all_of(first_held, held_at_call.end(), [](bool held) { return held; }))
      << "the lock was let go in the middle of the save";
  held_at_call.clear();
  note_lock_held(0);
  EXPECT_FALSE(held_at_call.back()) << "the lock outlived the save";
}

// A file size limit makes the write fail (SIGXFSZ ends nothing): the save
// reports it, and the list and its backup stay as they were.
TEST_F(SaveSafetyTest, FileSizeLimitDuringTheSaveIsReported) {
  write_host("bin/velmor.dat", bytes_of(old_));
  write_host("bin/velmor.bak", bytes_of(second_));
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    platform::terminal_session::install_handlers();
    rlimit limit{4096, 4096};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
    const platform::Result message = save(first_);  // about 78 KB
    _exit(message.reason() == "can't create/write data file, is disk write-protected?"
              ? 0
              : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the save did not report the failed write";
  EXPECT_EQ(read_host("bin/velmor.dat"), bytes_of(old_));
  EXPECT_EQ(read_host("bin/velmor.bak"), bytes_of(second_));
  EXPECT_EQ(leftovers(host("bin")), std::vector<std::string>{});
  EXPECT_EQ(fresh_load(), listing_of(old_));
}

TEST_F(SaveSafetyTest, SymlinkedListIsSavedWhereTheLinkPoints) {
  struct Case {
    const char* name;
    bool relative;
    bool chained;
  };
  for (const Case& c : {Case{"absolute link", false, false}, Case{"relative link", true, false},
                        Case{"link to a link", false, true}}) {
    SCOPED_TRACE(c.name);
    fs::remove_all(host("bin"));
    fs::remove_all(fs::path(home_) / "synced");
    const fs::path target = fs::path(home_) / "synced" / "events.dat";
    write_host("../synced/events.dat", bytes_of(old_));
    fs::create_directories(host("bin"));
    fs::path points_to = c.relative ? fs::path("../../synced/events.dat") : target;
    if (c.chained) {
      fs::create_symlink(target, host("bin/middle"));
      points_to = "middle";
    }
    fs::create_symlink(points_to, host("bin/velmor.dat"));
    ASSERT_EQ(fresh_load(), listing_of(old_));

    ASSERT_EQ(save(second_).reason(), "");
    EXPECT_TRUE(fs::is_symlink(host("bin/velmor.dat")));
    EXPECT_EQ(fs::read_symlink(host("bin/velmor.dat")), points_to);
    EXPECT_EQ(read_host("../synced/events.dat"), saved_bytes(second_));
    EXPECT_FALSE(fs::is_symlink(host("bin/velmor.bak")));
    EXPECT_EQ(read_host("bin/velmor.bak"), bytes_of(old_));
    EXPECT_EQ(leftovers(host("bin")), std::vector<std::string>{});
    EXPECT_EQ(leftovers(target.parent_path()), std::vector<std::string>{});
    EXPECT_EQ(fresh_load(), listing_of(second_));
  }
}

TEST_F(SaveSafetyTest, NewFileKeepsTheOldFilesPermissionBits) {
  struct Case {
    unsigned before, after;
  };
  // Writable for the owner afterwards, as a save always left the file.
  for (const Case& c : {Case{0600, 0600}, Case{0640, 0640}, Case{0604, 0604}, Case{0400, 0600},
                        Case{0444, 0644}}) {
    SCOPED_TRACE(std::to_string(c.before));
    fs::remove_all(host("bin"));
    write_host("bin/velmor.dat", bytes_of(old_));
    ASSERT_EQ(::chmod(host("bin/velmor.dat").c_str(), c.before), 0);
    ASSERT_EQ(load_events().reason(), "");
    ASSERT_EQ(save(second_).reason(), "");
    EXPECT_EQ(mode_of(host("bin/velmor.dat")), c.after);
    EXPECT_EQ(fresh_load(), listing_of(second_));
  }
}

// A FIFO would block the start for ever; any entry but a regular file is
// refused without waiting, at the load and at the save, and left standing.
TEST_F(SaveSafetyTest, DataFileThatIsNoRegularFileIsRefusedAtOnce) {
  struct Case {
    const char* name;
    void (*make)(const fs::path& bin);
  };
  const std::vector<Case> cases = {
      {"a FIFO", [](const fs::path& bin) { ::mkfifo((bin / "velmor.dat").c_str(), 0600); }},
      {"a link to a FIFO",
       [](const fs::path& bin) {
         ::mkfifo((bin / "pipe").c_str(), 0600);
         fs::create_symlink("pipe", bin / "velmor.dat");
       }},
      {"a directory", [](const fs::path& bin) { fs::create_directories(bin / "velmor.dat/inside"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(host("bin"));
    fs::create_directories(host("bin"));
    c.make(host("bin"));
    const auto kind = fs::symlink_status(host("bin/velmor.dat")).type();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      alarm(10);  // a blocking open ends the child: the test fails, not hangs
      const platform::Result message = load_events();
      _exit(message.reason() == "can't open file" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the load blocked";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(save(second_).reason(), "can't open file");
    EXPECT_EQ(fs::symlink_status(host("bin/velmor.dat")).type(), kind);
    EXPECT_EQ(leftovers(host("bin")), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(host("bin/velmor.bak")));
  }
}

TEST_F(SaveSafetyTest, EntriesThatAreNotOursAreLeftAlone) {
  struct Case {
    const char* name;
    void (*make)(const fs::path& bin);
    const char* kept;  // the entry that must stand unchanged afterwards
    bool backup_made;
  };
  const std::vector<Case> cases = {
      {"directory velmor.new", [](const fs::path& bin) { fs::create_directories(bin / "velmor.new/inside"); },
       "velmor.new/inside", true},
      {"read-only directory velmor.bak",
       [](const fs::path& bin) {
         fs::create_directories(bin / "velmor.bak");
         ::chmod((bin / "velmor.bak").c_str(), 0555);
       },
       "velmor.bak", false},
      {"velmor.bak a link to another file",
       [](const fs::path& bin) {
         std::ofstream(bin / "other") << "other";
         fs::create_symlink("other", bin / "velmor.bak");
       },
       "other", false},
      {"a FIFO velmor.lck", [](const fs::path& bin) { ::mkfifo((bin / "velmor.lck").c_str(), 0600); },
       "velmor.lck", true},
      {"a user's file that only starts like ours",
       [](const fs::path& bin) { std::ofstream(bin / "velmor.newsletter") << "news"; }, "velmor.newsletter",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(host("bin"));
    write_host("bin/velmor.dat", bytes_of(old_));
    c.make(host("bin"));
    const unsigned mode = mode_of(host("bin") / c.kept);
    const bool regular = fs::is_regular_file(fs::symlink_status(host("bin") / c.kept));
    const std::vector<unsigned char> content = regular ? read_host(std::string("bin/") + c.kept)
                                                       : std::vector<unsigned char>{};
    ASSERT_EQ(load_events().reason(), "");
    ASSERT_EQ(save(second_).reason(), "");
    EXPECT_EQ(fresh_load(), listing_of(second_));
    EXPECT_EQ(mode_of(host("bin") / c.kept), mode);
    if (regular) {
      EXPECT_EQ(read_host(std::string("bin/") + c.kept), content);
    }
    if (c.backup_made) {
      EXPECT_EQ(read_host("bin/velmor.bak"), bytes_of(old_));
    }
    ::chmod(host("bin/velmor.bak").c_str(), 0755);  // removable again
  }
}

std::vector<std::string> child_log;

// Ends the process at the call after the new file's first write.
void kill_after_first_write(long) {
  for (const std::string& line : child_log)
    if (line.starts_with("write")) _exit(86);
}

// A save killed after its new file was made leaves that file; the next save
// removes it, whatever its suffix, and writes its own.
TEST_F(SaveSafetyTest, LeftoverOfAKilledSaveIsRemovedByTheNextSave) {
  write_host("bin/velmor.dat", bytes_of(old_));
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    fill(first_);
    event_list.data_changed = 1;
    platform::record_calls(&child_log);
    platform::set_call_hook(kill_after_first_write);
    (void)save_events();  // killed after its first write
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 86);
  ASSERT_EQ(leftovers(host("bin")).size(), 1u) << "no new file left by the kill";
  write_host("bin/VELMOR.NEW", {'o', 'l', 'd'});  // an older version's leftover
  ASSERT_EQ(save(second_).reason(), "");
  EXPECT_EQ(leftovers(host("bin")), std::vector<std::string>{});
  EXPECT_EQ(fresh_load(), listing_of(second_));
}

}  // namespace
