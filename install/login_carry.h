#pragma once
// The login is this system's boot: the new start-up batch file is carried
// over to the shell as C:\BIN\velmor-login.sh, and the user's start-up
// files get one marked line that reads it: the file a login shell reads,
// and the one an interactive shell reads (terminal windows of a desktop
// start those, and its graphical login has no terminal).
#include <string>
#include <vector>

namespace install {

constexpr const char* kLoginScript = "C:\\BIN\\velmor-login.sh";
constexpr const char* kLoginMark = "# added by velmor-install";

// The script for the lines of the new start-up batch file: its PATH line
// puts bin_dir (the host directory of C:\BIN) in front of PATH once,
// "set NOCOLOR=x" exports NOCOLOR, the reminder line runs the reminder in
// an interactive shell whose input and output are terminals: -o once in
// that shell (the reminder keeps to once a day itself), -s once per login
// session (XDG_SESSION_ID, else the shell and its children). Lines that
// mean something only to DOS are left out.
std::string login_script(const std::vector<std::string>& autoexec_lines, const std::string& bin_dir);

// The file the login shell named reads: bash its first existing
// ~/.bash_profile, ~/.bash_login or ~/.profile; zsh .zprofile in zdotdir
// (its ZDOTDIR) when that is an absolute path, else ~/.zprofile; any
// other ~/.profile.
std::string login_startup_file(const std::string& shell, const std::string& home,
                               const std::string& zdotdir = "");
// The file an interactive shell of that name reads: bash ~/.bashrc, zsh
// .zshrc where it reads .zprofile; empty for any other.
std::string interactive_startup_file(const std::string& shell, const std::string& home,
                                     const std::string& zdotdir = "");

// The marked line that reads script.
std::string sourcing_line(const std::string& script);
// A shell word for any text: single-quoted, quotes inside spelled '\''.
std::string shell_quoted(const std::string& text);

// Adds the sourcing line to the start-up file unless the shell runs that
// very line there already, with write_user_file (user_file_write.h),
// after remove_leftovers.
// A link is followed only to a regular file of the user's own (for root
// also inside the home directory). Null on success (also when nothing was
// to do), else the message; the file is then as it was.
const char* add_sourcing_line(const std::string& startup_file, const std::string& script);
// The same for each of the files, every one of them checked before any is
// changed: a file refused leaves all of them as they were, no backup made.
const char* add_sourcing_lines(const std::vector<std::string>& startup_files, const std::string& script);

// Writes the script from the new C:\AUTOEXEC.BAT and adds its line to the
// user's start-up files ($SHELL, $HOME, $ZDOTDIR). Null or the message.
const char* carry_over_to_login();

}  // namespace install
