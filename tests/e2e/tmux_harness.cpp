/*
 * Runs a program in a tmux server of its own and lets a test type at it and read back its screen,
 * colours, raw output and exit code. start() writes a shell script into a temporary directory and
 * runs it in the pane; the script leaves pid, terminal settings and exit code there as files. The
 * waiting methods poll either those files or a fresh capture of the pane, so no state of the
 * screen is kept between calls. Call start() first; the destructor ends the server before it
 * removes the directory.
 */
#include "tests/e2e/tmux_harness.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/support/faketime.h"

extern char** environ;

namespace e2e {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kPollMs = 5;
// The title the pane's shell sets once the program has ended: the pane
// reads its output in order, so when it shows the title it has taken in
// every byte the program wrote.
constexpr const char* kEndTitle = "velmor-e2e-ended";

// Makes one shell word of s: each inner quote closes the string, adds an escaped quote and opens
// it again, so it's becomes 'it'\''s'.
std::string quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// A file that can't be opened reads as empty text, with no error; process_alive() relies on this
// for a process that is gone.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string trim_end(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  return s;
}

// Polls test until it holds or the deadline passes.
bool poll_until(const std::function<bool()>& test, int timeout_ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    // The test comes before the deadline check, so it runs at least once: a timeout of 0 means a
    // single look.
    if (test()) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
  }
}

// The UTF-8 characters of a line, one a column.
std::vector<std::string> columns_of(const std::string& line) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < line.size();) {
    unsigned char c = static_cast<unsigned char>(line[i]);
    // The lead byte gives the length: 0xE2 is below 0xF0 but not below 0xE0, so that character
    // takes 3 bytes.
    std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    out.push_back(line.substr(i, n));
    i += n;
  }
  return out;
}

// Applies the codes from left to right on top of the look so far: "1;31" adds bold and sets fg to
// 1, leaving bg as it was.
void apply_sgr(CellLook& look, const std::string& params) {
  std::vector<int> n;
  std::stringstream in(params);
  for (std::string part; std::getline(in, part, ';');) n.push_back(part.empty() ? 0 : std::stoi(part));
  // Empty parameters, as in a bare ESC [ m, mean a reset.
  if (n.empty()) n.push_back(0);
  for (std::size_t i = 0; i < n.size(); ++i) {
    int p = n[i];
    if (p == 0) look = CellLook{};
    else if (p == 1) look.bold = true;
    else if (p == 5) look.blink = true;
    else if (p == 7) look.reverse = true;
    else if (p == 22) look.bold = false;
    else if (p == 25) look.blink = false;
    else if (p == 27) look.reverse = false;
    else if (p >= 30 && p <= 37) look.fg = p - 30;
    else if (p == 39) look.fg = -1;
    else if (p >= 40 && p <= 47) look.bg = p - 40;
    else if (p == 49) look.bg = -1;
    else if (p >= 90 && p <= 97) look.fg = p - 90 + 8;
    else if (p >= 100 && p <= 107) look.bg = p - 100 + 8;
    else if ((p == 38 || p == 48) && i + 1 < n.size()) {
      // The colour's arguments must be skipped with it: in "38;5;1" the 5 and the 1 would
      // otherwise be taken for blink and bold.
      int& target = p == 38 ? look.fg : look.bg;
      if (n[i + 1] == 5 && i + 2 < n.size()) target = n[i + 2], i += 2;
      else if (n[i + 1] == 2) i += 4;  // true colour: not ours
    }
  }
}

// Running, and not a zombie waiting for its parent.
bool process_alive(int pid) {
  std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  // The state letter stands two places after the bracket that closes the process name. The name
  // may hold brackets itself, hence the search from the end.
  std::size_t paren = stat.rfind(')');
  return paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] != 'Z';
}

}  // namespace

