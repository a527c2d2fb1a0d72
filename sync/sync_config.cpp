/*
 * Turns the text of sync.conf into a SyncConfig and back, and gets the password the server login
 * needs. load_config reads the file, hands it to parse_config and then judges the file's
 * permissions, since only a parsed config shows whether a password is in it. With a
 * password_command, resolve_password has to run before http_settings, which copies whatever
 * config.password holds at that moment. In the other direction write_config stores what
 * config_text builds, with the command's words quoted in the syntax split_words reads. Failures
 * come back as a platform::Result with a reason.
 */
#include "sync/sync_config.h"

#include <cstdlib>

#include "platform/command_output.h"
#include "platform/files/host_files.h"
#include "platform/files/whole_files.h"

namespace caldav {
namespace {

// Settings and state are small; a bigger file is not one of ours.
constexpr std::size_t kMaxFile = 512u << 20;

// '\r' counts as a blank, so a file with CRLF line ends parses like one with LF. Text of blanks
// alone gives an empty string.
std::string trim(std::string_view s) {
  const char* blanks = " \t\r";
  std::size_t a = s.find_first_not_of(blanks);
  if (a == std::string_view::npos) return {};
  std::size_t b = s.find_last_not_of(blanks);
  return std::string(s.substr(a, b - a + 1));
}

// Case matters: "Yes" is refused. On false, out keeps its value.
bool yes_no(const std::string& v, bool& out) {
  if (v == "yes" || v == "true" || v == "on" || v == "1") out = true;
  else if (v == "no" || v == "false" || v == "off" || v == "0") out = false;
  else return false;
  return true;
}

// A whole decimal number from low to high, or false.
bool number_from(const std::string& v, long low, long high, long& out) {
  // strtol stops at the first character that is no digit, so "30s" leaves rest at "s" and is
  // refused. A number too large for long comes back as LONG_MAX or LONG_MIN, which the range check
  // turns away for the limits used here. out is written only on success.
  char* rest = nullptr;
  long n = std::strtol(v.c_str(), &rest, 10);
  if (v.empty() || *rest || n < low || n > high) return false;
  out = n;
  return true;
}

// The inverse of split_words for one word: a"b becomes "a\"b", and an empty word becomes "" so
// that it isn't lost between the blanks. A single quote needs no backslash, as it is an ordinary
// character inside double quotes.
std::string quote_word(const std::string& w) {
  bool plain = !w.empty();
  for (char c : w)
    if (c == ' ' || c == '\t' || c == '\'' || c == '"' || c == '\\' || c == '#') plain = false;
  if (plain) return w;
  std::string out = "\"";
  for (char c : w) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

std::string config_path() {
  // Without a home the path still names the file a message can report.
  const std::string config = platform::config_home();
  return (config.empty() ? std::string("/.config") : config) + "/velmor/sync.conf";
}

platform::Result split_words(std::string_view text, std::vector<std::string>& out) {
  out.clear();
  std::string word;
  bool in_word = false;
  char quote = 0;
  // One pass with two states: quote holds the open quote character or 0, and in_word tells whether
  // a word has begun. Quoted and bare pieces that touch join into one word: a'b c'd gives "ab cd".
  // Inside single quotes a backslash is an ordinary character.
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quote) {
      if (c == quote) quote = 0;
      else if (c == '\\' && quote == '"' && i + 1 < text.size()) word += text[++i];
      else word += c;
    } else if (c == ' ' || c == '\t') {
      if (in_word) out.push_back(word);
      word.clear();
      in_word = false;
    } else {
      // Set by the opening quote already, so "" yields an empty word rather than none.
      in_word = true;
      if (c == '\'' || c == '"') quote = c;
      else if (c == '\\' && i + 1 < text.size()) word += text[++i];
      else word += c;
    }
  }
  if (quote) return platform::fail("a quote is not closed");
  // The last word has no blank after it to push it.
  if (in_word) out.push_back(word);
  return {};
}

platform::Result parse_config(std::string_view text, SyncConfig& out) {
  // Starts from the defaults, so nothing of an earlier config survives. After a failure out holds
  // the settings read up to the bad line and must not be used.
  out = SyncConfig{};
  int number = 0;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(pos, end - pos);
    pos = end + 1;
    ++number;
    std::string line = trim(raw);
    // The line is trimmed already, so an indented '#' starts a comment too. A '#' further along
    // belongs to the value.
    if (line.empty() || line[0] == '#') {
      if (end == text.size()) break;
      continue;
    }
    std::string where = "line " + std::to_string(number) + ": ";
    // Split at the first '=' only, so a URL or password may contain more of them. A key given
    // twice keeps its last value.
    std::size_t eq = line.find('=');
    if (eq == std::string::npos) return platform::fail(where + "not of the form key = value");
    std::string key = trim(std::string_view(line).substr(0, eq));
    std::string value = trim(std::string_view(line).substr(eq + 1));
    if (key == "url") {
      out.url = value;
    } else if (key == "user") {
      out.user = value;
    } else if (key == "password_command") {
      if (platform::Result why = split_words(value, out.password_command); !why)
        return platform::fail(where + "password_command: " + why.reason());
      if (out.password_command.empty()) return platform::fail(where + "password_command is empty");
    } else if (key == "password") {
      out.password = value;  // the value itself never goes into a message
      // Set even for an empty value: the flag records that the file has the line, which the
      // permission check and the clash with password_command depend on.
      out.has_password = true;
    } else if (key == "ca_file") {
      out.ca_file = value;
    } else if (key == "timeout") {
      if (!number_from(value, 1, 600, out.timeout_seconds))
        return platform::fail(where + "timeout must be a number of seconds from 1 to 600");
    } else if (key == "password_timeout") {
      if (!number_from(value, 1, 3600, out.password_timeout_seconds))
        return platform::fail(where + "password_timeout must be a number of seconds from 1 to 3600");
    } else if (key == "max_delete") {
      if (platform::Result why = parse_delete_limit(value, out.max_delete); !why)
        return platform::fail(where + "max_delete: " + why.reason());
    } else if (key == "max_answer") {
      if (!number_from(value, 1, 1024, out.max_answer_mib))
        return platform::fail(where + "max_answer must be a number of MiB from 1 to 1024");
    } else if (key == "holidays") {
      if (!yes_no(value, out.holidays)) return platform::fail(where + "holidays must be yes or no");
    } else {
      // Named only when it reads as a setting's name (small letters and
      // '_'): a line like "password s3cret = x" must not put its password
      // into the message.
      bool name = !key.empty() && key.size() <= 24;
      for (char c : key)
        if (!((c >= 'a' && c <= 'z') || c == '_')) name = false;
      return platform::fail(where + (name ? "unknown setting '" + key + "'" : std::string("unknown setting")));
    }
    if (end == text.size()) break;
  }
  // Checks that need the whole file come after the loop, as the settings may stand in any order;
  // these reasons carry no line number.
  if (out.url.empty()) return platform::fail("no url is set");
  if (platform::Result why = check_url(out.url); !why) return platform::fail("url: " + why.reason());
  if (out.has_password && !out.password_command.empty())
    return platform::fail("both password and password_command are set: keep one");
  return {};
}

