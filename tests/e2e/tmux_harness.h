#pragma once
// Runs a built program in a real terminal: its own tmux server with one
// 80 x 25 pane, a UTF-8 locale, a chosen TERM, a fresh HOME and, on
// request, a faked date. Reads the screen (text and colours), sends keys,
// bytes and mouse clicks, and tells how the program ended and in what
// state it left the terminal. Every wait has a deadline; nothing sleeps a
// fixed time.
//
//   e2e::TmuxSession::Options options;
//   options.faketime = "2027-03-01 08:00:00";
//   e2e::TmuxSession t(options);
//   t.start({VELMOR_BUILD_DIR "/velmor", "-check"});
//   ASSERT_TRUE(t.wait_for_text("Version")) << t.dump();
//   EXPECT_EQ(t.wait_for_exit(), 0);
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace e2e {

// The deadline of a wait for what must come: room for a loaded machine
// (fsyncs queued behind other tests' writes, a sanitized program), which a
// wait that is met never spends.
constexpr int kWaitMs = 20000;

// A cell's look as the terminal shows it: ANSI colour indices (0-15,
// -1 the terminal's default) and the SGR flags.
struct CellLook {
  int fg = -1, bg = -1;
  bool bold = false, blink = false, reverse = false;
};

class TmuxSession {
 public:
  struct Options {
    std::string term = "xterm-256color";  // empty: TERM unset
    std::string lang = "C.UTF-8";
    std::string faketime;  // "YYYY-MM-DD HH:MM:SS"; empty: the real clock
    std::vector<std::pair<std::string, std::string>> env;  // extra variables
    bool stderr_to_file = true;  // else standard error is the terminal
    int columns = 80, rows = 25;
  };

  TmuxSession();
  explicit TmuxSession(Options options);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Starts the program (argv[0] a path) in the pane and waits until it runs.
  void start(const std::vector<std::string>& argv);

  // The test's directory and the program's HOME inside it.
  const std::string& dir() const { return dir_; }
  const std::string& home() const { return home_; }

  // The screen: each row as UTF-8 text without trailing blanks (1-based).
  std::vector<std::string> lines();
  std::string row(int row);
  // The screen with row numbers, for failure messages.
  std::string dump();
  bool wait_for_text(std::string_view text, int timeout_ms = kWaitMs);
  bool wait_for_row(int row, std::string_view text, int timeout_ms = kWaitMs);
  // Polls until the screen's rows satisfy the test.
  bool wait_for_screen(const std::function<bool(const std::vector<std::string>&)>& test,
                       int timeout_ms = kWaitMs);
  // The glyph and look of a cell (1-based).
  std::string glyph_at(int column, int row);
  CellLook look_at(int column, int row);
  // The DOS attribute that shows as that look (default colours as 07h).
  int dos_attr_at(int column, int row);

  // Input: tmux key names ("Up", "Enter", "F1", "C-c", "Escape"), literal
  // text, raw bytes, and an SGR mouse click (0 left, 1 middle, 2 right).
  // Each call arrives as one read in the program.
  void send_keys(const std::vector<std::string>& names);
  void send_text(std::string_view text);
  void send_bytes(std::string_view bytes);
  void click(int column, int row, int sgr_button = 0);
  // A paste of text as the terminal makes it (tmux set-buffer and
  // paste-buffer -p): bracketed when the program asked for bracketed
  // paste, line ends sent as CR.
  void paste(std::string_view text);

  // The program: its pid, a signal to it, its exit status (the shell's $?,
  // 128 + n after a signal n) once it ended and the pane has taken in all
  // it wrote, its standard error.
  int pid() const { return pid_; }
  void signal(int sig);
  std::optional<int> wait_for_exit(int timeout_ms = kWaitMs);
  std::string stderr_text() const;

  // The terminal: "stty -g" before the program started and after it ended,
  // a tmux format ("#{cursor_x}"), and "alternate_on cursor_flag
  // mouse_sgr_flag" as "0 1 0" for a terminal handed back in order.
  std::string stty_before() const;
  std::string stty_after() const;
  std::string display(const std::string& format);
  std::string terminal_flags() { return display("#{alternate_on} #{cursor_flag} #{mouse_sgr_flag}"); }
  // Every byte written to the terminal since the start, as tmux recorded it
  // (pipe-pane), and whether bracketed paste is on by its last switch
  // there: tmux shows that mode in no format.
  std::string output() const;
  bool paste_mode_on() const;
  bool wait_for_paste_mode(bool on, int timeout_ms = 5000);

  // Runs a tmux command on this server; its standard output.
  std::string tmux(const std::vector<std::string>& args);

 private:
  std::vector<std::vector<CellLook>> looks();

  Options options_;
  std::string dir_, home_, socket_;
  int pid_ = 0;
  int faketime_pid_ = 0;
  bool server_started_ = false;
};

// A session whose program starts on a faked date ("YYYY-MM-DD HH:MM:SS"),
// its clock ticking on from there: by default 1 March 2027, a Monday, 8:00.
inline TmuxSession::Options on_date(const std::string& when = "2027-03-01 08:00:00") {
  TmuxSession::Options options;
  options.faketime = when;
  return options;
}

// Runs a command (no shell) and returns its standard output; status gets
// its exit status.
std::string run_command(const std::vector<std::string>& argv, int* status = nullptr);

}  // namespace e2e