// Runs argv without a shell, waits for it and returns its standard output. The status, if asked
// for, is -1 both when the command could not be spawned and when it did not exit normally.
std::string run_command(const std::vector<std::string>& argv, int* status) {
  int out_pipe[2];
  // Close-on-exec leaves the child only the copy made by dup2. A long-lived descendant holding
  // another write end would keep the read loop below from ever ending.
  if (::pipe2(out_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out_pipe[1]);
  std::string out;
  if (rc == 0) {
    char buffer[4096];
    // Reading goes on until end of file, which can come because the parent has closed its own
    // write end. It precedes waitpid, since a child with more output than the pipe holds would
    // otherwise block and never exit.
    for (ssize_t n; (n = ::read(out_pipe[0], buffer, sizeof buffer)) > 0;)
      out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(out_pipe[0]);
  int wstatus = 0;
  if (rc == 0) ::waitpid(pid, &wstatus, 0);
  if (status) *status = rc != 0 ? -1 : WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  return out;
}

TmuxSession::TmuxSession() : TmuxSession(Options{}) {}

TmuxSession::TmuxSession(Options options) : options_(std::move(options)) {
  ::unsetenv("TMUX");  // a test run from inside tmux must not reach that server
  // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
  char pattern[] = "/tmp/velmor-e2e-XXXXXX";
  if (!::mkdtemp(pattern)) throw std::runtime_error("mkdtemp");
  dir_ = pattern;
  home_ = dir_ + "/home";
  // A socket in the session's own directory means a server of its own, so kill-server ends no
  // other session.
  socket_ = dir_ + "/sock";
  fs::create_directory(home_);
}

TmuxSession::~TmuxSession() {
  if (server_started_) {
    tmux({"kill-server"});
    // The program may outlive the server for a moment (it got SIGHUP).
    if (pid_ > 0) poll_until([&] { return !process_alive(pid_); }, 1000);
  }
  // A program killed under faketime leaves its shared memory behind.
  std::error_code ignored;
  for (int pid : {faketime_pid_, pid_}) {
    if (pid <= 0) continue;
    // The underscore keeps pid 23 from matching a name that ends in _123.
    std::string suffix = "_" + std::to_string(pid);
    for (const auto& entry : fs::directory_iterator("/dev/shm", ignored)) {
      std::string name = entry.path().filename().string();
      if (name.find("faketime_") != std::string::npos && name.ends_with(suffix))
        fs::remove(entry.path(), ignored);
    }
  }
  fs::remove_all(dir_, ignored);
}

// The exit status is dropped: a failed tmux command looks like one that printed nothing.
std::string TmuxSession::tmux(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"tmux", "-S", socket_};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_command(argv);
}

void TmuxSession::start(const std::vector<std::string>& argv) {
  std::string program;
  for (const std::string& a : argv) program += " " + quote(a);
  std::ostringstream script;
  script << "cd " << quote(dir_) << "\n"
         << "unset TMUX NOCOLOR EUROPEAN Z_GETOPT XDG_DATA_HOME VELMOR_PRINTER LC_ALL LC_CTYPE\n"
         // A desktop session asks the installer one question more.
         << "unset XDG_CURRENT_DESKTOP XDG_CONFIG_HOME\n";
  if (options_.term.empty()) script << "unset TERM\n";
  else script << "export TERM=" << quote(options_.term) << "\n";
  script << "export LANG=" << quote(options_.lang) << " HOME=" << quote(home_) << "\n";
  // These come after the unset lines and after LANG and HOME, so a test's own values win over
  // both.
  for (const auto& [name, value] : options_.env) script << "export " << name << "=" << quote(value) << "\n";
  script << "stty -g > stty.before\n";
  // Only the program is put under the changed clock; the script's other commands keep the real
  // time.
  if (!options_.faketime.empty()) {
    script << "env";
    for (const std::string& word : test_support::faketime_env(options_.faketime)) script << " " << quote(word);
    script << " ";
  }
  // The inner shell becomes the program, so its pid is the program's.
  script << "sh -c 'echo $PPID > ppid; echo $$ > pid.tmp; mv pid.tmp pid; exec \"$@\"' sh" << program;
  if (options_.stderr_to_file) script << " 2> stderr";
  // The order matters: $? must be saved straight after the program, and rc gets its final name
  // last. Whoever sees rc can therefore count on the full exit code and stty.after, and the title
  // is already sent. The sleep keeps the pane open so that its last screen can still be read.
  script << "\necho $? > rc.tmp\nstty -g > stty.after\nprintf '\\033]2;%s\\033\\\\' " << kEndTitle
         << "\nmv rc.tmp rc\nexec sleep 600\n";
  // The temporary stream closes at the end of this statement, so the script is complete before
  // tmux runs it.
  std::ofstream(dir_ + "/run.sh") << script.str();

  // The recording starts in the same command list as the pane, before
  // tmux reads the pane's first output.
  tmux({"-f", "/dev/null", "new-session", "-d", "-x", std::to_string(options_.columns), "-y",
        std::to_string(options_.rows), "sh " + quote(dir_ + "/run.sh"), ";", "pipe-pane", "-O",
        "cat > " + quote(dir_ + "/output")});
  // Set before the wait that may throw, so that the destructor still ends the server.
  server_started_ = true;
  if (!poll_until([&] { return fs::exists(dir_ + "/pid"); }, kWaitMs))
    throw std::runtime_error("the program did not start: " + dump());
  pid_ = std::atoi(read_file(dir_ + "/pid").c_str());
  // ppid needs no wait of its own: the script writes it before pid gets its final name.
  if (!options_.faketime.empty()) faketime_pid_ = std::atoi(read_file(dir_ + "/ppid").c_str());
}

// Gives exactly options_.rows rows, blank ones included. Trailing spaces are cut, so a search for
// text that ends in a space fails at the end of a row.
std::vector<std::string> TmuxSession::lines() {
  std::vector<std::string> rows;
  std::stringstream in(tmux({"capture-pane", "-p"}));
  for (std::string line; std::getline(in, line);) rows.push_back(trim_end(line));
  rows.resize(static_cast<std::size_t>(options_.rows));
  return rows;
}

std::string TmuxSession::row(int row) {
  std::vector<std::string> rows = lines();
  return row >= 1 && row <= static_cast<int>(rows.size()) ? rows[row - 1] : "";
}

std::string TmuxSession::dump() {
  std::string out = "\n";
  int n = 0;
  for (const std::string& line : lines()) {
    char label[16];
    std::snprintf(label, sizeof label, "%2d|", ++n);
    out += label + line + "\n";
  }
  return out;
}

bool TmuxSession::wait_for_screen(
    const std::function<bool(const std::vector<std::string>&)>& test, int timeout_ms) {
  return poll_until([&] { return test(lines()); }, timeout_ms);
}

// The text must lie within one row; text that wraps onto the next is not found.
bool TmuxSession::wait_for_text(std::string_view text, int timeout_ms) {
  return wait_for_screen(
      [&](const std::vector<std::string>& rows) {
        for (const std::string& r : rows)
          if (r.find(text) != std::string::npos) return true;
        return false;
      },
      timeout_ms);
}

bool TmuxSession::wait_for_row(int row, std::string_view text, int timeout_ms) {
  return wait_for_screen(
      [&](const std::vector<std::string>& rows) {
        return row >= 1 && row <= static_cast<int>(rows.size()) &&
               rows[row - 1].find(text) != std::string::npos;
      },
      timeout_ms);
}

std::string TmuxSession::glyph_at(int column, int row) {
  std::vector<std::string> cols = columns_of(this->row(row));
  // Columns count from 1. A column past the trimmed end of the row reads as a space.
  return column >= 1 && column <= static_cast<int>(cols.size()) ? cols[column - 1] : " ";
}

std::vector<std::vector<CellLook>> TmuxSession::looks() {
  // The SGR state runs on across lines, and trailing blanks are trimmed
  // even when coloured: missing cells take the state at the line's end.
  std::vector<std::vector<CellLook>> grid;
  CellLook look;
  std::stringstream in(tmux({"capture-pane", "-p", "-e"}));
  for (std::string line; std::getline(in, line);) {
    std::vector<CellLook> row;
    for (std::size_t i = 0; i < line.size();) {
      if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
        // Finds the letter that ends the sequence. For ESC [1;31m at index 0 that is index 6, so
        // apply_sgr() gets "1;31" and reading goes on at 7. Sequences with other final letters are
        // skipped.
        std::size_t end = line.find_first_of("ABCDEFGHJKSTfmnsu", i + 2);
        if (end == std::string::npos) break;
        if (line[end] == 'm') apply_sgr(look, line.substr(i + 2, end - i - 2));
        i = end + 1;
        continue;
      }
      unsigned char c = static_cast<unsigned char>(line[i]);
      i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      row.push_back(look);
    }
    row.resize(static_cast<std::size_t>(options_.columns), look);
    grid.push_back(row);
  }
  grid.resize(static_cast<std::size_t>(options_.rows),
              std::vector<CellLook>(static_cast<std::size_t>(options_.columns)));
  return grid;
}