platform::Result load_config(const std::string& path, SyncConfig& out) {
  const platform::WholeRead file = platform::read_whole(path, kMaxFile);
  if (!file.exists) return platform::fail(path + " does not exist: run velmor-cal sync --setup");
  if (!file.status) return platform::fail("can't read " + path + ": " + file.status.reason());
  if (platform::Result why = parse_config(file.text, out); !why) return platform::fail(path + ": " + why.reason());
  // As mail and ssh tools do: a password others can read is no secret.
  if (out.has_password && !file.private_to_user)
    return platform::fail(
        path + " holds a password but others can read it or it is not yours: chmod 600 it, or use password_command");
  return {};
}

platform::Result resolve_password(SyncConfig& config) {
  // Without a command the password from the file stays as it is, even when empty.
  if (config.password_command.empty()) return {};
  std::string output;
  // The limit is passed in milliseconds; the largest allowed setting, 3600 s, gives 3600000, which
  // fits an int.
  int status = platform::run_for_output(config.password_command, output, 65536,
                                        static_cast<int>(config.password_timeout_seconds * 1000));
  if (status == platform::kCommandTimedOut)
    return platform::fail("password_command gave no password within " +
                          std::to_string(config.password_timeout_seconds) +
                          " s and was ended (password_timeout in the settings sets this limit)");
  if (status == 127 || status < 0)
    return platform::fail("password_command: can't start " + config.password_command[0]);
  if (status != 0) return platform::fail("password_command failed (exit " + std::to_string(status) + ")");
  // Cut at the first line break, then a '\r' before it goes too: "abc\r\nnote" gives "abc". Other
  // blanks stay, as they may belong to the password.
  std::size_t line = output.find('\n');
  if (line != std::string::npos) output.resize(line);
  if (!output.empty() && output.back() == '\r') output.pop_back();
  if (output.empty()) return platform::fail("password_command gave no password");
  // has_password stays false, so config_text doesn't write a password obtained from the command
  // into the file.
  config.password = output;
  return {};
}

HttpSettings http_settings(const SyncConfig& config) {
  // Filled by position: the order must follow the members of HttpSettings, where swapped strings
  // would still compile.
  HttpSettings s{config.user, config.password, config.ca_file, config.timeout_seconds};
  // MiB to bytes: 64 << 20 is 67108864.
  s.max_answer_bytes = static_cast<std::size_t>(config.max_answer_mib) << 20;
  return s;
}

std::string config_text(const SyncConfig& config) {
  std::string text = "# velmor-cal sync settings (see velmor-cal(1))\n";
  text += "url = " + config.url + "\n";
  if (!config.user.empty()) text += "user = " + config.user + "\n";
  if (!config.password_command.empty()) {
    text += "password_command =";
    for (const std::string& w : config.password_command) text += " " + quote_word(w);
    text += "\n";
  }
  if (config.has_password) text += "password = " + config.password + "\n";
  if (!config.ca_file.empty()) text += "ca_file = " + config.ca_file + "\n";
  // Settings at their default are left out. The numbers compared here and below repeat the
  // defaults in SyncConfig; if one changes there alone, a value equal to the old default would be
  // dropped and read back as the new one.
  if (config.timeout_seconds != 30) text += "timeout = " + std::to_string(config.timeout_seconds) + "\n";
  if (config.max_answer_mib != 64) text += "max_answer = " + std::to_string(config.max_answer_mib) + "\n";
  if (config.holidays) text += "holidays = yes\n";
  if (config.password_timeout_seconds != 30)
    text += "password_timeout = " + std::to_string(config.password_timeout_seconds) + "\n";
  if (config.max_delete.value != DeleteLimit{}.value || config.max_delete.percent != DeleteLimit{}.percent)
    text += "max_delete = " + delete_limit_text(config.max_delete) + "\n";
  return text;
}

platform::Result write_config(const std::string& path, const SyncConfig& config) {
  // Private mode is needed for reading back: load_config refuses a password from a file that isn't
  // private to the user.
  if (platform::Result written = platform::write_whole(path, config_text(config), platform::WholeMode::private_to_user);
      !written)
    return platform::fail("can't write " + path + ": " + written.reason());
  return {};
}

}  // namespace caldav
