#pragma once
// The user's own files that the installer changes (the shells' start-up
// files, the desktop's autostart entry): looked at before anything
// changes, written whole or not at all, backed up only when they change,
// and cleared of what a killed run left beside them.
#include <functional>
#include <string>

#include "platform/files/user_files.h"

namespace install {

// Every reason to refuse the file name, found without changing anything:
// a link is followed only to a regular file of the user's own (for root
// also inside the home directory); anything but a regular file is refused,
// and so is a file the user may not write when it has to change
// (cannot_write is that message). file and text as found; done when
// holds_it says the text holds what it should already (never for a
// missing file). Null, or the message.
const char* check_user_file(const std::string& name, const std::string& cannot_write,
                            platform::UserFile& file, std::string& text, bool& done,
                            const std::function<bool(const std::string& text)>& holds_it);

// What runs of the installer cut off by a kill left beside the user's file
// name (file as find_user_file found it): the new files of its writes, and
// backups that are only another name of the unchanged file.
void remove_leftovers(const std::string& name, const platform::UserFile& file);

// Gives the user's file name (file as found) the text whole: a missing
// file is made (0644 as the umask allows); an existing one gets its backup
// (name.velmor.001, or the next free number) only once the new text stands
// complete beside it, and is then replaced, owner and mode kept (through a
// link, the link's target). Null, or the message (failed when the
// replacement fails); the file is then as it was and no backup stays.
const char* write_user_file(const std::string& name, const platform::UserFile& file,
                            const std::string& text, const std::string& failed);

}  // namespace install
