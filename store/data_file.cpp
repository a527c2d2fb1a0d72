#include "store/data_file.h"

#include <cstring>
#include <utility>
#include <vector>

#include "calendar/day_number.h"
#include "platform/clock.h"
#include "platform/files/dos_files.h"
#include "platform/files/file_replace.h"
#include "platform/start_state.h"
#include "store/event_batch.h"
#include "store/event_list.h"
#include "store/list_merge.h"

using namespace calendar;

namespace store {

namespace {

const char* const open_message = "can't open file";
const char* const invalid_message = "Invalid VELMOR.DAT file, invalid file ?? new version ??";
const char* const mkdir_message = "Can't create \\bin directory, is disk write-protected?";
const char* const blocked_message =
    "Can't Create \\bin directory, is disk write-protected?\n"
    "                        filename already exists";
const char* const chdir_message = "Unknown CHDIR error";
const char* const write_message = "can't create/write data file, is disk write-protected?";

constexpr std::uint32_t seconds_threshold = 10000000;  // above: a count of seconds
constexpr std::uint32_t seconds_per_day = 86400;
constexpr std::size_t records_per_chunk = 752;  // about 64 KiB a write
// A load reads less at a time: its buffer is resident memory of every login
// run, while a read costs microseconds.
constexpr std::size_t records_per_read = 94;  // about 8 KiB

// Long enough for any store on a slow disk; a holder that keeps the lock
// longer is stopped or hung.
constexpr int unwatched_wait_ms = 60000;

// The data file as this copy last loaded or stored it: what a store
// merges against. Every store merges with what it finds on disk, whatever
// the file's times, size or inode say: a merge with an unchanged file
// changes nothing.
struct Base {
  bool known = false;  // a load or a store happened since build_paths
  RecordFingerprints fingerprints;
};
Base base;
bool merged_at_last_save = false;
const platform::StartReset forgotten([] {
  base = Base{};
  merged_at_last_save = false;
});

void append_text(char* text, std::size_t size, const char* tail) {
  std::size_t used = std::strlen(text);
  std::size_t room = size - 1 - used;
  std::size_t add = std::strlen(tail);
  if (add > room) add = room;
  std::memcpy(text + used, tail, add);
  text[used + add] = '\0';
}

// Date fields above the threshold were stored as seconds by early versions.
std::int32_t stored_date(std::int32_t field) {
  auto value = static_cast<std::uint32_t>(field);
  if (value > seconds_threshold) value /= seconds_per_day;
  return static_cast<std::int32_t>(value);
}

constexpr std::int16_t most_advance_days = 45;
constexpr std::int16_t first_reference_year = 1800;

// What some version of the program could have written: a terminated
// description, a notice of 0-45 days, no reference year or one of
// 1800-2069, a handled mark of 0 or 1, a date of 1970-2069 and the notice's
// first day before it (dates as days or as seconds). The reserved field is
// a sync's number and may hold any. `record` is the decoded form of
// `bytes`, its dates converted; raw_notify the notice's field as it stands.
bool written_by_velmor(const unsigned char* bytes, const EventRecord& record, std::int32_t raw_notify) {
  if (std::memchr(bytes, 0, description_size) == nullptr) return false;
  if (record.advance_days < 0 || record.advance_days > most_advance_days) return false;
  if (record.reference_year != -1 &&
      (record.reference_year < first_reference_year || record.reference_year > last_valid_year))
    return false;
  if (record.handled != 0 && record.handled != 1) return false;
  if (record.remind_date < 1 || record.remind_date > last_valid_day) return false;
  // Checked here, not derived (derive_notify_date): a stored notice that
  // disagrees with the date marks a file no version of the program wrote.
  const std::int32_t notify = record.remind_date - record.advance_days;
  // A notice that starts before 1970 was written as a negative number,
  // which the seconds rule reads as a large count.
  return record.notify_date == notify || raw_notify == notify;
}

platform::Result ensure_data_dir() {
  if (!platform::file_exists(event_list.data_dir)) {
    // The whole data folder may have gone while the program ran: it is
    // made again as at the first start.
    if (!platform::make_directory(event_list.data_dir) &&
        !(platform::remake_drive(event_list.data_dir[0]) && platform::make_directory(event_list.data_dir))) {
      return platform::fail(mkdir_message);
    }
    return {};
  }
  char remembered[85];
  if (!platform::current_directory(remembered, sizeof remembered)) return platform::fail(chdir_message);
  if (!platform::change_directory(event_list.data_dir)) return platform::fail(blocked_message);
  if (!platform::change_directory(remembered)) return platform::fail(chdir_message);
  return {};
}

}  // namespace

bool write_event_list(const ListSink& put) {
  std::vector<unsigned char> chunk;
  chunk.reserve(records_per_chunk * record_size + 1);
  event_list.event_count = 0;
  for (EventNode* node = event_list.list_head ? event_list.list_head->next : nullptr; node; node = node->next) {
    node->record.handled = 1;
    chunk.resize(chunk.size() + record_size);
    encode_record(node->record, chunk.data() + chunk.size() - record_size);
    node->record.handled = 0;
    ++event_list.event_count;
    if (chunk.size() >= records_per_chunk * record_size) {
      if (!put(chunk.data(), chunk.size())) return false;
      chunk.clear();
    }
  }
  if (event_list.event_count > 0) chunk.push_back('X');
  return chunk.empty() || put(chunk.data(), chunk.size());
}

namespace {

// The new content into a file of this save's own beside the real data
// file.
platform::Result write_replacement(platform::Replacement& target) {
  const platform::ResultOf<platform::FileHandle> created = platform::create_replacement(target);
  if (!created) return platform::fail(open_message, created.status());
  const platform::FileHandle file = created.value();
  const auto put = [file](const unsigned char* bytes, std::size_t count) {
    return platform::write_file(file, bytes, count).ok();
  };
  bool written = write_event_list(put) && platform::sync_file(file).ok();
  bool closed = platform::close_file(file).ok();
  if (!written || !closed) return platform::fail(write_message);
  return {};
}

// Reads the records of an open data file of the `measured` length, each handed
// to add with its dates converted and its handled mark cleared. A record
// no version of the program writes makes the whole file invalid, as a
// wrong length does; records before it may have been handed to add
// already.
template <class Add>
platform::Result read_records(platform::FileHandle file, const platform::ResultOf<std::int64_t>& measured,
                              Add&& add) {
  if (!measured) return platform::fail(open_message, measured.status());
  const std::int64_t length = measured.value();
  std::int64_t extra = length % static_cast<std::int64_t>(record_size);
  if (extra != 0 && extra != 1) return platform::fail(invalid_message);
  std::vector<unsigned char> chunk(records_per_read * record_size);
  std::int64_t left = length / static_cast<std::int64_t>(record_size);
  while (left > 0) {
    std::size_t want = left < static_cast<std::int64_t>(records_per_read)
                           ? static_cast<std::size_t>(left)
                           : records_per_read;
    const platform::ResultOf<long> got = platform::read_file(file, chunk.data(), want * record_size);
    if (!got) return platform::fail(open_message, got.status());
    std::size_t records = static_cast<std::size_t>(got.value()) / record_size;
    for (std::size_t i = 0; i < records; ++i) {
      const unsigned char* bytes = chunk.data() + i * record_size;
      EventRecord record = decode_record(bytes);
      const std::int32_t raw_notify = record.notify_date;
      record.remind_date = stored_date(record.remind_date);
      record.notify_date = stored_date(record.notify_date);
      if (!written_by_velmor(bytes, record, raw_notify)) return platform::fail(invalid_message);
      record.handled = 0;
      add(record);
    }
    if (records < want) break;  // the file became shorter while being read
    left -= static_cast<std::int64_t>(records);
  }
  return {};
}

// What another copy added or removed since this one loaded or stored comes
// into the list before the list is written; when none stored, the merge
// changes nothing. A file that is not a list is replaced as before, and
// kept as the backup.
platform::Result take_in_other_changes() {
  if (!base.known) return {};  // nothing loaded: the list is all there is
  const platform::ResultOf<platform::FileHandle> opened = platform::open_read(event_list.data_path);
  if (!opened) return opened.not_found() ? platform::Result() : platform::fail(open_message, opened.status());
  const platform::FileHandle file = opened.value();
  std::vector<EventRecord> theirs;
  const platform::Result read = read_records(file, platform::file_length(file),
                                             [&theirs](const EventRecord& record) { theirs.push_back(record); });
  platform::close_after(file);
  if (read.reason() == invalid_message) return {};
  if (!read) return read;
  merged_at_last_save = merge_into_list(base.fingerprints, theirs);
  return {};
}

}  // namespace

const char* const turn_given_up_message = "another copy of VELMOR kept storing the list; nothing was stored";

void prepend_text(char* text, std::size_t size, const char* front) {
  std::size_t used = std::strlen(text);
  std::size_t add = std::strlen(front);
  if (add > size - 1) add = size - 1;
  std::size_t keep = used;
  if (add + keep > size - 1) keep = size - 1 - add;
  std::memmove(text + add, text, keep);
  std::memcpy(text, front, add);
  text[add + keep] = '\0';
}

void build_paths(const char* program_path) {
  std::strcpy(event_list.data_dir, " :\\bin");
  if (program_path && program_path[0]) event_list.data_dir[0] = program_path[0];
  std::strcpy(event_list.data_path, "velmor");
  prepend_text(event_list.data_path, path_size, "\\");
  prepend_text(event_list.data_path, path_size, event_list.data_dir);
  std::strcpy(event_list.backup_path, event_list.data_path);
  std::strcpy(event_list.lock_path, event_list.data_path);
  append_text(event_list.data_path, path_size, ".dat");
  append_text(event_list.backup_path, path_size, ".bak");
  append_text(event_list.lock_path, path_size, ".lck");
  base = Base{};
}

platform::Result load_events() {
  event_list.create_head();
  event_list.clear();
  base = Base{};
  const platform::ResultOf<platform::FileHandle> opened = platform::open_read(event_list.data_path);
  if (!opened) {
    if (!opened.not_found()) return platform::fail(open_message, opened.status());
    event_list.data_changed = 0;
    base.known = true;
    return {};
  }
  // Filed at the end in one sort: a file in any order loads in n log n.
  // The fingerprints are taken while each record is at hand; a duplicate the
  // list leaves out among them changes no merge, as the list keeps its
  // equal.
  EventBatch batch;
  RecordFingerprints fingerprints;
  const platform::FileHandle file = opened.value();
  const platform::ResultOf<std::int64_t> length = platform::file_length(file);
  if (length.value() > 0) fingerprints.reserve(static_cast<std::size_t>(length.value()) / record_size);
  const platform::Result read = read_records(file, length, [&batch, &fingerprints](const EventRecord& record) {
    batch.add(record);
    fingerprints.push_back(record_fingerprint(record));
  });
  platform::close_after(file);
  if (!read) return read;
  batch.file_into_list();
  event_list.data_changed = 0;
  base = Base{true, std::move(fingerprints)};
  return {};
}

// Two copies of the program (a menu in one terminal, the login reminder in
// another) may save at overlapping moments: the lock makes each save whole
// in turn, from the first look at the files to the last sync, so velmor.bak
// is always the data file as it was just before this save (another copy's
// list when it saved in between) and never a second name of the new one,
// and no save merges against a file another is about to replace. The lock
// is never held while the user is asked anything.
namespace {

platform::Result save_holding(platform::FileLock& lock) {
  if (lock.busy()) return platform::fail(turn_given_up_message);
  platform::Replacement target;
  if (platform::Result found = platform::find_replacement(event_list.data_path, target); !found)
    return platform::fail(open_message, found);
  if (target.exists && !target.regular) return platform::fail(open_message);  // a directory, a FIFO...
  // The save goes on either way: the new file replaces the old one by a rename.
  if (target.exists) (void)platform::clear_read_only(event_list.data_path);
  (void)platform::clear_read_only(event_list.backup_path);
  // What a save cut off by a kill left; only while no other save runs.
  if (lock.locked()) platform::remove_leftovers(target);
  if (target.exists) {
    if (platform::Result taken = take_in_other_changes(); !taken) return taken;
  }
  if (platform::Result written = write_replacement(target); !written) {
    platform::discard_replacement(target);
    return written;
  }
  // The program never reads the backup, so a velmor.bak that cannot be
  // replaced (a directory of that name, say) stays as it is and does not
  // keep the new content out of the data file.
  (void)platform::back_up_replaced(target, event_list.data_path, event_list.backup_path);
  if (!platform::commit_replacement(target, event_list.data_path)) {
    platform::discard_replacement(target);
    return platform::fail(write_message);
  }
  // In place now, even when the flush of its name fails: what the next
  // store merges against.
  const platform::Result flushed = platform::sync_replacement_directory(target, event_list.data_dir);
  base = Base{true, list_fingerprints()};
  if (!flushed) return platform::fail(write_message);
  return {};
}

}  // namespace

platform::Result save_events(const TurnWait& wait) {
  merged_at_last_save = false;
  if (event_list.data_changed == 0) return {};
  if (platform::Result dir = ensure_data_dir(); !dir) return dir;
  platform::FileLock lock(event_list.lock_path, wait);
  return save_holding(lock);
}

platform::Result save_events() {
  const std::int64_t until = platform::monotonic_ms() + unwatched_wait_ms;
  return save_events([until] {
    if (platform::monotonic_ms() >= until) return false;
    platform::sleep_ms(10);
    return true;
  });
}

bool save_took_in_changes() { return merged_at_last_save; }

}  // namespace store
