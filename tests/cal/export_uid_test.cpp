// The export's UIDs: an event keeps its UID whatever is edited, so that a
// calendar importing the export again replaces what it has; the numbers
// behind them are stored with the list, beside other copies' stores, and
// are the sync's numbers.
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "calendar/holiday_rules.h"
#include "cal_fixture.h"
#include "store/due_rules.h"
#include "tests/support/eventually.h"
#include "tests/support/lock_holder.h"

using namespace calendar;
using namespace store;

namespace {

using namespace std::chrono;

class ExportUids : public CalProgram {
 protected:
  // SUMMARY -> UID of every VEVENT of an export.
  std::map<std::string, std::string> uids_of(const fs::path& ics) {
    std::map<std::string, std::string> out;
    std::istringstream in(bytes(ics));
    std::string uid, summary;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.starts_with("UID:")) uid = line.substr(4);
      if (line.starts_with("SUMMARY:")) summary = line.substr(8);
      if (line == "END:VEVENT") out[summary] = uid;
    }
    return out;
  }
  fs::path list_dir() const { return data_path().parent_path(); }
  static std::string hex(const char* text) {
    std::string out;
    for (const char* p = text; *p; ++p) {
      char two[3];
      std::snprintf(two, sizeof two, "%02x", static_cast<unsigned char>(*p));
      out += two;
    }
    return out;
  }
};

TEST_F(ExportUids, AnEditedEventKeepsItsUidAndTheOldExportAddsNothing) {
  char christmas[description_size];
  holiday_description("Christmas Day", christmas, sizeof christmas);
  write_list({make_event("Birthday: Ann", on(2027, 4, 15), 0, 1990), make_event("Dentist", on(2027, 2, 1), 3),
              make_event("Meeting", on(2027, 3, 1), 1), make_event(christmas, on(2026, 12, 25), 1)});
  const Run first = run({"export", file("first.ics").string()});
  ASSERT_EQ(first.status, 0) << first.err;
  const auto before = uids_of(file("first.ics"));
  ASSERT_EQ(before.size(), 4u);
  std::set<std::string> distinct;
  for (const auto& [summary, uid] : before) distinct.insert(uid);
  EXPECT_EQ(distinct.size(), 4u);

  // Edited as the screens edit: the record's number stays as it is.
  std::vector<EventRecord> list = read_list();
  for (EventRecord& e : list) {
    const std::string text = e.description;
    if (text == "Birthday: Ann") std::strcpy(e.description, "Birthday: Ann Smith");
    if (text == "Dentist") e.remind_date += 3;
    if (text == "Meeting") e.advance_days = 7;
    derive_notify_date(e);
  }
  write_list(list);
  const Run second = run({"export", file("second.ics").string()});
  ASSERT_EQ(second.status, 0) << second.err;
  const auto after = uids_of(file("second.ics"));
  EXPECT_EQ(after.at("Birthday: Ann Smith"), before.at("Birthday: Ann"));
  for (const char* summary : {"Dentist", "Meeting", "Christmas Day"})
    EXPECT_EQ(after.at(summary), before.at(summary)) << summary;

  // The first export, taken back into the list it came from, is known by
  // its UIDs: nothing is added.
  const Run back = run({"import", file("first.ics").string()});
  EXPECT_EQ(back.status, 0) << back.err;
  EXPECT_EQ(back.out, "0 events added, 4 already there, 0 skipped\n");
  EXPECT_EQ(read_list().size(), 4u);

  // Another list's events are other events, whatever their numbers.
  switch_home("other");
  std::vector<EventRecord> theirs;
  for (std::uint16_t n = 1; n <= 4; ++n) {
    theirs.push_back(make_event(("Their event " + std::to_string(n)).c_str(), on(2027, 7, n), 0));
    theirs.back().reserved = n;
  }
  write_list(theirs);
  ASSERT_EQ(run({"export", file("theirs.ics").string()}).status, 0);
  const Run other = run({"import", file("second.ics").string()});
  EXPECT_EQ(other.status, 0) << other.err;
  EXPECT_EQ(other.out, "4 events added, 0 already there, 0 skipped\n");
}

// A record copied with its number (two records, one number) is two events:
// the first keeps the number and its UID, the copy gets its own.
TEST_F(ExportUids, ACopiedRecordGoesOutAsAnEventOfItsOwn) {
  EventRecord first = make_event("Piano lesson", on(2027, 1, 5), 1);
  first.reserved = 4;
  EventRecord copy = make_event("Piano lesson (Ben)", on(2027, 1, 12), 1);
  copy.reserved = 4;
  write_list({first, copy});
  const Run exported = run({"export", file("list.ics").string()});
  ASSERT_EQ(exported.status, 0) << exported.err;
  const auto uids = uids_of(file("list.ics"));
  EXPECT_TRUE(uids.at("Piano lesson").ends_with("-4")) << uids.at("Piano lesson");
  EXPECT_NE(uids.at("Piano lesson (Ben)"), uids.at("Piano lesson"));
  for (const EventRecord& e : read_list())
    if (std::string(e.description) != "Piano lesson") EXPECT_NE(e.reserved, 4) << e.description;
}

