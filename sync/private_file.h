#pragma once
// Files of the sync that only their user reads: the settings and the sync
// state. Written whole or not at all (a new file beside, synced, renamed
// over, the folder synced), mode 0600.
#include <string>

namespace caldav {

struct FileText {
  bool exists = false;
  std::string text;
  bool private_to_user = false;  // owned by this user, no group or other bits
  std::string error;             // it exists and could not be read
};

FileText read_text_file(const std::string& path);

// Makes the folders up to the file's (0700) first. Empty or the reason.
std::string write_private_file(const std::string& path, const std::string& text);

}  // namespace caldav
