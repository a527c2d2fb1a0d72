// A load files its records in one sort: the result must be exactly what
// event_list.insert for each record in file order gives, equal keys and
// duplicates included.
#include <algorithm>
#include <random>

#include "store/event_batch.h"
#include "store_fixture.h"

using namespace store;

namespace {

class EventBatchTest : public StoreTest {
 protected:
  // The list as the file's order would give it, by the plain rules: a record
  // equal to one already filed is dropped, any other goes before the first
  // with a later date or with the same date and no more notice.
  static std::vector<std::string> reference(const std::vector<EventRecord>& records) {
    std::vector<EventRecord> list;
    for (const EventRecord& r : records) {
      bool duplicate = false;
      for (const EventRecord& e : list) {
        duplicate = duplicate || (e.remind_date == r.remind_date && e.advance_days == r.advance_days &&
                                  e.reference_year == r.reference_year &&
                                  std::strcmp(e.description, r.description) == 0);
      }
      if (duplicate) continue;
      std::size_t at = 0;
      while (at < list.size() && !(list[at].remind_date > r.remind_date ||
                                   (list[at].remind_date == r.remind_date &&
                                    list[at].advance_days <= r.advance_days))) {
        ++at;
      }
      list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), r);
    }
    std::vector<std::string> out;
    for (const EventRecord& e : list) out.push_back(entry(e));
    return out;
  }

  // Every field a load keeps, so that the first of two duplicates is told
  // from the second.
  static std::string entry(const EventRecord& e) {
    return std::string(e.description) + "@" + std::to_string(e.remind_date) + "/" +
           std::to_string(e.advance_days) + "/" + std::to_string(e.reference_year) + "/" +
           std::to_string(e.notify_date) + "/" + std::to_string(e.reserved);
  }

  static std::vector<std::string> full_listing() {
    std::vector<std::string> out;
    for (EventNode* node = event_list.list_head->next; node; node = node->next) out.push_back(entry(node->record));
    return out;
  }

  // The records through the data file and load_events.
  std::vector<std::string> loaded(const std::vector<EventRecord>& records) {
    std::vector<unsigned char> bytes;
    for (const EventRecord& record : records) {
      unsigned char one[record_size];
      encode_record(record, one);
      bytes.insert(bytes.end(), one, one + record_size);
    }
    if (!records.empty()) bytes.push_back('X');
    write_host("bin/velmor.dat", bytes);
    const platform::Result message = load_events();
    EXPECT_TRUE(message) << message.reason();
    EXPECT_EQ(event_list.event_count, static_cast<std::int32_t>(listing().size()));
    return full_listing();
  }

  // Records no program writes (a damaged file's, which a load refuses)
  // straight into a batch.
  static std::vector<std::string> batched(const std::vector<EventRecord>& records) {
    event_list.clear();
    EventBatch batch;
    for (const EventRecord& record : records) batch.add(record);
    batch.file_into_list();
    return full_listing();
  }

  static std::vector<std::string> one_by_one(const std::vector<EventRecord>& records) {
    event_list.clear();
    for (const EventRecord& record : records) event_list.insert(record);
    return full_listing();
  }

  // A sync's number in the reserved field, which the duplicate rule does
  // not look at: it tells the copies of a duplicate apart.
  static EventRecord numbered(EventRecord record, std::uint16_t number) {
    record.reserved = number;
    return record;
  }
};

