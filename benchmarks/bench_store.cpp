// Load and save of the data file for the list sizes users reach: the 2,002
// events the old format was built for, and ten times that; a load of a
// file in random order against the same file in date order; and a save
// that merges what another copy stored against one that need not.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>
#include <cstdlib>
#include <cstring>

#include "platform/files/dos_files.h"
#include "platform/files/file_test_controls.h"
#include "store/data_file.h"
#include "store/due_rules.h"
#include "store/event_list.h"

using namespace store;

namespace {

void use_drive() {
  static bool done = false;
  if (done) return;
  done = true;
  char pattern[] = "/tmp/velmor-bench-XXXXXX";
  if (!mkdtemp(pattern)) std::abort();
  setenv("XDG_DATA_HOME", pattern, 1);
  platform::reset_drives();
  build_paths("C:\\velmor");
  event_list.create_head();
}

// Events spread over the calendar with several on each date, as a filled
// list has them.
void fill_list(int events) {
  event_list.clear();
  EventNode* start = event_list.list_head;
  for (int i = 0; i < events; ++i) {
    EventRecord record{};
    std::snprintf(record.description, sizeof record.description, "Birthday of person %d", i);
    record.advance_days = static_cast<std::int16_t>(i % 46);
    record.reference_year = static_cast<std::int16_t>(1900 + i % 120);
    set_remind_date(record, 20000 + i / 16);  // up to 2059 for 200,000 events
    event_list.insert_from(start, record);
  }
}

void save_now() {
  event_list.data_changed = 1;
  if (!save_events()) std::abort();
}

void BM_Load(benchmark::State& state) {
  use_drive();
  fill_list(static_cast<int>(state.range(0)));
  save_now();
  for (auto _ : state) {
    if (!load_events()) std::abort();
    benchmark::DoNotOptimize(event_list.event_count);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Save(benchmark::State& state) {
  use_drive();
  fill_list(static_cast<int>(state.range(0)));
  for (auto _ : state) save_now();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The records of fill_list as a data file, in date order or shuffled.
// The data file holds these bytes, or the run ends.
void put_data_file(const std::vector<unsigned char>& bytes) {
  const platform::ResultOf<platform::FileHandle> file = platform::create_file(event_list.data_path);
  if (!file || !platform::write_file(file.value(), bytes.data(), bytes.size())) std::abort();
  platform::close_after(file.value());
}

void write_file_in_order(int events, bool shuffled) {
  fill_list(events);
  std::vector<unsigned char> bytes;
  bytes.reserve(static_cast<std::size_t>(events) * record_size + 1);
  for (EventNode* node = event_list.list_head->next; node; node = node->next) {
    unsigned char one[record_size];
    encode_record(node->record, one);
    bytes.insert(bytes.end(), one, one + record_size);
  }
  if (shuffled) {
    std::vector<std::size_t> order(static_cast<std::size_t>(events));
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(12345));
    std::vector<unsigned char> mixed;
    mixed.reserve(bytes.size());
    for (std::size_t i : order) {
      mixed.insert(mixed.end(), bytes.begin() + static_cast<std::ptrdiff_t>(i * record_size),
                   bytes.begin() + static_cast<std::ptrdiff_t>((i + 1) * record_size));
    }
    bytes.swap(mixed);
  }
  bytes.push_back('X');
  put_data_file(bytes);
  // The timed load starts from an empty list: releasing the one before is
  // not part of it.
  event_list.clear();
}

double timed_load() {
  auto start = std::chrono::steady_clock::now();
  if (!load_events()) std::abort();
  benchmark::DoNotOptimize(event_list.event_count);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each iteration loads the file in date order (the baseline) and the same
// events shuffled; the counter random/ordered is their ratio of times.
void BM_LoadRandomOrder(benchmark::State& state) {
  use_drive();
  const int events = static_cast<int>(state.range(0));
  if (!platform::is_directory(event_list.data_dir) && !platform::make_directory(event_list.data_dir)) std::abort();
  double ordered = 0, random = 0;
  for (auto _ : state) {
    state.PauseTiming();
    write_file_in_order(events, false);
    state.ResumeTiming();
    ordered += timed_load();
    state.PauseTiming();
    write_file_in_order(events, true);
    state.ResumeTiming();
    random += timed_load();
  }
  state.counters["ordered_ms"] = 1000 * ordered / static_cast<double>(state.iterations());
  state.counters["random_ms"] = 1000 * random / static_cast<double>(state.iterations());
  state.counters["random/ordered"] = random / ordered;
}

double timed_save() {
  auto start = std::chrono::steady_clock::now();
  save_now();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void add_event(const char* text, std::int32_t date) {
  EventRecord record{};
  std::strcpy(record.description, text);
  record.reference_year = -1;
  set_remind_date(record, date);
  event_list.insert(record);
}

// The data file as another copy stores it: this list and one event more.
void store_as_another_copy() {
  std::vector<unsigned char> bytes;
  unsigned char one[record_size];
  for (EventNode* node = event_list.list_head->next; node; node = node->next) {
    encode_record(node->record, one);
    bytes.insert(bytes.end(), one, one + record_size);
  }
  EventRecord theirs{};
  std::strcpy(theirs.description, "Added by another copy");
  theirs.reference_year = -1;
  set_remind_date(theirs, 30000);
  encode_record(theirs, one);
  bytes.insert(bytes.end(), one, one + record_size);
  bytes.push_back('X');
  put_data_file(bytes);
}

// A save after another copy stored the file against a save of a file
// nobody touched (the baseline): the merge reads the file and takes the
// other copy's event in. The counter merging/plain is their ratio of times.
void BM_SaveMerging(benchmark::State& state) {
  use_drive();
  const int events = static_cast<int>(state.range(0));
  double plain = 0, merging = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fill_list(events);
    save_now();
    add_event("Added here", 20000);
    state.ResumeTiming();
    plain += timed_save();
    state.PauseTiming();
    store_as_another_copy();
    add_event("Added here again", 20001);
    state.ResumeTiming();
    merging += timed_save();
  }
  state.counters["plain_ms"] = 1000 * plain / static_cast<double>(state.iterations());
  state.counters["merging_ms"] = 1000 * merging / static_cast<double>(state.iterations());
  state.counters["merging/plain"] = merging / plain;
}

// The worst case of the add screen: a new event filed behind every other.
void BM_InsertAtTheEnd(benchmark::State& state) {
  use_drive();
  fill_list(static_cast<int>(state.range(0)));
  EventNode* tail = event_list.list_head;
  while (tail->next) tail = tail->next;
  EventRecord record{};
  std::strcpy(record.description, "New event");
  record.reference_year = -1;
  set_remind_date(record, tail->record.remind_date + 1);
  for (auto _ : state) {
    if (event_list.insert(record) != 1) std::abort();
    EventList::release(event_list.unlink_next(tail));  // keeps the list at its size
  }
}

}  // namespace

BENCHMARK(BM_Load)->Arg(2002)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadRandomOrder)->Arg(2002)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Arg(2002)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveMerging)->Arg(2002)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertAtTheEnd)->Arg(2002)->Arg(20000)->Unit(benchmark::kMicrosecond);
