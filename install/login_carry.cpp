#include "install/login_carry.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "install/autoexec_file.h"
#include "install/autoexec_lines.h"
#include "install/file_copy.h"
#include "platform/ascii_case.h"
#include "platform/dos_files.h"
#include "platform/host_files.h"
#include "platform/process.h"
#include "platform/user_files.h"
#include "platform/whole_files.h"

namespace install {
namespace {

bool read_host(const std::string& path, std::string& text) {
  platform::FileHandle handle = platform::open_host_read(path.c_str());
  return handle >= 0 && read_whole(handle, text);
}

// Only the line as the installer writes it: a comment or another command
// that merely ends in the mark runs nothing.
bool has_line(const std::string& text, const std::string& line) {
  const std::string_view wanted(line.data(), line.size() - 1);  // without its line end
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = std::min(text.find('\n', start), text.size());
    if (std::string_view(text).substr(start, end - start) == wanted) return true;
    start = end + 1;
  }
  return false;
}

// The reminder as the script runs it: only for someone at a terminal, an
// interactive shell whose input and output are terminals, so that scp,
// rsync, "ssh host cmd" and a graphical login (which read the start-up
// files too) never start it; once per shell, as a login shell often reads
// both start-up files. "|| :": neither the reminder's exit code 1 after
// showing events nor anything else may fail a start-up file under set -e.
std::string reminder_lines(bool every_session) {
  if (!every_session)
    return "case $- in\n"
           "  *i*)\n"
           "    if [ -t 0 ] && [ -t 1 ] && [ -z \"${velmor_reminded-}\" ]; then\n"
           "      velmor_reminded=1\n"
           "      velmor -o || :\n"
           "    fi ;;\n"
           "esac\n";
  // -s: once per login session. The session's stamp lives in the runtime
  // folder, which goes with the user's last session and at every boot, so
  // a session number used again later finds no stamp; without a session
  // the exported variable stands for it: this shell and its children. A
  // session name that could be no plain file name gets no stamp.
  return "case $- in\n"
         "  *i*)\n"
         "    if [ -t 0 ] && [ -t 1 ] && [ \"${VELMOR_REMINDED-}\" != \"${XDG_SESSION_ID:-shell}\" ]; then\n"
         "      VELMOR_REMINDED=${XDG_SESSION_ID:-shell}; export VELMOR_REMINDED\n"
         "      velmor_stamp=\n"
         "      case ${XDG_SESSION_ID-} in\n"
         "        ''|*[!A-Za-z0-9]*) ;;\n"
         "        *) [ -d \"${XDG_RUNTIME_DIR-}\" ] && velmor_stamp=$XDG_RUNTIME_DIR/velmor-reminded-$XDG_SESSION_ID ;;\n"
         "      esac\n"
         "      if [ -z \"$velmor_stamp\" ] || [ ! -e \"$velmor_stamp\" ]; then\n"
         "        [ -z \"$velmor_stamp\" ] || { : >\"$velmor_stamp\"; } 2>/dev/null || :\n"
         "        velmor -s || :\n"
         "      fi\n"
         "      unset velmor_stamp\n"
         "    fi ;;\n"
         "esac\n";
}

}  // namespace

std::string shell_quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string login_script(const std::vector<std::string>& autoexec_lines, const std::string& bin_dir) {
  std::string dir = shell_quoted(bin_dir);
  std::string out =
      "# Read at every login and by every interactive shell; velmor-install writes it\n"
      "# afresh from its C:\\AUTOEXEC.BAT.\n";
  bool path_done = false;
  for (const std::string& line : autoexec_lines) {
    if (is_reminder_line(line)) {
      out += reminder_lines(platform::ascii_upper(line).find("-S") != std::string::npos);
    } else if (is_path_line(line) && !path_done) {
      path_done = true;
      out += "case \":${PATH}:\" in\n  *:" + dir + ":*) ;;\n  *) PATH=" + dir +
             "${PATH:+:$PATH}; export PATH ;;\nesac\n";
    } else if (is_set_nocolor_line(line)) {
      out += "export NOCOLOR=x\n";
    }
  }
  return out;
}

std::string login_startup_file(const std::string& shell, const std::string& home,
                               const std::string& zdotdir) {
  if (shell == "bash") {
    for (const char* name : {"/.bash_profile", "/.bash_login"})
      if (platform::host_file_exists((home + name).c_str())) return home + name;
    return home + "/.profile";
  }
  if (shell == "zsh") return (!zdotdir.empty() && zdotdir[0] == '/' ? zdotdir : home) + "/.zprofile";
  return home + "/.profile";
}

std::string interactive_startup_file(const std::string& shell, const std::string& home,
                                     const std::string& zdotdir) {
  if (shell == "bash") return home + "/.bashrc";
  if (shell == "zsh") return (!zdotdir.empty() && zdotdir[0] == '/' ? zdotdir : home) + "/.zshrc";
  return {};
}

