#include "platform/terminal/terminal_console.h"

#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/fatal.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/terminal_caps.h"
#include "platform/terminal/terminal_renderer.h"
#include "platform/terminal/terminal_session.h"

namespace platform {
namespace {

constexpr int kCells = kScreenRows * kScreenColumns;

void (*leave_hook)() = nullptr;

bool contains_ci(const char* text, const char* word) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.find(word) != std::string::npos;
}

// Anything but the blank screen the program starts with.
bool drawn(const ScreenCell* cells) {
  return std::any_of(cells, cells + kCells, [](const ScreenCell& c) { return !(c == ScreenCell{}); });
}

constexpr char kMouseOn[] = "\x1b[?1000h\x1b[?1003h\x1b[?1006h";
constexpr char kMouseOff[] = "\x1b[?1003l\x1b[?1006l\x1b[?1000l";
constexpr char kPasteOn[] = "\x1b[?2004h";
constexpr char kPasteOff[] = "\x1b[?2004l";

void write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      pollfd p = {fd, POLLOUT, 0};
      ::poll(&p, 1, 100);
      continue;
    }
    if (n <= 0) return;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
}

class TerminalConsole : public ConsoleBackend {
 public:
  TerminalConsole()
      : caps_(terminal_caps(std::getenv("TERM"))),
        // A terminal that cannot address its cursor (dumb) shows no screen:
        // the program takes the plain-text road as without a terminal.
        tty_(caps_.screen && terminal_available()),
        style_{true, caps_.colour, caps_.linux_console, caps_.cursor_visibility,
               caps_.cursor_shape},
        renderer_(style_),
        mouse_(tty_ && caps_.mouse ? 3 : 0),
        video_mode_(video_mode_of(caps_)) {}

  ~TerminalConsole() override { terminal_session::restore(); }

  void present(const ScreenCell* cells, const CursorState& cursor) override {
    if (finished_) return;
    std::copy(cells, cells + kCells, shown_cells_);
    cursor_ = cursor;
    if (!tty_) return;
    if (!started_) {
      // Lazy: a blank screen is what the terminal would show anyway, and a
      // report is written at the end as ordinary lines.
      if (report_only_) return;
      if (!drawn(cells) || !start()) return;
    }
    handle_events();
    render();
  }

  // Every wait ends the program when SIGHUP or SIGTERM asked for it (the
  // hook stores what is unsaved first); a pump returns at such a signal.
  bool key_ready() override {
    terminal_session::honour_termination();
    if (finished_ || !start()) return false;
    // A wait that found nothing this very millisecond needs no second look:
    // the poll loops of the screens ask after each wait, and a byte
    // arriving in between ends the next wait at once.
    if (idle_at_ != monotonic_ms()) pump(0);
    idle_at_ = -1;
    terminal_session::honour_termination();
    drop_unwanted_paste();
    return !bytes_.empty();
  }

  int read_key_byte() override {
    require_screen();
    if (finished_) return 27;
    for (;;) {
      terminal_session::honour_termination();
      drop_unwanted_paste();
      if (!bytes_.empty()) break;
      pump(-1);
    }
    int byte = bytes_.front();
    bytes_.pop_front();
    return byte;
  }

  int wait_input(int timeout_ms) override {
    const std::int64_t start = monotonic_ms();
    const std::int64_t until = timeout_ms < 0 ? -1 : start + timeout_ms;
    const unsigned buttons_before = button_reports_;
    for (std::int64_t now = start;; now = monotonic_ms()) {
      terminal_session::honour_termination();
      if (!bytes_.empty() || button_reports_ != buttons_before) return static_cast<int>(now - start);
      if (until >= 0 && now >= until) return static_cast<int>(now - start);
      const int left = until < 0 ? -1 : static_cast<int>(until - now);
      if (!started_) {
        ::poll(nullptr, 0, left);  // a signal cuts it short
        continue;
      }
      // One poll until the terminal sends, a signal handler wakes us, a
      // lone Esc is due or the time is up: at rest nothing runs.
      pump(left);
    }
  }

  void pause_ms(int ms) override {
    std::int64_t until = monotonic_ms() + std::max(ms, 0);
    for (std::int64_t now = monotonic_ms();; now = monotonic_ms()) {
      terminal_session::honour_termination();
      if (now >= until) break;
      int left = static_cast<int>(until - now);
      if (!started_) {
        ::poll(nullptr, 0, left);  // a signal cuts it short
        continue;
      }
      // Input is read meanwhile, so the pointer follows the mouse and a
      // resize repaints even during long pauses.
      pump(left);
    }
  }

