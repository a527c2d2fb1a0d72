#pragma once
// The desktop's autostart entry that has velmor-cal show the events due
// today as notifications at every graphical login: asked for only in a
// desktop session, written as the user's other files are (user_file_write.h).
#include <string>

namespace install {

// The session is a desktop's (XDG_CURRENT_DESKTOP is set).
bool desktop_session();

// $XDG_CONFIG_HOME/autostart/velmor-notify.desktop when XDG_CONFIG_HOME is
// an absolute path, else $HOME/.config/autostart/velmor-notify.desktop;
// empty without either.
std::string autostart_path();

// The entry's text.
std::string autostart_entry();

// Writes the entry, its folders made as needed; one that holds this text
// already stays as it is, another one is backed up and replaced. Null or
// the message.
const char* add_autostart_entry();

}  // namespace install