std::string sourcing_line(const std::string& script) {
  std::string word = shell_quoted(script);
  return "[ -r " + word + " ] && . " + word + "  " + kLoginMark + "\n";
}

namespace {

// Every reason to refuse a start-up file, found without changing
// anything, so that a refusal of one file comes before the other is
// touched. file and text as found; done when the line is there already.
const char* check_startup_file(const std::string& startup_file, const std::string& line,
                               platform::UserFile& file, std::string& text, bool& done) {
  static std::string message;
  done = false;
  if (!platform::find_user_file(startup_file.c_str(), file))
    return (message = "Can't read " + startup_file).c_str();
  // Dotfile managers link the start-up files into the user's own folder;
  // a link anywhere else must not carry the line into a file of another
  // (as root, into a system file, which root owns too).
  if (file.through_link &&
      !(file.regular && file.owned && (file.in_home || !platform::running_as_root())))
    return (message = startup_file + " links to " + file.path + ", not to a file of your own").c_str();
  if (file.exists && !file.regular) return (message = startup_file + " is not a regular file").c_str();
  if (!file.exists) return nullptr;
  if (!read_host(file.path, text)) return (message = "Can't read " + startup_file).c_str();
  done = has_line(text, line);
  // A file the user may not write is refused before its backup.
  if (!done && !platform::user_file_writable(file))
    return (message = "Can't add the login line to " + startup_file).c_str();
  return nullptr;
}

}  // namespace

const char* add_sourcing_line(const std::string& startup_file, const std::string& script) {
  static std::string message;
  const char* name = startup_file.c_str();
  const std::string line = sourcing_line(script);
  platform::UserFile file;
  std::string text;
  bool done = false;
  if (const char* refusal = check_startup_file(startup_file, line, file, text, done)) return refusal;
  if (done) return nullptr;
  std::string reason;
  if (!file.exists) {
    if (platform::write_whole(name, line, platform::WholeMode::new_only, reason, 0644)) return nullptr;
    return (message = "Can't create " + startup_file).c_str();
  }
  // The backup first, complete under a name no file has, readable by no
  // one the file itself is not: a start-up file often holds tokens.
  std::string backup;
  bool saved = false;
  for (int n = 1; n <= 999 && !saved; ++n) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".velmor.%03d", n);
    backup = startup_file + suffix;
    if (platform::host_file_exists(backup.c_str())) continue;
    saved = platform::write_whole(backup, text, platform::WholeMode::new_only, reason, file.mode & 0666);
    if (!saved && errno != EEXIST) break;  // else taken meanwhile: the next
  }
  if (!saved) return (message = "Can't make a backup of " + startup_file).c_str();
  std::string added = text;
  if (!added.empty() && added.back() != '\n') added += '\n';
  if (platform::write_whole(file.path, added + line, platform::WholeMode::keep_owner_and_mode, reason))
    return nullptr;
  // Nothing changed: the backup of an unchanged file would only mislead.
  platform::remove_user_file(backup.c_str());
  return (message = "Can't add the login line to " + startup_file).c_str();
}

const char* add_sourcing_lines(const std::vector<std::string>& startup_files, const std::string& script) {
  const std::string line = sourcing_line(script);
  for (const std::string& startup_file : startup_files) {
    platform::UserFile file;
    std::string text;
    bool done = false;
    if (const char* refusal = check_startup_file(startup_file, line, file, text, done)) return refusal;
  }
  for (const std::string& startup_file : startup_files)
    if (const char* message = add_sourcing_line(startup_file, script)) return message;
  return nullptr;
}

const char* carry_over_to_login() {
  std::string text, bin_dir, script;
  if (!read_dos_file(kAutoexecPath, text)) return "Can't open new autoexec.bat";
  if (!platform::host_path("C:\\BIN", bin_dir) || !platform::host_path(kLoginScript, script))
    return "Can't create the c:\\bin directory";
  if (write_into(login_script(split_lines(text), bin_dir), kLoginScript, 0644))
    return "Can't write c:\\bin\\velmor-login.sh";
  const char* home = std::getenv("HOME");
  if (!home || *home != '/') return "HOME is not set, no login file to add velmor-login.sh to";
  // zsh reads its start-up files from ZDOTDIR when that is set.
  const char* zdotdir = std::getenv("ZDOTDIR");
  const std::string shell = platform::login_shell_name();
  std::vector<std::string> files = {login_startup_file(shell, home, zdotdir ? zdotdir : "")};
  std::string interactive = interactive_startup_file(shell, home, zdotdir ? zdotdir : "");
  if (!interactive.empty()) files.push_back(interactive);
  return add_sourcing_lines(files, script);
}

}  // namespace install
