#include "install/user_file_write.h"

#include <cerrno>
#include <cstdio>

#include "install/file_copy.h"
#include "platform/files/host_files.h"

namespace install {
namespace {

bool read_host(const std::string& path, std::string& text) {
  const platform::ResultOf<platform::FileHandle> handle = platform::open_host_read(path.c_str());
  return handle && read_whole(handle.value(), text);
}

std::string backup_name(const std::string& name, int n) {
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, ".velmor.%03d", n);
  return name + suffix;
}

}  // namespace

const char* check_user_file(const std::string& name, const std::string& cannot_write,
                            platform::UserFile& file, std::string& text, bool& done,
                            const std::function<bool(const std::string& text)>& holds_it) {
  static std::string message;
  done = false;
  text.clear();
  platform::ResultOf<platform::UserFile> found = platform::find_user_file(name.c_str());
  file = found.value();
  if (!found) return (message = "Can't read " + name).c_str();
  // Dotfile managers link the start-up files into the user's own folder;
  // a link anywhere else must not carry a change into a file of another
  // (as root, into a system file, which root owns too).
  if (file.through_link &&
      !(file.regular && file.owned && (file.in_home || !platform::running_as_root())))
    return (message = name + " links to " + file.path + ", not to a file of your own").c_str();
  if (file.exists && !file.regular) return (message = name + " is not a regular file").c_str();
  if (!file.exists) return nullptr;
  if (!read_host(file.path, text)) return (message = "Can't read " + name).c_str();
  done = holds_it(text);
  // A file the user may not write is refused before its backup.
  if (!done && !platform::user_file_writable(file)) return (message = cannot_write).c_str();
  return nullptr;
}

void remove_leftovers(const std::string& name, const platform::UserFile& file) {
  platform::remove_user_leftovers(name.c_str());
  if (file.path != name) platform::remove_user_leftovers(file.path.c_str());
  // A backup is linked to the file before the new one replaces it: a kill
  // between the two leaves a backup that is the unchanged file itself.
  for (int n = 1; n <= 999; ++n) {
    const std::string backup = backup_name(name, n);
    if (!platform::host_file_exists(backup.c_str())) break;
    if (platform::is_second_name(backup.c_str(), file)) (void)platform::remove_user_file(backup.c_str());
  }
}

const char* write_user_file(const std::string& name, const platform::UserFile& file,
                            const std::string& text, const std::string& failed) {
  static std::string message;
  if (!file.exists) {
    if (platform::publish_user_file(name.c_str(), text, 0644)) return nullptr;
    return (message = "Can't create " + name).c_str();
  }
  // The new file first, complete: a backup is made only of a file that is
  // about to change.
  const platform::ResultOf<std::string> prepared = platform::prepare_user_replacement(file, text);
  if (!prepared) return (message = failed).c_str();
  const std::string& temp = prepared.value();
  std::string backup;
  bool saved = false;
  for (int n = 1; n <= 999 && !saved; ++n) {
    backup = backup_name(name, n);
    if (platform::host_file_exists(backup.c_str())) continue;
    saved = platform::back_up_user_file(file, backup.c_str()).ok();
    if (!saved && errno != EEXIST) break;  // else taken meanwhile: the next
  }
  if (!saved) {
    platform::discard_user_replacement(temp);
    return (message = "Can't make a backup of " + name).c_str();
  }
  if (platform::commit_user_replacement(file, temp)) return nullptr;
  platform::discard_user_replacement(temp);
  // Nothing changed: the backup of an unchanged file would only mislead.
  (void)platform::remove_user_file(backup.c_str());
  return (message = failed).c_str();
}

}  // namespace install