  void speaker_on(int) override {
    if (tty_) write_all(STDOUT_FILENO, "\a");
  }
  void speaker_off() override {}

  MouseDriver& mouse() override { return mouse_; }
  int video_mode() const override { return video_mode_; }

  bool has_terminal() const override { return tty_; }

  void require_screen() override {
    if (!start() && !finished_) fatal_error("no terminal, run VELMOR in a terminal");
  }

  void begin_report() override {
    if (!started_) report_only_ = true;
  }

  void finish(const ScreenCell* cells) override {
    if (finished_) return;
    finished_ = true;
    if (started_) {
      if (mouse_reports_) write_all(STDOUT_FILENO, kMouseOff);
      terminal_session::drain_input(20);
      terminal_session::restore();
    }
    if (!drawn(cells)) return;  // nothing to report
    settle_charset();
    write_all(STDOUT_FILENO, screen_report(cells, style_, tty_));
  }

 private:
  // The locale is asked only when glyphs are first shown: loading
  // it is the dearest part of a start that shows nothing (-o on a day
  // already searched).
  void settle_charset() {
    if (charset_known_) return;
    charset_known_ = true;
    style_.utf8 = locale_is_utf8();
    renderer_ = TerminalRenderer(style_);
  }

  // Takes the terminal over at the first need; false without one.
  bool start() {
    if (started_) return true;
    if (finished_ || !tty_) return false;
    settle_charset();
    // Each sequence only where the terminal has it; a plain VT100 gets
    // cursor addressing, SGR and no line wrap at the last column.
    std::string enter, leave;
    if (caps_.alternate_screen) enter += "\x1b[?1049h";
    enter += "\x1b[?7l";
    // Bracketed paste: a paste arrives marked, so that its line ends and
    // letters are text for a field, never keys. Every road that hands the
    // terminal back writes leave; a resume writes enter again.
    enter += kPasteOn;
    leave += kPasteOff;
    if (caps_.cursor_visibility) enter += "\x1b[?25l";
    mouse_reports_ = mouse_.buttons() > 0;
    if (mouse_reports_) {
      enter += kMouseOn;
      leave += kMouseOff;
    }
    // Cleared first: where the terminal has no alternate screen (the Linux
    // console, screen without altscreen) the program's screen would stay,
    // and a report written after the end would show twice.
    leave += "\x1b[0m\x1b[H\x1b[2J";
    if (caps_.cursor_shape) leave += caps_.linux_console ? "\x1b[?0c" : "\x1b[0 q";
    if (caps_.cursor_visibility) leave += "\x1b[?25h";
    leave += "\x1b[?7h";
    if (caps_.alternate_screen) leave += "\x1b[?1049l";
    if (!terminal_session::start(enter, leave)) {
      tty_ = false;  // no terminal modes after all: behave as without one
      mouse_.set_buttons(0);
      return false;
    }
    started_ = true;
    read_size();
    renderer_.invalidate();
    return true;
  }

  void read_size() {
    winsize size{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0)
      renderer_.resize(size.ws_col, size.ws_row);
  }

  void render() {
    PointerState pointer{mouse_.pointer_shown(), mouse_.pointer_column(), mouse_.pointer_row()};
    std::string out = renderer_.frame(shown_cells_, cursor_, pointer);
    if (!out.empty()) write_all(STDOUT_FILENO, out);  // one write per frame
  }

  void handle_events() {
    int events = terminal_session::take_events();
    if (events & terminal_session::kResized) read_size();
    if (events & terminal_session::kResumed) {
      read_size();
      renderer_.invalidate();
    }
    if (events) render();
  }

