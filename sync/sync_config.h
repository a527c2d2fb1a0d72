#pragma once
// sync.conf: where the calendar is and how to log in to it. The password
// comes from password_command (an argument vector, run without a shell) or
// from the file itself only when no one else can read it.
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"
#include "sync/sync_plan.h"
#include "sync/http_client.h"

namespace caldav {

struct SyncConfig {
  std::string url;
  std::string user;
  std::vector<std::string> password_command;  // empty: none
  std::string password;                       // from the file; never shown
  bool has_password = false;
  std::string ca_file;
  long timeout_seconds = 30;
  long max_answer_mib = 64;  // the bound on one answer of the server
  bool holidays = false;  // push the holiday fill's events too
  long password_timeout_seconds = 30;  // password_command is ended after it
  DeleteLimit max_delete;              // of the synced events, on each side
};

// $XDG_CONFIG_HOME/velmor/sync.conf, else ~/.config/velmor/sync.conf.
std::string config_path();

// Reads `key = value` lines ('#' starts a comment line). Empty or the
// reason, with the line number; the reason never holds the password.
platform::Result parse_config(std::string_view text, SyncConfig& out);

// The words of password_command: blanks separate, '...' and "..." quote,
// a backslash takes the next character as it is. Empty or the reason.
platform::Result split_words(std::string_view text, std::vector<std::string>& out);

// Reads the file; a password in a file that others may read, or one not
// owned by this user, is refused. Empty or the reason.
platform::Result load_config(const std::string& path, SyncConfig& out);

// The password: the first line of password_command's output, or the one
// from the file. Empty or the reason; a command still running after
// password_timeout_seconds is ended.
platform::Result resolve_password(SyncConfig& config);

// What the HTTP client is given of the settings.
HttpSettings http_settings(const SyncConfig& config);

// The file's text for a config (the password only when has_password).
std::string config_text(const SyncConfig& config);

// Writes the file private (0600), whole or not at all, making its folder.
platform::Result write_config(const std::string& path, const SyncConfig& config);

}  // namespace caldav
