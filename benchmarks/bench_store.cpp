// Load and save of the data file for the list sizes users reach: the 2,002
// events the old format was built for, and ten times that.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/dos_files.h"
#include "store/data_file.h"
#include "store/event_list.h"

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
  create_list_head();
}

// Events spread over the calendar with several on each date, as a filled
// list has them.
void fill_list(int events) {
  empty_event_list();
  EventNode* start = list_head;
  for (int i = 0; i < events; ++i) {
    EventRecord record{};
    std::snprintf(record.description, sizeof record.description, "Birthday of person %d", i);
    record.advance_days = static_cast<std::int16_t>(i % 46);
    record.reference_year = static_cast<std::int16_t>(1900 + i % 120);
    record.remind_date = 20000 + i / 4;
    record.notify_date = record.remind_date - record.advance_days;
    insert_event_from(start, record);
  }
}

void save_now() {
  data_changed = 1;
  if (save_events() != nullptr) std::abort();
}

void BM_Load(benchmark::State& state) {
  use_drive();
  fill_list(static_cast<int>(state.range(0)));
  save_now();
  for (auto _ : state) {
    if (load_events() != nullptr) std::abort();
    benchmark::DoNotOptimize(event_count);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Save(benchmark::State& state) {
  use_drive();
  fill_list(static_cast<int>(state.range(0)));
  for (auto _ : state) save_now();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The worst case of the add screen: a new event filed behind every other.
void BM_InsertAtTheEnd(benchmark::State& state) {
  use_drive();
  fill_list(static_cast<int>(state.range(0)));
  EventNode* tail = list_head;
  while (tail->next) tail = tail->next;
  EventRecord record{};
  std::strcpy(record.description, "New event");
  record.remind_date = tail->record.remind_date + 1;
  for (auto _ : state) {
    if (insert_event(record) != 1) std::abort();
    release_event(unlink_next(tail));  // keeps the list at its size
  }
}

}  // namespace

BENCHMARK(BM_Load)->Arg(2002)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Arg(2002)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertAtTheEnd)->Arg(2002)->Arg(20000)->Unit(benchmark::kMicrosecond);
