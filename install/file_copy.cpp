#include "install/file_copy.h"

#include "platform/files/end_cleanup.h"
#include "platform/files/host_files.h"

namespace install {
namespace {

std::string reason;

const char* failed() { return (reason = platform::failure_reason()).c_str(); }

// write_all puts the content into the open part file; false on a failure,
// with errno telling why.
const char* replace_file(const std::string& target, unsigned mode,
                         const std::function<bool(platform::FileHandle)>& write_all) {
  std::string part = target + ".new";
  // A part left by a run that was killed is ours to replace.
  platform::delete_file(part.c_str());
  platform::FileHandle out = platform::create_new_file(part.c_str());
  if (out < 0) return failed();
  platform::remove_at_end(part.c_str());
  const char* message = nullptr;
  if (!write_all(out) || !platform::sync_file(out)) message = failed();
  if (!platform::close_file(out) && !message) message = failed();
  if (!message && !(platform::set_file_mode(part.c_str(), mode) &&
                    platform::rename_file(part.c_str(), target.c_str())))
    message = failed();
  if (message) platform::delete_file(part.c_str());
  platform::forget_removal();
  return message;
}

}  // namespace

const char* copy_into(const std::string& source, const std::string& target, unsigned mode) {
  platform::FileHandle in = platform::open_host_read(source.c_str());
  if (in < 0) return failed();
  const char* message = replace_file(target, mode, [in](platform::FileHandle out) {
    char buffer[65536];
    for (;;) {
      long got = platform::read_file(in, buffer, sizeof buffer);
      if (got <= 0) return got == 0;
      if (!platform::write_file(out, buffer, static_cast<std::size_t>(got))) return false;
    }
  });
  platform::close_file(in);
  return message;
}

const char* write_into(const std::string& text, const std::string& target, unsigned mode) {
  return replace_file(target, mode, [&text](platform::FileHandle out) {
    return platform::write_file(out, text.data(), text.size());
  });
}

bool read_whole(platform::FileHandle handle, std::string& text) {
  text.clear();
  char buffer[8192];
  long got;
  while ((got = platform::read_file(handle, buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<std::size_t>(got));
  bool closed = platform::close_file(handle);
  return got == 0 && closed;
}

}  // namespace install
