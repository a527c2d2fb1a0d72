// Any bytes as velmor.dat: the load ends cleanly or with the invalid-file
// message, every description stays terminated, and what loads saves and
// loads back as the same events (events equal in date and notice change
// places with each load, as later-inserted ones go first); stored again
// after another copy stored the same bytes, it merges to the same events.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "calendar/date_format.h"
#include "calendar/day_number.h"
#include "platform/files/dos_files.h"
#include "platform/files/file_test_controls.h"
#include "store/data_file.h"
#include "store/due_rules.h"
#include "store/event_list.h"

using namespace calendar;
using namespace store;

namespace {

const char* const invalid_message = "Invalid VELMOR.DAT file, invalid file ?? new version ??";

std::string drive_dir;

// The run's folder goes with it; a crash keeps it, beside the finding.
void remove_drive() {
  std::error_code ignored;
  std::filesystem::remove_all(drive_dir, ignored);
}

void set_up_drive() {
  static bool done = false;
  if (done) return;
  done = true;
  std::string pattern = (std::filesystem::temp_directory_path() / "velmor-fuzz-XXXXXX").string();
  if (!mkdtemp(pattern.data())) std::abort();
  drive_dir = pattern;
  std::atexit(remove_drive);
  setenv("XDG_DATA_HOME", drive_dir.c_str(), 1);
  platform::reset_drives();
  build_paths("C:\\velmor");
  event_list.create_head();
  if (!platform::is_directory(event_list.data_dir) && !platform::make_directory(event_list.data_dir)) std::abort();
}

// A file of these bytes, or the run ends: the target tests the load, not this.
void put_file(const char* dos_path, const std::uint8_t* data, std::size_t size) {
  const platform::ResultOf<platform::FileHandle> file = platform::create_file(dos_path);
  if (!file || (size > 0 && !platform::write_file(file.value(), data, size))) std::abort();
  platform::close_after(file.value());
}

std::vector<std::string> snapshot() {
  std::vector<std::string> out;
  for (EventNode* node = event_list.list_head->next; node; node = node->next) {
    const EventRecord& record = node->record;
    if (std::strlen(record.description) >= description_size) std::abort();
    // Loaded values reach the date display as they stand.
    char text[64];
    CalendarDate date{};
    long_date(record.remind_date, text, 1);
    long_date(record.notify_date, text, 0);
    split_day(record.remind_date, date);
    year_difference(record.remind_date, record.reference_year);
    unsigned char bytes[record_size];
    encode_record(record, bytes);
    out.emplace_back(reinterpret_cast<const char*>(bytes), record_size);
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  set_up_drive();
  put_file(event_list.data_path, data, size);

  const platform::Result message = load_events();
  if (!message) {
    if (message.reason() != invalid_message) std::abort();
    return 0;
  }
  std::vector<std::string> first = snapshot();
  event_list.data_changed = 1;
  if (!save_events() || !load_events()) std::abort();
  if (snapshot() != first) std::abort();

  // Another copy stores the same bytes meanwhile (a new file under the
  // name), and this copy adds an event and stores: the merge keeps every
  // event once, and the new one.
  const char* other = "C:\\bin\\other.dat";
  put_file(other, data, size);
  if (!platform::rename_file(other, event_list.data_path)) std::abort();
  EventRecord added{};
  std::strcpy(added.description, "Added while another copy stored");
  added.reference_year = -1;  // none, as the add screen writes it
  set_remind_date(added, 1);
  event_list.insert(added);
  std::vector<std::string> expected = snapshot();
  event_list.data_changed = 1;
  if (!save_events() || !load_events()) std::abort();
  if (snapshot() != expected) std::abort();
  return 0;
}