// Nothing to number, nothing made: no list gives an empty calendar and
// leaves no folder or tag behind.
TEST_F(ExportUids, NoListGivesAnEmptyCalendarAndMakesNothing) {
  const Run exported = run({"export"});
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_TRUE(exported.out.starts_with("BEGIN:VCALENDAR\r\n")) << exported.out;
  EXPECT_EQ(exported.out.find("BEGIN:VEVENT"), std::string::npos);
  EXPECT_FALSE(fs::exists(list_dir()));
}

// Nor do the commands that only read the list: before the first store
// there is no data folder at all, and a store makes it.
TEST_F(ExportUids, CommandsThatReadMakeNoDataFolderAndAStoreMakesIt) {
  const fs::path drive = list_dir().parent_path();
  for (std::vector<std::string> args : {std::vector<std::string>{"agenda"}, {"agenda", "--days", "30"},
                                        {"month"}, {"month", "--json"}}) {
    const Run ran = run(args);
    EXPECT_EQ(ran.status, 0) << args[0] << ran.err;
    EXPECT_FALSE(fs::exists(drive)) << args[0];
  }
  std::ofstream(file("one.ics")) << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//t//EN\r\nBEGIN:VEVENT\r\n"
                                    "UID:a\r\nDTSTART;VALUE=DATE:20270301\r\nSUMMARY:Dentist\r\nEND:VEVENT\r\n"
                                    "END:VCALENDAR\r\n";
  const Run imported = run({"import", file("one.ics").string()});
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_TRUE(fs::exists(data_path()));
}

// The export stores its numbers through the store: it waits while another
// copy stores, and numbers what that copy stored too.
TEST_F(ExportUids, TheExportWaitsForAnotherCopysStoreAndNumbersWhatItStored) {
  write_list({make_event("Old", on(2027, 1, 1), 1)});
  test_support::LockHolder other(lock_path().string());
  ASSERT_TRUE(other.held());
  const Started started = start({"export", file("list.ics").string()}, {});
  ASSERT_GT(started.pid, 0);
  Run early;
  bool ended = false;
  ASSERT_TRUE(test_support::eventually([&] { return (ended = has_ended(started, early)) || !err_so_far(started).empty(); }));
  ASSERT_FALSE(ended) << "ended without waiting for the lock: " << early.err;
  test_support::store_as_another_copy(
      data_path(), {make_event("Old", on(2027, 1, 1), 1), make_event("Other copy's", on(2027, 2, 1), 0)});
  other.release();
  const Run done = finish(started);
  ASSERT_EQ(done.status, 0) << done.err;
  const std::vector<EventRecord> list = read_list();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_NE(list[0].reserved, 0);
  EXPECT_NE(list[1].reserved, 0);
  EXPECT_NE(list[0].reserved, list[1].reserved);
  const auto uids = uids_of(file("list.ics"));
  ASSERT_EQ(uids.size(), 2u);
  EXPECT_NE(uids.at("Old"), uids.at("Other copy's"));
  for (const EventRecord& e : list)
    EXPECT_TRUE(uids.at(e.description).ends_with("-" + std::to_string(e.reserved))) << uids.at(e.description);
}

// One numbering for the sync and the export: a synced event goes out under
// its UID on the server, and a number a synced event holds is never given
// to another (the sync would take that event for the synced one).
TEST_F(ExportUids, ASyncedEventGoesOutUnderItsServerUidAndItsNumberIsNotGivenAgain) {
  EventRecord ann = make_event("Birthday: Ann", on(2027, 4, 15), 0, 1990);
  ann.reserved = 1;
  write_list({ann, make_event("New", on(2027, 5, 1), 2)});
  const EventRecord gone = make_event("Deleted in the list", on(2027, 6, 1), 0);
  auto entry = [&](int id, const char* uid, const EventRecord& e) {
    return "{\"id\":" + std::to_string(id) + ",\"uid\":\"" + uid + "\",\"href\":\"/cal/" + uid +
           ".ics\",\"etag\":\"e\",\"yearly\":false,\"after_token\":false,\"description\":\"" +
           hex(e.description) + "\",\"advance_days\":" + std::to_string(e.advance_days) +
           ",\"reference_year\":" + std::to_string(e.reference_year) +
           ",\"remind_date\":" + std::to_string(e.remind_date) + "}";
  };
  std::ofstream(list_dir() / "sync-state.json")
      << "{\"format\":1,\"config_url\":\"u\",\"collection_url\":\"u\",\"sync_collection\":false,\"token\":\"\","
         "\"events\":[" + entry(1, "phone-ann", ann) + "," + entry(2, "gone", gone) + "],\"others\":[]}\n";
  const Run exported = run({"export", file("list.ics").string()});
  ASSERT_EQ(exported.status, 0) << exported.err;
  const auto uids = uids_of(file("list.ics"));
  EXPECT_EQ(uids.at("Birthday: Ann"), "phone-ann");
  EXPECT_TRUE(uids.at("New").ends_with("-3")) << uids.at("New");
  for (const EventRecord& e : read_list())
    EXPECT_EQ(e.reserved, std::string(e.description) == "New" ? 3 : 1) << e.description;

  // A damaged state: which numbers are taken is unknown, so nothing is
  // numbered or written.
  std::ofstream(list_dir() / "sync-state.json") << "{";
  const Run refused = run({"export", file("refused.ics").string()});
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("sync-state.json is damaged"), std::string::npos) << refused.err;
  EXPECT_FALSE(fs::exists(file("refused.ics")));
}

}  // namespace
