#include "store/data_file.h"

#include <cstring>
#include <vector>

#include "platform/dos_files.h"
#include "platform/file_replace.h"
#include "platform/start_state.h"
#include "store/event_batch.h"
#include "store/event_list.h"

char data_dir[path_size] = "";
char data_path[path_size] = "";
char backup_path[path_size] = "";
std::int16_t data_changed = 0;

namespace {

const char* const open_message = "can't open file";
const char* const invalid_message = "Invalid VELMOR.DAT file, invalid file ?? new version ??";
const char* const mkdir_message = "Can't create \\bin directory, is disk write-protected?";
const char* const blocked_message =
    "Can't Create \\bin directory, is disk write-protected?\n\r"
    "                        filename already exists";
const char* const chdir_message = "Unknown CHDIR error";
const char* const write_message = "can't create/write data file, is disk write-protected?";

constexpr std::uint32_t seconds_threshold = 10000000;  // above: a count of seconds
constexpr std::uint32_t seconds_per_day = 86400;
constexpr std::size_t records_per_chunk = 752;  // about 64 KiB a write
// A load reads less at a time: its buffer is resident memory of every login
// run, while a read costs microseconds.
constexpr std::size_t records_per_read = 94;  // about 8 KiB

// Saves of every copy of the program take turns on this file.
char lock_path[path_size] = "";
const platform::StartValues kept(data_dir, data_path, backup_path, data_changed, lock_path);
constexpr int lock_wait_ms = 10000;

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

const char* ensure_data_dir() {
  if (!platform::file_exists(data_dir)) {
    return platform::make_directory(data_dir) ? nullptr : mkdir_message;
  }
  char remembered[85];
  if (!platform::current_directory(remembered, sizeof remembered)) return chdir_message;
  if (!platform::change_directory(data_dir)) return blocked_message;
  if (!platform::change_directory(remembered)) return chdir_message;
  return nullptr;
}

// Writes the list to the new file: every record with its handled mark 1 in
// the file, the mark 0 in memory afterwards, then the end byte.
bool write_events(platform::FileHandle file) {
  std::vector<unsigned char> chunk;
  chunk.reserve(records_per_chunk * record_size + 1);
  event_count = 0;
  for (EventNode* node = list_head ? list_head->next : nullptr; node; node = node->next) {
    node->record.handled = 1;
    chunk.resize(chunk.size() + record_size);
    encode_record(node->record, chunk.data() + chunk.size() - record_size);
    node->record.handled = 0;
    ++event_count;
    if (chunk.size() >= records_per_chunk * record_size) {
      if (!platform::write_file(file, chunk.data(), chunk.size())) return false;
      chunk.clear();
    }
  }
  if (event_count > 0) chunk.push_back('X');
  return chunk.empty() || platform::write_file(file, chunk.data(), chunk.size());
}

// The new content into a file of this save's own beside the real data
// file; null, or the message.
const char* write_replacement(platform::Replacement& target) {
  platform::FileHandle file = platform::create_replacement(target);
  if (file < 0) return open_message;
  bool written = write_events(file) && platform::sync_file(file);
  bool closed = platform::close_file(file);
  return written && closed ? nullptr : write_message;
}

}  // namespace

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
  std::strcpy(data_dir, " :\\bin");
  if (program_path && program_path[0]) data_dir[0] = program_path[0];
  std::strcpy(data_path, "velmor");
  prepend_text(data_path, path_size, "\\");
  prepend_text(data_path, path_size, data_dir);
  std::strcpy(backup_path, data_path);
  std::strcpy(lock_path, data_path);
  append_text(data_path, path_size, ".dat");
  append_text(backup_path, path_size, ".bak");
  append_text(lock_path, path_size, ".lck");
}

const char* load_events() {
  create_list_head();
  empty_event_list();
  platform::FileHandle file = platform::open_read(data_path);
  if (file < 0) {
    if (!platform::failed_not_found()) return open_message;
    data_changed = 0;
    return nullptr;
  }
  std::int64_t length = platform::file_length(file);
  if (length < 0) {
    platform::close_file(file);
    return open_message;
  }
  std::int64_t extra = length % static_cast<std::int64_t>(record_size);
  if (extra != 0 && extra != 1) {
    platform::close_file(file);
    return invalid_message;
  }
  std::vector<unsigned char> chunk(records_per_read * record_size);
  std::int64_t left = length / static_cast<std::int64_t>(record_size);
  // Filed at the end in one sort: a file in any order loads in n log n.
  EventBatch batch;
  while (left > 0) {
    std::size_t want = left < static_cast<std::int64_t>(records_per_read)
                           ? static_cast<std::size_t>(left)
                           : records_per_read;
    long got = platform::read_file(file, chunk.data(), want * record_size);
    if (got < 0) {
      platform::close_file(file);
      return open_message;
    }
    std::size_t records = static_cast<std::size_t>(got) / record_size;
    for (std::size_t i = 0; i < records; ++i) {
      EventRecord record = decode_record(chunk.data() + i * record_size);
      record.remind_date = stored_date(record.remind_date);
      record.notify_date = stored_date(record.notify_date);
      record.handled = 0;
      batch.add(record);
    }
    if (records < want) break;  // the file became shorter while being read
    left -= static_cast<std::int64_t>(records);
  }
  platform::close_file(file);
  batch.file_into_list();
  data_changed = 0;
  return nullptr;
}

// Two copies of the program (a menu in one terminal, the login reminder in
// another) may save at overlapping moments: the lock makes each save whole
// in turn, from the first look at the files to the last sync, so velmor.bak
// is always the data file as it was just before this save (another copy's
// list when it saved in between) and never a second name of the new one.
// The lock is never held while the user is asked anything. A holder that
// does not let go in time (a stopped process) is not waited for longer:
// each save writes a file of its own, so the data file is still whole.
const char* save_events() {
  if (data_changed == 0) return nullptr;
  if (const char* message = ensure_data_dir()) return message;
  platform::FileLock lock(lock_path, lock_wait_ms);
  platform::Replacement target;
  if (!platform::find_replacement(data_path, target)) return open_message;
  if (target.exists && !target.regular) return open_message;  // a directory, a FIFO...
  if (target.exists) platform::clear_read_only(data_path);
  platform::clear_read_only(backup_path);
  // What a save cut off by a kill left; only while no other save runs.
  if (lock.locked()) platform::remove_leftovers(target);
  if (const char* message = write_replacement(target)) {
    platform::discard_replacement(target);
    return message;
  }
  // The program never reads the backup, so a velmor.bak that cannot be
  // replaced (a directory of that name, say) stays as it is and does not
  // keep the new content out of the data file.
  platform::back_up_replaced(target, data_path, backup_path);
  if (!platform::commit_replacement(target, data_path)) {
    platform::discard_replacement(target);
    return write_message;
  }
  if (!platform::sync_replacement_directory(target, data_dir)) return write_message;
  return nullptr;
}