  // Reads what the terminal sent, waiting up to timeout_ms (negative:
  // until something arrives), and decodes it.
  void pump(int timeout_ms) {
    if (decoder_.pending()) {
      int until_esc = static_cast<int>(std::max<std::int64_t>(0, decoder_.deadline() - monotonic_ms()));
      timeout_ms = timeout_ms < 0 ? until_esc : std::min(timeout_ms, until_esc);
    }
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {terminal_session::wakeup_fd(), POLLIN, 0}};
    int ready = ::poll(fds, fds[1].fd >= 0 ? 2 : 1, timeout_ms);
    idle_at_ = ready == 0 && timeout_ms > 0 ? monotonic_ms() : -1;
    std::vector<DecodedInput> input;
    if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
      char buffer[4096];
      ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
      if (n > 0) {
        decoder_.feed(std::string_view(buffer, static_cast<std::size_t>(n)), monotonic_ms(), input);
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        // The terminal is gone: end as a hang-up would (once: the reads
        // keep failing until the wait ends the program).
        if (terminal_session::termination_requested() == 0) ::raise(SIGHUP);
      }
    }
    if (ready > 0 && (fds[1].revents & POLLIN)) terminal_session::clear_wakeups();
    handle_events();
    decoder_.expire(monotonic_ms(), input);
    deliver(input);
  }

  void deliver(const std::vector<DecodedInput>& input) {
    // Keys and clicks made while only the enlarge notice shows were aimed
    // at a screen nobody could see: a blind Delete must not act. Esc is the
    // way out the notice names, for a terminal that cannot grow.
    if (renderer_.too_small()) {
      for (const DecodedInput& in : input)
        if (in.kind == DecodedInput::kKey && in.key == 27) leave();
      return;
    }
    bool pointer_moved = false;
    for (const DecodedInput& in : input) {
      if (in.kind == DecodedInput::kPaste) {
        bytes_.push_back(kPastedByte + in.key);
        continue;
      }
      if (in.kind == DecodedInput::kKey) {
        if (in.key >= 256) {
          bytes_.push_back(0);
          bytes_.push_back(in.key - 256);
        } else {
          bytes_.push_back(in.key);
        }
        continue;
      }
      if (mouse_.buttons() == 0) continue;
      // The driver keeps the drawn pointer inside its limits (and so inside
      // 80 x 25); a press keeps its real cell, which may lie beyond them.
      if (in.mouse.button >= 0) {
        mouse_.button(in.mouse.button, in.mouse.down, in.mouse.column, in.mouse.row);
        ++button_reports_;
      } else {
        mouse_.pointer_at(in.mouse.column, in.mouse.row);
      }
      pointer_moved = true;
    }
    if (pointer_moved && mouse_.pointer_shown()) render();
  }

  void drop_unwanted_paste() {
    while (!paste_accepted_ && !bytes_.empty() && bytes_.front() >= kPastedByte) bytes_.pop_front();
  }

  void leave() {
    if (leaving_) return;  // the leave asks something already: it waits for room
    leaving_ = true;
    if (!leave_hook) {
      finished_ = true;
      terminal_session::drain_input(20);
      terminal_session::restore();
      std::exit(0);
    }
    leave_hook();
    leaving_ = false;
  }

  TerminalCaps caps_;
  bool tty_;
  bool leaving_ = false;
  bool mouse_reports_ = false;
  TerminalStyle style_;
  TerminalRenderer renderer_;
  KeyDecoder decoder_;
  MouseDriver mouse_;
  int video_mode_;
  bool charset_known_ = false;
  bool started_ = false;
  bool finished_ = false;
  bool report_only_ = false;
  unsigned button_reports_ = 0;  // presses and releases handed to the driver
  std::int64_t idle_at_ = -1;  // when the last poll had waited and nothing came
  std::deque<int> bytes_;
  ScreenCell shown_cells_[kCells];
  CursorState cursor_;
};

}  // namespace

std::unique_ptr<ConsoleBackend> make_terminal_console() {
  return std::make_unique<TerminalConsole>();
}

void set_leave_hook(void (*leave)()) { leave_hook = leave; }

void ignore_interrupt_keys() {
  ::signal(SIGINT, SIG_IGN);
  ::signal(SIGQUIT, SIG_IGN);
}

bool terminal_available() { return ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO); }

bool locale_is_utf8() {
  // Asked without leaving the program's locale changed.
  std::string previous = std::setlocale(LC_CTYPE, nullptr);
  const char* codeset = nullptr;
  if (std::setlocale(LC_CTYPE, "")) codeset = nl_langinfo(CODESET);
  bool utf8 = codeset && (contains_ci(codeset, "utf-8") || contains_ci(codeset, "utf8"));
  bool known = codeset != nullptr;
  std::setlocale(LC_CTYPE, previous.c_str());
  if (known) return utf8;
  // The locale is not installed: its name still tells what the user meant.
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return contains_ci(value, "utf-8") || contains_ci(value, "utf8");
  }
  return false;
}

}  // namespace platform
