#pragma once
// The console backend for tests: no terminal, a script of keystrokes and
// mouse events, a fake clock for pauses, and a record of tones and of the
// screen and cursor last presented.
#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/terminal/console_backend.h"

namespace platform {

// Thrown when a screen waits for input the script no longer holds: the
// test that ran it fails with what was waiting, and the next test runs.
struct ScriptRanOut : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class MemoryConsole : public ConsoleBackend {
 public:
  explicit MemoryConsole(int mouse_buttons = 0, int video_mode = 3);

  // Script: a KeyCode (1-255 plain, 256 + scan extended) queued as the DOS
  // bytes the keyboard would give.
  void push_key(int key_code);
  void push_keys(const std::string& text);
  // Script: a paste of code page 437 text, as the terminal's decoder gives
  // it (controls already dropped); it reaches only a reader that accepts it.
  void push_paste(const std::string& text);
  // Script: one pasted character, 256 for one the code page lacks.
  void push_pasted(int code);
  // Script: a mouse button press and release at a cell (0 left, 1 right,
  // 2 middle); it reaches the driver at the next key_ready poll.
  void push_click(int button, int column, int row);
  // Script: the pointer moves to a cell.
  void push_move(int column, int row);
  // Script: nothing arrives for ms milliseconds of the fake clock.
  void push_idle(int ms);
  bool script_done() const { return script_.empty(); }

  // What happened.
  std::int64_t elapsed_ms() const { return elapsed_ms_; }
  const std::vector<int>& tones() const { return tones_; }  // hz per speaker_on
  const std::vector<int>& pauses() const { return pauses_; }
  // The timeout of each wait_input (-1: none).
  const std::vector<int>& waits() const { return waits_; }
  int presents() const { return presents_; }
  const CursorState& cursor() const { return cursor_; }
  bool finished() const { return finished_; }

  void present(const ScreenCell* cells, const CursorState& cursor) override;
  bool key_ready() override;
  int read_key_byte() override;
  // Up to the next step of the script, or the timeout when that comes
  // first.
  int wait_input(int timeout_ms) override;
  void pause_ms(int ms) override;
  void speaker_on(int hz) override;
  void speaker_off() override {}
  MouseDriver& mouse() override { return mouse_; }
  int video_mode() const override { return video_mode_; }
  bool has_terminal() const override { return has_terminal_; }
  void set_has_terminal(bool yes) { has_terminal_ = yes; }
  void require_screen() override {}
  void finish(const ScreenCell* cells) override;

 private:
  struct Step {
    enum Kind { kByte, kClick, kMove, kIdle } kind;
    int a = 0, b = 0, c = 0;
  };
  // Runs the mouse steps up to the next key or idle step; true when it
  // ran a click.
  bool run_mouse_steps();
  bool drop_unwanted_paste();  // true when it dropped some
  void starved(const char* what);

  std::deque<Step> script_;
  MouseDriver mouse_;
  int video_mode_;
  std::int64_t elapsed_ms_ = 0;
  std::int64_t idle_until_ = 0;
  std::int64_t idle_since_input_ = 0;
  std::vector<int> tones_;
  std::vector<int> pauses_;
  std::vector<int> waits_;
  int presents_ = 0;
  CursorState cursor_;
  bool finished_ = false;
  bool has_terminal_ = true;
};

}  // namespace platform