CellLook TmuxSession::look_at(int column, int row) {
  if (column < 1 || row < 1 || column > options_.columns || row > options_.rows) return {};
  return looks()[row - 1][column - 1];
}

// Packs the look into one byte: foreground in the low four bits, background above it, blink in the
// top bit. The table swaps the red and blue bits, so bold fg 3 on bg 4 becomes 14 on 1, or 0x1E.
// Default colours, and those above 15, count as 7 on 0.
int TmuxSession::dos_attr_at(int column, int row) {
  static constexpr int kDosOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // its own inverse
  CellLook look = look_at(column, row);
  auto dos = [](int ansi, int fallback) {
    if (ansi < 0 || ansi > 15) return fallback;
    return (ansi & 8) | kDosOf[ansi & 7];
  };
  int fg = dos(look.fg, 7), bg = dos(look.bg, 0) & 7;
  if (look.bold) fg |= 8;
  if (look.reverse) std::swap(fg, bg);
  return fg | bg << 4 | (look.blink ? 0x80 : 0);
}

// Takes tmux key names: "Escape" here is the key, while send_text() would type its six letters.
void TmuxSession::send_keys(const std::vector<std::string>& names) {
  std::vector<std::string> args = {"send-keys"};
  args.insert(args.end(), names.begin(), names.end());
  tmux(args);
}