TEST_F(EventBatchTest, LoadGivesTheListOfOneByOneInsertion) {
  struct Case {
    const char* name;
    std::vector<EventRecord> file;
    bool damaged = false;
  };
  const std::vector<Case> cases = {
      {"empty", {}},
      {"reverse date order", {event("c", 300, 0), event("b", 200, 0), event("a", 100, 0)}},
      {"equal keys: the later record first",
       {event("first", 100, 5), event("second", 100, 5), event("third", 100, 5)}},
      {"same date: more notice first", {event("two", 100, 2), event("nine", 100, 9), event("none", 100, 0)}},
      {"negative notice from a damaged file", {event("minus", 100, -3), event("plus", 100, 3)}, true},
      {"duplicates apart in the file, the first stays",
       {numbered(event("dup", 100, 5, 1990), 1), event("other", 100, 5),
        numbered(event("dup", 100, 5, 1990), 2), numbered(event("dup", 100, 5, 1990), 3)}},
      {"near duplicates stay", {event("a", 100, 5, 1990), event("a", 100, 5, 1991), event("a", 100, 4, 1990),
                                event("a", 101, 5, 1990), event("A", 100, 5, 1990)}},
      {"mixed", {event("x", 50, 1), event("y", 10, 1), event("x", 50, 1), event("z", 50, 2),
                 event("w", 10, 1), event("y", 10, 1)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> expected = reference(c.file);
    EXPECT_EQ(one_by_one(c.file), expected);
    EXPECT_EQ(c.damaged ? batched(c.file) : loaded(c.file), expected);
  }
}

// Random files over small domains, so that equal dates, equal keys and
// duplicates are frequent: as they come, on one date and notice only (long
// runs of equal keys), in date order as a saved file is, and with dates and
// notices far apart (a damaged file's, which only a batch gets), each byte
// of the keys varying.
TEST_F(EventBatchTest, RandomFilesLoadAsOneByOneInsertionWouldFileThem) {
  std::mt19937 random(20261222);
  const char* const texts[] = {"a", "b", "c", "Birthday"};
  // Dates up to the threshold above which a load reads seconds.
  const std::int32_t wide_dates[] = {0, 1, 255, 256, 65535, 65536, 9999999};
  const std::int16_t wide_notices[] = {-32768, -1, 0, 45, 255, 256, 32767};
  enum Kind { mixed, one_key, date_order, wide };
  for (int round = 0; round < 800; ++round) {
    const Kind kind = static_cast<Kind>(round % 4);
    SCOPED_TRACE("round " + std::to_string(round) + ", kind " + std::to_string(kind));
    std::vector<EventRecord> file;
    const int size = static_cast<int>(random() % (kind == one_key ? 80 : 40));
    for (int i = 0; i < size; ++i) {
      std::int32_t date = 100;
      std::int16_t notice = 2;
      if (kind == wide) {
        date = wide_dates[random() % 7];
        notice = wide_notices[random() % 7];
      } else if (kind != one_key) {
        date = static_cast<std::int32_t>(100 + random() % 6);
        notice = static_cast<std::int16_t>(random() % 4);
      }
      file.push_back(event(texts[random() % 4], date, notice,
                           static_cast<std::int16_t>(random() % 3 == 0 ? -1 : 1990 + random() % 2)));
    }
    if (kind == date_order)
      std::stable_sort(file.begin(), file.end(), [](const EventRecord& a, const EventRecord& b) {
        return a.remind_date != b.remind_date ? a.remind_date < b.remind_date
                                              : a.advance_days > b.advance_days;
      });
    for (std::size_t i = 0; i < file.size(); ++i)
      file[i].reserved = static_cast<std::uint16_t>(i);  // tells copies apart
    const std::vector<std::string> expected = reference(file);
    ASSERT_EQ(kind == wide ? batched(file) : loaded(file), expected);
  }
}

TEST_F(EventBatchTest, BatchIntoAListThatHoldsEventsInsertsEachInTurn) {
  event_list.insert(event("kept", 100, 5));
  std::vector<EventRecord> file = {event("new", 100, 5), event("kept", 100, 5), event("early", 50, 0)};
  EventBatch batch;
  for (const EventRecord& record : file) batch.add(record);
  EXPECT_EQ(batch.file_into_list(), 2u);
  EXPECT_EQ(batch.size(), 0u);
  std::vector<EventRecord> all = {event("kept", 100, 5)};
  all.insert(all.end(), file.begin(), file.end());
  EXPECT_EQ(full_listing(), reference(all));
  EXPECT_EQ(event_list.event_count, 3);
}

}  // namespace
