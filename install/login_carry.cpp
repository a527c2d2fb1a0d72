#include "install/login_carry.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "install/autoexec_file.h"
#include "install/autoexec_lines.h"
#include "install/file_copy.h"
#include "install/shell_lines.h"
#include "install/user_file_write.h"
#include "platform/ascii_case.h"
#include "platform/files/dos_files.h"
#include "platform/files/host_files.h"
#include "platform/process.h"
#include "platform/files/user_files.h"

namespace install {
namespace {

std::string failed_message(const std::string& startup_file) {
  return "Can't add the login line to " + startup_file;
}

// Every reason to refuse a start-up file, found without changing
// anything, so that a refusal of one file comes before the other is
// touched. file and text as found; done when the shell runs the line
// there already.
const char* check_startup_file(const std::string& startup_file, const std::string& line,
                               platform::UserFile& file, std::string& text, bool& done) {
  const std::string_view wanted = std::string_view(line).substr(0, line.size() - 1);  // without its line end
  return check_user_file(startup_file, failed_message(startup_file), file, text, done,
                         [&](const std::string& found) { return runs_line(found, wanted); });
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

const char* add_sourcing_line(const std::string& startup_file, const std::string& script) {
  const std::string line = sourcing_line(script);
  platform::UserFile file;
  std::string text;
  bool done = false;
  if (const char* refusal = check_startup_file(startup_file, line, file, text, done)) return refusal;
  remove_leftovers(startup_file, file);
  if (done) return nullptr;
  if (!text.empty() && text.back() != '\n') text += '\n';
  return write_user_file(startup_file, file, text + line, failed_message(startup_file));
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
  std::string text;
  if (!read_dos_file(kAutoexecPath, text)) return "Can't open new autoexec.bat";
  const platform::ResultOf<std::string> bin_dir = platform::host_path("C:\\BIN");
  const platform::ResultOf<std::string> script = platform::host_path(kLoginScript);
  if (!bin_dir || !script) return "Can't create the c:\\bin directory";
  if (write_into(login_script(split_lines(text), bin_dir.value()), kLoginScript, 0644))
    return "Can't write c:\\bin\\velmor-login.sh";
  const char* home = std::getenv("HOME");
  if (!home || *home != '/') return "HOME is not set, no login file to add velmor-login.sh to";
  // zsh reads its start-up files from ZDOTDIR when that is set.
  const char* zdotdir = std::getenv("ZDOTDIR");
  const std::string shell = platform::login_shell_name();
  std::vector<std::string> files = {login_startup_file(shell, home, zdotdir ? zdotdir : "")};
  std::string interactive = interactive_startup_file(shell, home, zdotdir ? zdotdir : "");
  if (!interactive.empty()) files.push_back(interactive);
  return add_sourcing_lines(files, script.value());
}

}  // namespace install
