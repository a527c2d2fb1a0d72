#pragma once
// The login is this system's boot: the new start-up batch file is carried
// over to the login shell as C:\BIN\velmor-login.sh, and the user's login
// start-up file gets one marked line that reads it.
#include <string>
#include <vector>

namespace install {

constexpr const char* kLoginScript = "C:\\BIN\\velmor-login.sh";
constexpr const char* kLoginMark = "# added by velmor-install";

// The script for the lines of the new start-up batch file: its PATH line
// puts bin_dir (the host directory of C:\BIN) in front of PATH once,
// "set NOCOLOR=x" exports NOCOLOR, the reminder line runs the reminder
// when standard output is a terminal. Lines that mean something only to
// DOS are left out.
std::string login_script(const std::vector<std::string>& autoexec_lines, const std::string& bin_dir);

// The file the login shell named reads: bash its first existing
// ~/.bash_profile, ~/.bash_login or ~/.profile; zsh .zprofile in zdotdir
// (its ZDOTDIR) when that is an absolute path, else ~/.zprofile; any
// other ~/.profile.
std::string login_startup_file(const std::string& shell, const std::string& home,
                               const std::string& zdotdir = "");

// The marked line that reads script.
std::string sourcing_line(const std::string& script);
// A shell word for any text: single-quoted, quotes inside spelled '\''.
std::string shell_quoted(const std::string& text);

// Adds the sourcing line to the start-up file unless a marked line is
// there: a missing file is created, an existing one is first copied to a
// numbered backup (file.velmor.001, ...) and then only appended to. Null
// on success (also when nothing was to do), else the message.
const char* add_sourcing_line(const std::string& startup_file, const std::string& script);

// Writes the script from the new C:\AUTOEXEC.BAT and adds its line to the
// user's start-up file ($SHELL, $HOME). Null or the message.
const char* carry_over_to_login();

}  // namespace install
