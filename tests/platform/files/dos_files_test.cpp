/*
 * Runs the DOS-style file calls against a host directory that stands for drive C: and checks both
 * sides. Calls take names with a drive letter and backslashes, while the fixture's host(),
 * write_host() and read_host() prepare or inspect the same files under their host paths. Where the
 * kind of failure matters, not_found() tells a missing name from other errors, and reason() is
 * compared with the system's own text for an errno. The current drive and directory, the
 * drive-making switch and an armed failure outlast the call that sets them, so the order of calls
 * within a case matters.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/dos_files.h"
#include "platform/files/file_test_controls.h"
#include "platform/files/host_files.h"
#include "tests/support/temp_drive_test.h"

namespace {

namespace fs = std::filesystem;

using DosFilesTest = TempDriveTest;

TEST_F(DosFilesTest, DriveCIsMadePrivateOnFirstNeed) {
  EXPECT_FALSE(fs::exists(host("")));
  // Asking for the root is enough to make the directory, so the check that it is absent has to
  // come first.
  EXPECT_EQ(platform::drive_root('c'), home_ + "/velmor");
  struct stat info{};
  ASSERT_EQ(stat(host("").c_str(), &info), 0);
  // The mask drops the file type bits and leaves the permissions: all for the owner, none for
  // group or others.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

// The installer's checks look at a drive that is not there yet without
// making it: its files are missing, its space is that of its parent's disk.
TEST_F(DosFilesTest, DriveLookedAtButNotMade) {
  platform::set_drive_making(false);
  const platform::ResultOf<platform::FileHandle> autoexec = platform::open_read("C:\\AUTOEXEC.BAT");
  EXPECT_FALSE(autoexec.ok());
  EXPECT_TRUE(autoexec.not_found());
  EXPECT_EQ(autoexec.value(), -1);  // never standard input's 0, if read by mistake
  EXPECT_FALSE(platform::file_exists("C:\\AUTOEXEC.001"));
  EXPECT_GT(platform::free_space('C').value(), 0);
  EXPECT_FALSE(fs::exists(host("")));
  // The root was still absent one line earlier, so with making allowed again make_directory has to
  // create it on the way to BIN.
  platform::set_drive_making(true);
  EXPECT_TRUE(platform::make_directory("C:\\BIN").ok());
  EXPECT_TRUE(fs::is_directory(host("BIN")));
}

TEST_F(DosFilesTest, HomeServesWhenXdgIsEmpty) {
  setenv("XDG_DATA_HOME", "", 1);
  setenv("HOME", home_.c_str(), 1);
  // The reset comes after both variables are set, so that the next root is worked out from them;
  // an empty XDG_DATA_HOME then counts as unset.
  platform::reset_drives();
  EXPECT_EQ(platform::drive_root('C'), home_ + "/.local/share/velmor");
}

TEST_F(DosFilesTest, OtherDrivesAreNotReady) {
  const platform::ResultOf<platform::FileHandle> on_a = platform::open_read("A:\\velmor.dat");
  EXPECT_FALSE(on_a.ok());
  EXPECT_FALSE(on_a.not_found());  // a drive not ready is no missing file
  EXPECT_EQ(on_a.reason(), std::strerror(ENXIO));
  EXPECT_FALSE(platform::create_new_file("D:x.tmp").ok());
  EXPECT_FALSE(platform::make_directory("A:\\bin").ok());
  EXPECT_FALSE(platform::free_space('A').ok());
  EXPECT_GT(platform::free_space('C').value(), 0);
  // Drive A: can be made current although nothing on it opens, which is why the bare name x.tmp
  // fails below.
  ASSERT_TRUE(platform::set_current_drive('a'));
  EXPECT_EQ(platform::current_drive(), 'A');
  EXPECT_FALSE(platform::create_new_file("x.tmp").ok());  // relative to the current drive
}

TEST_F(DosFilesTest, NamesMatchInAnyCaseAndNewOnesKeepTheirCase) {
  write_host("Bin/Velmor.Dat", {'1'});
  const platform::ResultOf<std::string> path = platform::host_path("c:\\BIN\\velmor.dat");
  ASSERT_TRUE(path.ok());
  // The host path carries the case found on disk, not the case typed: BIN\velmor.dat comes back as
  // Bin/Velmor.Dat.
  EXPECT_EQ(path.value(), host("Bin/Velmor.Dat").string());
  EXPECT_TRUE(platform::file_exists("C:/bin/VELMOR.DAT"));
  EXPECT_TRUE(platform::is_directory("C:\\BIN"));

  // Each part of the name is matched by itself: bIn finds the existing Bin, while New.TXT matches
  // nothing and is created as typed.
  const platform::ResultOf<platform::FileHandle> file = platform::create_file("C:\\bIn\\New.TXT");
  ASSERT_TRUE(file.ok()) << file.reason();
  EXPECT_GE(file.value(), 0);
  EXPECT_TRUE(platform::close_file(file.value()).ok());
  EXPECT_TRUE(fs::exists(host("Bin/New.TXT")));
}

TEST_F(DosFilesTest, DotDotStopsAtTheRoot) {
  // The first two ".." stay at the root, "." is dropped, and x is entered and left again, which
  // leaves bin/velmor.dat. None of these names exists on the drive, so a path resolves without its
  // file.
  const platform::ResultOf<std::string> path = platform::host_path("C:\\..\\..\\bin\\.\\x\\..\\velmor.dat");
  ASSERT_TRUE(path.ok());
  EXPECT_EQ(path.value(), host("bin/velmor.dat").string());
  EXPECT_FALSE(platform::host_path("1:\\velmor.dat").ok());  // no such drive letter
}

TEST_F(DosFilesTest, CurrentDirectoryIsPerDriveAndServesRelativeNames) {
  write_host("BIN/a.txt", {'a'});
  char text[85];
  ASSERT_TRUE(platform::current_directory(text, sizeof text));
  EXPECT_STREQ(text, "C:\\");
  ASSERT_TRUE(platform::change_directory("c:\\bin").ok());
  ASSERT_TRUE(platform::current_directory(text, sizeof text));
  // The directory is reported as it is stored, BIN, though it was entered as bin; only the root
  // ends in a backslash.
  EXPECT_STREQ(text, "C:\\BIN");
  EXPECT_TRUE(platform::file_exists("A.TXT"));
  // Without a backslash after the colon the name is relative to the current directory of C:, so
  // this is the same BIN/a.txt.
  EXPECT_TRUE(platform::file_exists("C:a.txt"));
  EXPECT_EQ(platform::change_directory("A.TXT").reason(), std::strerror(ENOTDIR));  // a file, not a directory
  EXPECT_TRUE(platform::change_directory("missing").not_found());
  // "C:\BIN" has six characters and needs a seventh byte for its ending NUL, so a buffer of six is
  // refused rather than given a cut path.
  EXPECT_FALSE(platform::current_directory(text, 6));
  ASSERT_TRUE(platform::change_directory("..").ok());
  ASSERT_TRUE(platform::current_directory(text, sizeof text));
  EXPECT_STREQ(text, "C:\\");
}

TEST_F(DosFilesTest, CreateNewRefusesAnExistingName) {
  const platform::ResultOf<platform::FileHandle> created = platform::create_new_file("C:\\t.tmp");
  ASSERT_TRUE(created.ok()) << created.reason();
  const platform::FileHandle file = created.value();
  EXPECT_TRUE(platform::write_file(file, "abc", 3).ok());
  EXPECT_TRUE(platform::sync_file(file).ok());
  EXPECT_EQ(platform::file_length(file).value(), 3);
  EXPECT_TRUE(platform::close_file(file).ok());
  // The host may hold t.tmp and T.TMP side by side, so an exclusive create alone would not refuse
  // this; the existing name has to be matched in any case first.
  const platform::ResultOf<platform::FileHandle> again = platform::create_new_file("C:\\T.TMP");
  EXPECT_FALSE(again.ok());
  EXPECT_FALSE(again.not_found());
  EXPECT_EQ(again.reason(), std::strerror(EEXIST));
  const platform::ResultOf<platform::FileHandle> none = platform::open_read("C:\\none");
  EXPECT_FALSE(none.ok());
  EXPECT_TRUE(none.not_found());
  EXPECT_TRUE(platform::open_read("C:\\t.tmp\\below").not_found());  // a file as a folder
}

TEST_F(DosFilesTest, RenameLinkCopyDelete) {
  write_host("a", {'1', '2'});
  EXPECT_TRUE(platform::link_file("C:\\A", "C:\\b").ok());
  EXPECT_TRUE(platform::copy_file("C:\\a", "C:\\c").ok());
  EXPECT_EQ(platform::copy_file("C:\\a", "C:\\c").reason(), std::strerror(EEXIST));  // the copy is a new file
  EXPECT_EQ(read_host("c"), (std::vector<unsigned char>{'1', '2'}));
  write_host("d", {'9'});
  // Unlike copy_file, a rename replaces an existing target. The name a now leads to d's file with
  // '9', while b, linked to a's former file, still reads "12"; writing into a in place would have
  // changed b as well.
  EXPECT_TRUE(platform::rename_file("C:\\D", "C:\\A").ok());
  EXPECT_EQ(read_host("a"), std::vector<unsigned char>{'9'});
  EXPECT_EQ(read_host("b"), (std::vector<unsigned char>{'1', '2'}));
  EXPECT_TRUE(platform::delete_file("C:\\B").ok());
  EXPECT_TRUE(platform::delete_file("C:\\B").not_found());
  EXPECT_TRUE(platform::sync_directory("C:\\").ok());
}

TEST_F(DosFilesTest, ReadOnlyIsTheOwnersWriteBit) {
  write_host("f", {});
  // ok() tells whether the attribute could be read and value() is the attribute itself, so a
  // writable file gives true, then false.
  ASSERT_TRUE(platform::get_read_only("C:\\f").ok());
  EXPECT_FALSE(platform::get_read_only("C:\\f").value());
  ASSERT_TRUE(platform::set_read_only("C:\\f").ok());
  EXPECT_TRUE(platform::get_read_only("C:\\F").value());
  EXPECT_EQ(fs::status(host("f")).permissions() & fs::perms::owner_write, fs::perms::none);
  ASSERT_TRUE(platform::clear_read_only("C:\\f").ok());
  EXPECT_FALSE(platform::get_read_only("C:\\f").value());
  EXPECT_TRUE(platform::get_read_only("C:\\missing").not_found());
}

TEST_F(DosFilesTest, DateStampMovesByDayAndKeepsTheTimeOfDay) {
  write_host("f", {'x'});
  std::tm when{};
  when.tm_year = 2026 - 1900;
  when.tm_mon = 2;
  when.tm_mday = 14;
  when.tm_hour = 7;
  when.tm_min = 45;
  when.tm_sec = 12;
  // Minus one lets mktime decide whether summer time holds on that date, so 07:45:12 is local
  // clock time in any zone.
  when.tm_isdst = -1;
  // utimensat takes the access time first and the modification time second; the latter is the one
  // read back at the end.
  timespec times[2] = {{std::mktime(&when), 0}, {std::mktime(&when), 500}};
  ASSERT_EQ(utimensat(AT_FDCWD, host("f").c_str(), times, 0), 0);

  const platform::ResultOf<platform::FileHandle> opened = platform::open_read("C:\\f");
  ASSERT_TRUE(opened.ok()) << opened.reason();
  const platform::FileHandle file = opened.value();
  platform::ResultOf<platform::FileDate> stamp = platform::get_file_date(file);
  ASSERT_TRUE(stamp.ok());
  platform::FileDate date = stamp.value();
  EXPECT_EQ(date.day, 14);
  EXPECT_EQ(date.month, 3);
  EXPECT_EQ(date.year, 2026);
  // The fields are day, month, year, so this is 2 November 2027. Months count from 1 here but from
  // 0 in std::tm, where March was 2.
  ASSERT_TRUE(platform::set_file_date(file, {2, 11, 2027}).ok());  // across a change of summer time
  stamp = platform::get_file_date(file);
  ASSERT_TRUE(stamp.ok());
  date = stamp.value();
  platform::close_after(file);
  EXPECT_EQ(date.day, 2);
  EXPECT_EQ(date.month, 11);
  EXPECT_EQ(date.year, 2027);
  struct stat info{};
  ASSERT_EQ(stat(host("f").c_str(), &info), 0);
  std::tm after{};
  // Compared as local time, since the clock time is what must stay: moving the stamp by whole
  // 24-hour steps would shift the hour wherever the two dates differ in their offset from UTC.
  localtime_r(&info.st_mtim.tv_sec, &after);
  EXPECT_EQ(after.tm_hour, 7);
  EXPECT_EQ(after.tm_min, 45);
  EXPECT_EQ(after.tm_sec, 12);
}

TEST_F(DosFilesTest, ProgramPathIsOnDriveC) {
  EXPECT_FALSE(platform::program_host_path(nullptr).empty());
  std::string dos = platform::program_dos_path(nullptr);
  // Wherever the test program lies on the host, its DOS name starts at the root of C: and has no
  // forward slash left.
  EXPECT_EQ(dos.substr(0, 3), "C:\\");
  EXPECT_EQ(dos.find('/'), std::string::npos);
}

TEST_F(DosFilesTest, ArmedFailureHitsTheNthCallOnly) {
  write_host("f", {'x'});
  // The count starts here: file_exists is call one and passes, get_read_only is call two and fails
  // with EIO, and the third call works again without disarming.
  platform::arm_failure(2);
  EXPECT_TRUE(platform::file_exists("C:\\f"));
  const platform::ResultOf<bool> hit = platform::get_read_only("C:\\f");
  EXPECT_FALSE(hit.ok());
  EXPECT_TRUE(platform::failure_fired());
  EXPECT_FALSE(hit.not_found());  // a device error, not a missing file
  EXPECT_EQ(hit.reason(), std::strerror(EIO));
  EXPECT_TRUE(platform::file_exists("C:\\f"));
}

}  // namespace