void TmuxSession::send_text(std::string_view text) { tmux({"send-keys", "-l", std::string(text)}); }

void TmuxSession::send_bytes(std::string_view bytes) {
  std::vector<std::string> args = {"send-keys", "-H"};
  char hex[4];
  for (unsigned char c : bytes) {
    std::snprintf(hex, sizeof hex, "%02x", c);
    args.push_back(hex);
  }
  tmux(args);
}

void TmuxSession::click(int column, int row, int sgr_button) {
  std::string at = std::to_string(sgr_button) + ";" + std::to_string(column) + ";" +
                   std::to_string(row);
  // A press ends in M and the release in m; button 0 at column 10, row 3 sends ESC [<0;10;3M
  // first.
  send_text("\x1b[<" + at + "M");
  send_text("\x1b[<" + at + "m");
}

void TmuxSession::paste(std::string_view text) {
  // The "--" lets the text begin with a dash. Below, -p adds the paste brackets only if the
  // program has asked for them, and -d drops the buffer afterwards.
  tmux({"set-buffer", "-b", "test-paste", "--", std::string(text)});
  tmux({"paste-buffer", "-p", "-d", "-b", "test-paste"});
}

std::string TmuxSession::output() const { return read_file(dir_ + "/output"); }

bool TmuxSession::paste_mode_on() const {
  const std::string out = output();
  // The last switch written decides; with neither in the output, the mode counts as off.
  const std::size_t on = out.rfind("\x1b[?2004h"), off = out.rfind("\x1b[?2004l");
  return on != std::string::npos && (off == std::string::npos || on > off);
}

bool TmuxSession::wait_for_paste_mode(bool on, int timeout_ms) {
  return poll_until([&] { return paste_mode_on() == on; }, timeout_ms);
}

void TmuxSession::signal(int sig) {
  // The check matters because kill() with pid 0 would signal the test's own process group.
  if (pid_ > 0) ::kill(pid_, sig);
}

// Returns nothing if the program is still running at the timeout. An end by signal shows as the
// shell's code, such as 143 for SIGTERM.
std::optional<int> TmuxSession::wait_for_exit(int timeout_ms) {
  const auto start = Clock::now();
  if (!poll_until([&] { return fs::exists(dir_ + "/rc"); }, timeout_ms)) return std::nullopt;
  // What the program wrote last (the terminal handed back, a report) may
  // still be on its way into the pane: the checks of the terminal that
  // follow wait for it. A server that is gone has nothing on its way.
  const int spent = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
  poll_until(
      [&] {
        int status = 0;
        const std::string title = run_command({"tmux", "-S", socket_, "display", "-p", "#{pane_title}"}, &status);
        return status != 0 || trim_end(title) == kEndTitle;
      },
      std::max(timeout_ms - spent, 2000));
  return std::atoi(read_file(dir_ + "/rc").c_str());
}

// Empty unless options_.stderr_to_file was set; otherwise the program's errors go to the pane.
std::string TmuxSession::stderr_text() const { return read_file(dir_ + "/stderr"); }
std::string TmuxSession::stty_before() const { return trim_end(read_file(dir_ + "/stty.before")); }
// Complete once wait_for_exit() has returned a code; before that it may be empty.
std::string TmuxSession::stty_after() const { return trim_end(read_file(dir_ + "/stty.after")); }

std::string TmuxSession::display(const std::string& format) {
  return trim_end(tmux({"display", "-p", format}));
}

}  // namespace e2e
