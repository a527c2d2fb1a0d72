#include "install/login_carry.h"

#include <cstdio>
#include <cstdlib>

#include "install/autoexec_file.h"
#include "install/autoexec_lines.h"
#include "install/file_copy.h"
#include "platform/dos_files.h"
#include "platform/host_files.h"
#include "platform/process.h"

namespace install {
namespace {

bool read_host(const std::string& path, std::string& text) {
  platform::FileHandle handle = platform::open_host_read(path.c_str());
  return handle >= 0 && read_whole(handle, text);
}

bool write_and_close(platform::FileHandle handle, const std::string& text) {
  bool ok = platform::write_file(handle, text.data(), text.size()) && platform::sync_file(handle);
  return platform::close_file(handle) && ok;
}

bool has_marked_line(const std::string& text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (text.substr(start, end - start).find(kLoginMark) != std::string::npos) return true;
    start = end + 1;
  }
  return false;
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
      "# Read at every login; velmor-install writes it afresh from its C:\\AUTOEXEC.BAT.\n";
  bool path_done = false;
  for (const std::string& line : autoexec_lines) {
    if (is_reminder_line(line)) {
      std::string upper;
      for (char c : line) upper += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
      // "|| :": neither a login without a terminal nor the reminder's exit
      // code 1 after showing events may fail the start-up file; under set -e
      // either would end the login shell.
      out += upper.find("-S") != std::string::npos ? "[ -t 1 ] && velmor -s || :\n"
                                                   : "[ -t 1 ] && velmor -o || :\n";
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

std::string sourcing_line(const std::string& script) {
  std::string word = shell_quoted(script);
  return "[ -r " + word + " ] && . " + word + "  " + kLoginMark + "\n";
}

const char* add_sourcing_line(const std::string& startup_file, const std::string& script) {
  static std::string message;
  const char* file = startup_file.c_str();
  if (!platform::host_file_exists(file)) {
    platform::FileHandle handle = platform::create_new_host_file(file);
    if (handle >= 0 && write_and_close(handle, sourcing_line(script))) return nullptr;
    return (message = "Can't create " + startup_file).c_str();
  }
  std::string text;
  if (!read_host(startup_file, text)) return (message = "Can't read " + startup_file).c_str();
  if (has_marked_line(text)) return nullptr;
  // Opened for appending before anything is made: a file the user may not
  // write leaves no backup behind. Appended only: the user's lines stay
  // byte for byte, and a link to a file kept elsewhere stays a link.
  platform::FileHandle append = platform::open_host_append(file);
  if (append < 0) return (message = "Can't add the login line to " + startup_file).c_str();
  // The backup first, under a name no file has, readable by no one the
  // file itself is not: a start-up file often holds tokens.
  unsigned mode = 0600;
  platform::host_file_mode(file, mode);
  char backup[4096];
  platform::FileHandle handle = -1;
  for (int n = 1; n <= 999 && handle < 0; ++n) {
    std::snprintf(backup, sizeof backup, "%s.velmor.%03d", file, n);
    if (!platform::host_file_exists(backup)) handle = platform::create_new_host_file(backup, mode & 0666);
  }
  if (handle < 0 || !write_and_close(handle, text)) {
    platform::close_file(append);
    return (message = "Can't make a backup of " + startup_file).c_str();
  }
  std::string line = sourcing_line(script);
  if (!text.empty() && text.back() != '\n') line = "\n" + line;
  if (!write_and_close(append, line))
    return (message = "Can't add the login line to " + startup_file).c_str();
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
  return add_sourcing_line(login_startup_file(platform::login_shell_name(), home, zdotdir ? zdotdir : ""),
                           script);
}

}  // namespace install
