/*
 * Keeps a small text file of the events already shown today: the first line is the date, each
 * further line one event. Both entry points run the same cycle under the same lock file: read the
 * notes, change them in memory, write the whole file again. The date line does the daily reset, as
 * notes under another date are read as none and the next write replaces them. Of the list itself
 * the code uses just the folder.
 */
#include "store/notified_today.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "calendar/date_format.h"
#include "calendar/settings.h"
#include "platform/files/dos_files.h"
#include "platform/files/file_replace.h"
#include "store/data_file.h"

using namespace calendar;

namespace store {

namespace {

constexpr int lock_wait_ms = 10000;

std::string beside_list(const char* name) { return std::string(event_list.data_dir) + "\\" + name; }

// One line an event: remind date, advance days, reference year, and the
// description in hex (it may hold any byte but NUL).
std::string note_of(const EventRecord& e) {
  // Room for the widest numbers: a 64-bit long takes 20 characters and each int 11, which with
  // three spaces and the NUL makes 46.
  char head[48];
  std::snprintf(head, sizeof head, "%ld %d %d ", static_cast<long>(e.remind_date), e.advance_days,
                e.reference_year);
  std::string line = head;
  static constexpr char kHex[] = "0123456789abcdef";
  // Hex keeps the line format whole: a newline in the description becomes 0a and cannot end the
  // note early. "Hi" becomes 4869.
  for (const char* p = e.description; *p; ++p) {
    const auto byte = static_cast<unsigned char>(*p);
    line += kHex[byte >> 4];
    line += kHex[byte & 15];
  }
  return line;
}

std::string today_line() {
  char text[16];
  return iso_date(today_day, text);
}

// Today's notes; those of another day are gone.
std::vector<std::string> read_notes() {
  std::vector<std::string> notes;
  const std::string path = beside_list("velmor.ntf");
  const platform::ResultOf<platform::FileHandle> opened = platform::open_read(path.c_str());
  // A file that does not exist yet counts as no notes.
  if (!opened) return notes;
  const platform::FileHandle file = opened.value();
  std::string text;
  char buffer[4096];
  for (;;) {
    const platform::ResultOf<long> got = platform::read_file(file, buffer, sizeof buffer);
    if (!got || got.value() == 0) break;  // an unreadable rest is no note
    text.append(buffer, static_cast<std::size_t>(got.value()));
  }
  platform::close_after(file);
  std::size_t start = 0;
  bool first = true;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (first) {
      if (line != today_line()) return notes;
      first = false;
    } else if (!line.empty()) {
      notes.push_back(std::move(line));
    }
  }
  return notes;
}

// Into a new file renamed over the old one: a cut-off write leaves the
// notes as they were.
bool write_notes(const std::vector<std::string>& notes) {
  std::string text = today_line() + "\n";
  for (const std::string& note : notes) text += note + "\n";
  const std::string temp = beside_list("velmor.ntn"), path = beside_list("velmor.ntf");
  const platform::ResultOf<platform::FileHandle> created = platform::create_file(temp.c_str());
  if (!created) return false;
  const platform::FileHandle file = created.value();
  const bool written = platform::write_file(file, text.data(), text.size()).ok();
  // The file is closed first, even after a failed write, and renamed once both steps succeeded;
  // otherwise the temporary file goes and the old notes stand.
  if (!platform::close_file(file) || !written || !platform::rename_file(temp.c_str(), path.c_str())) {
    (void)platform::delete_file(temp.c_str());  // the failure is the one reported
    return false;
  }
  return true;
}

}  // namespace

platform::Result take_unnotified(const std::vector<EventRecord>& events, std::vector<EventRecord>& taken) {
  taken.clear();
  if (events.empty()) return {};
  const std::string lock_path = beside_list("velmor.ntl");
  platform::FileLock lock(lock_path.c_str(), lock_wait_ms);
  std::vector<std::string> notes = read_notes();
  const std::size_t before = notes.size();
  for (const EventRecord& e : events) {
    std::string note = note_of(e);
    // The search also sees the notes added in this loop, so an event given twice is taken once.
    if (std::find(notes.begin(), notes.end(), note) != notes.end()) continue;
    notes.push_back(std::move(note));
    taken.push_back(e);
  }
  // Nothing new leaves the file untouched, even one that still holds another day's notes.
  if (notes.size() == before) return {};
  if (!write_notes(notes)) {
    taken.clear();
    return platform::fail("can't write the notes of today's notifications (velmor.ntf)");
  }
  return {};
}

void forget_notified(const std::vector<EventRecord>& events) {
  if (events.empty()) return;
  const std::string lock_path = beside_list("velmor.ntl");
  platform::FileLock lock(lock_path.c_str(), lock_wait_ms);
  std::vector<std::string> notes = read_notes();
  for (const EventRecord& e : events) {
    // One matching line goes for each event; an event without a note is passed over.
    const auto it = std::find(notes.begin(), notes.end(), note_of(e));
    if (it != notes.end()) notes.erase(it);
  }
  write_notes(notes);
}

}  // namespace store
