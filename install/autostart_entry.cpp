/*
 * Puts one desktop entry in place so that a graphical login runs velmor-cal. The present file is
 * compared with the wanted text first, and a new one is written only when the two differ.
 */
#include "install/autostart_entry.h"

#include <cstdlib>

#include "install/user_file_write.h"
#include "platform/files/host_files.h"

namespace install {

bool desktop_session() {
  const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
  // A variable that is set but empty counts as no desktop.
  return desktop && *desktop;
}

std::string autostart_path() {
  const std::string config = platform::config_home();
  // Without a config folder the result stays empty; appending anyway would give a path at the root
  // of the file system.
  return config.empty() ? std::string{} : config + "/autostart/velmor-notify.desktop";
}

std::string autostart_entry() {
  // velmor-cal is not among the files the installer copies: the session's
  // PATH finds it where it was installed.
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=VELMOR reminders\n"
         "Comment=Shows the events due today as desktop notifications\n"
         "Exec=velmor-cal notify\n"
         "X-GNOME-Autostart-enabled=true\n"
         "NoDisplay=true\n";
}

const char* add_autostart_entry() {
  // Static, because the caller gets a pointer into it after the return.
  static std::string message;
  const std::string path = autostart_path();
  if (path.empty()) return "HOME is not set, no folder for the desktop's autostart entry";
  const std::string entry = autostart_entry();
  const std::string cannot_write = "Can't write " + path;
  if (!platform::make_host_directories(path.substr(0, path.rfind('/'))))
    return (message = "Can't create the folder of " + path).c_str();
  platform::UserFile file;
  std::string text;
  bool done = false;
  if (const char* refusal = check_user_file(path, cannot_write, file, text, done,
                                            [&](const std::string& found) { return found == entry; }))
    return refusal;
  // Runs before the test of done, so leftovers are cleared even when the entry needs no writing.
  remove_leftovers(path, file);
  if (done) return nullptr;
  return write_user_file(path, file, entry, cannot_write);
}

}  // namespace install
