/*
 * Plays a queued script of bytes, mouse events and idle spans to the code under test, against a
 * clock that moves only when that code waits or pauses. The push functions append steps, and the
 * polling and waiting functions consume them strictly from the front, so a key never overtakes a
 * click queued before it. Mouse steps go to the driver as soon as they reach the front, while
 * bytes stay until read_key_byte takes them. Once the script is empty, further waiting ends in
 * starved.
 */
#include "platform/terminal/memory_console.h"

#include <algorithm>
#include <exception>

namespace platform {
namespace {
// A screen that polls forever on an empty script would hang the test run.
constexpr std::int64_t kStarvedMs = 10LL * 60 * 1000;
constexpr int kEscByte = 27;
}  // namespace

// Returns normally while an exception unwinds, so callers need a fallback result after the call.
void MemoryConsole::starved(const char* what) {
  // A wait reached while the exception unwinds (a destructor that reads a
  // key) must not throw again: that would end the whole test binary.
  if (std::uncaught_exceptions() > 0) return;
  throw ScriptRanOut("MemoryConsole: the key script ran out in " + std::string(what) + " after " +
                     std::to_string(elapsed_ms_) + " ms of the fake clock");
}

MemoryConsole::MemoryConsole(int mouse_buttons, int video_mode)
    : mouse_(mouse_buttons), video_mode_(video_mode) {}

void MemoryConsole::push_key(int key_code) {
  // An extended key takes two reads: 328 is queued as 0, then 72.
  if (key_code >= 256) {
    script_.push_back({Step::kByte, 0});
    script_.push_back({Step::kByte, key_code - 256});
  } else {
    script_.push_back({Step::kByte, key_code});
  }
}

void MemoryConsole::push_keys(const std::string& text) {
  for (unsigned char c : text) push_key(c);
}

void MemoryConsole::push_paste(const std::string& text) {
  for (unsigned char c : text) push_pasted(c);
}

// The offset lets drop_unwanted_paste tell pasted characters from typed bytes.
void MemoryConsole::push_pasted(int code) { script_.push_back({Step::kByte, kPastedByte + code}); }

void MemoryConsole::push_click(int button, int column, int row) {
  script_.push_back({Step::kClick, button, column, row});
}

void MemoryConsole::push_move(int column, int row) {
  script_.push_back({Step::kMove, 0, column, row});
}

void MemoryConsole::push_idle(int ms) { script_.push_back({Step::kIdle, ms}); }

bool MemoryConsole::run_mouse_steps() {
  bool clicked = false;
  while (!script_.empty()) {
    Step& s = script_.front();
    if (s.kind == Step::kClick) {
      mouse_.button(s.a, true, s.b, s.c);
      // The release leaves no button held, but the driver's press counter keeps the click.
      mouse_.button(s.a, false, s.b, s.c);
      clicked = true;
    } else if (s.kind == Step::kMove) {
      mouse_.pointer_at(s.b, s.c);
    } else if (s.kind == Step::kIdle) {
      // Zero means the idle step has not begun; its end is fixed when it first reaches the front,
      // not when it was queued.
      if (idle_until_ == 0) idle_until_ = elapsed_ms_ + s.a;
      if (elapsed_ms_ < idle_until_) return clicked;
      idle_until_ = 0;
    } else {
      return clicked;
    }
    script_.pop_front();
  }
  return clicked;
}

void MemoryConsole::present(const ScreenCell*, const CursorState& cursor) {
  ++presents_;
  cursor_ = cursor;
}

bool MemoryConsole::drop_unwanted_paste() {
  bool dropped = false;
  while (!paste_accepted_ && !script_.empty() && script_.front().kind == Step::kByte &&
         script_.front().a >= kPastedByte) {
    script_.pop_front();
    dropped = true;
  }
  return dropped;
}

bool MemoryConsole::key_ready() {
  // Dropping a paste can uncover mouse steps, and running those can uncover another paste, so both
  // repeat until neither applies.
  run_mouse_steps();
  while (drop_unwanted_paste()) run_mouse_steps();
  bool ready = !script_.empty() && script_.front().kind == Step::kByte;
  if (ready) idle_since_input_ = elapsed_ms_;
  return ready;
}

int MemoryConsole::read_key_byte() {
  while (!key_ready()) {
    if (script_.empty()) {
      starved("read_key_byte, waiting for a key");
      return kEscByte;  // unwinding: let the screen leave
    }
    // Moves the clock through an idle step; these pauses are recorded in pauses_ too.
    pause_ms(1);
  }
  int byte = script_.front().a;
  script_.pop_front();
  return byte;
}

int MemoryConsole::wait_input(int timeout_ms) {
  waits_.push_back(timeout_ms);
  // Input already there costs no time.
  if (run_mouse_steps() || key_ready()) return 0;
  std::int64_t step = timeout_ms;
  if (!script_.empty()) {
    // The front is an idle step under way: the next input comes at its end.
    const std::int64_t left = idle_until_ - elapsed_ms_;
    // With 500 ms idle left, a timeout of 200 advances 200; a following wait of -1 advances the
    // other 300.
    step = timeout_ms < 0 ? left : std::min<std::int64_t>(left, timeout_ms);
  } else if (timeout_ms < 0) {
    starved("wait_input, waiting for input with nothing to come");
    return 0;
  }
  elapsed_ms_ += step;
  if (script_.empty() && elapsed_ms_ - idle_since_input_ > kStarvedMs)
    starved("wait_input, waiting with nothing to come");
  return static_cast<int>(step);
}

void MemoryConsole::pause_ms(int ms) {
  // Zero or negative pauses are recorded but leave the clock alone.
  if (ms > 0) elapsed_ms_ += ms;
  pauses_.push_back(ms);
  if (script_.empty() && elapsed_ms_ - idle_since_input_ > kStarvedMs) starved("pause_ms, polling with nothing to come");
}

void MemoryConsole::speaker_on(int hz) { tones_.push_back(hz); }

void MemoryConsole::finish(const ScreenCell*) { finished_ = true; }

}  // namespace platform
