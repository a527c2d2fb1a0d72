/*
 * Replaces whole files by way of a part file and a rename, and reads an open file to its end.
 * copy_into and write_into differ only in the writer they hand to replace_file, which creates the
 * part file, closes it and then renames or deletes it.
 */
#include "install/file_copy.h"

#include "platform/files/end_cleanup.h"
#include "platform/files/host_files.h"

namespace install {
namespace {

// Holds the text behind the returned pointers; the next failure overwrites it.
std::string reason;

const char* failed(const platform::Result& failure) { return (reason = failure.reason()).c_str(); }

// write_all puts the content into the open part file.
const char* replace_file(const std::string& target, unsigned mode,
                         const std::function<platform::Result(platform::FileHandle)>& write_all) {
  // In the target's own folder, as a rename cannot cross file systems.
  std::string part = target + ".new";
  // A part left by a run that was killed is ours to replace; none is the usual case.
  (void)platform::delete_file(part.c_str());
  const platform::ResultOf<platform::FileHandle> out = platform::create_new_file(part.c_str());
  if (!out) return failed(out.status());
  platform::remove_at_end(part.c_str());
  platform::Result done = write_all(out.value());
  // Synced before the rename, or a power loss could leave the target's name on content that never
  // reached the disk.
  if (done) done = platform::sync_file(out.value());
  // The close runs even after a failed write; its own failure counts only when nothing failed
  // before it.
  if (platform::Result closed = platform::close_file(out.value()); done && !closed) done = closed;
  // Set while the file still has its part name, so the target never appears with other permission
  // bits.
  if (done) done = platform::set_file_mode(part.c_str(), mode);
  if (done) done = platform::rename_file(part.c_str(), target.c_str());
  if (!done) (void)platform::delete_file(part.c_str());  // the first failure is the one told
  platform::forget_removal();
  return done ? nullptr : failed(done);
}

}  // namespace

const char* copy_into(const std::string& source, const std::string& target, unsigned mode) {
  const platform::ResultOf<platform::FileHandle> opened = platform::open_host_read(source.c_str());
  if (!opened) return failed(opened.status());
  const platform::FileHandle in = opened.value();
  const char* message = replace_file(target, mode, [in](platform::FileHandle out) {
    char buffer[65536];
    for (;;) {
      const platform::ResultOf<long> got = platform::read_file(in, buffer, sizeof buffer);
      // Zero bytes is the end of the file, and the status is then a success; a failed read returns
      // its failure by the same line.
      if (!got || got.value() == 0) return got.status();
      if (platform::Result put = platform::write_file(out, buffer, static_cast<std::size_t>(got.value())); !put)
        return put;
    }
  });
  // Closed here, not in the writer, which never runs when the part file cannot be created.
  platform::close_after(in);
  return message;
}

const char* write_into(const std::string& text, const std::string& target, unsigned mode) {
  return replace_file(target, mode, [&text](platform::FileHandle out) {
    return platform::write_file(out, text.data(), text.size());
  });
}

// After a failed read, text still holds what came before it, so callers must look at the result.
bool read_whole(platform::FileHandle handle, std::string& text) {
  text.clear();
  char buffer[8192];
  platform::ResultOf<long> got = platform::read_file(handle, buffer, sizeof buffer);
  for (; got && got.value() > 0; got = platform::read_file(handle, buffer, sizeof buffer))
    text.append(buffer, static_cast<std::size_t>(got.value()));
  bool closed = platform::close_file(handle).ok();
  return got && closed;
}

}  // namespace install
