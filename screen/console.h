#pragma once
// The Console facade: the 80 x 25 text screen with a current window,
// attribute and cursor, keyboard, pauses and speaker. It keeps the cells
// itself (the truth for read_cells, shadows and effects) and hands them to
// a backend to show.
#include <cstdint>
#include <string>

#include "platform/terminal/console_backend.h"

namespace screen {

struct TextInfo {
  std::uint8_t winleft, wintop, winright, winbottom;  // absolute, 1-based
  std::uint8_t attribute;                             // current
  std::uint8_t normattr;                              // found at start-up
  std::uint8_t currmode;       // 7 mono, 2 BW80, 3 colour, below 2 40-column
  std::uint8_t screenheight;   // 25
  std::uint8_t screenwidth;    // 80
  std::uint8_t curx, cury;     // window-relative
};

class Console {
 public:
  explicit Console(platform::ConsoleBackend& backend);

  void set_window(int left, int top, int right, int bottom);
  void move_cursor(int x, int y);
  void write_string(const char* text);
  // Every byte as its CP437 glyph, control codes included: for data such as
  // a description, which must never move the cursor, scroll or beep.
  void write_glyphs(const char* text);
  void write_formatted(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void clear_eol();
  void clear_window();
  void set_foreground(int c);
  void set_background(int c);
  void set_attribute(int a);
  void query_text_info(TextInfo& info) const;
  int cursor_column() const;
  int cursor_row() const;
  // Two bytes a cell, character first, row by row; absolute coordinates.
  bool read_cells(int left, int top, int right, int bottom, std::uint8_t* buffer) const;
  bool write_cells(int left, int top, int right, int bottom, const std::uint8_t* buffer);
  bool move_cells(int left, int top, int right, int bottom, int to_left, int to_top);
  void insert_row();
  void set_cursor_kind(int k);  // 0 hidden, 1 solid block, 2 normal
  void read_cursor_shape(int& start, int& end) const;
  void set_cursor_shape(int start, int end);
  void pause_ms(int ms);
  // The backend's wait_input, with what was drawn shown first.
  int wait_input(int timeout_ms);
  void speaker_on(int hz);
  void speaker_off();
  bool key_ready();
  int read_raw_key();

  // Shows what was drawn; the waits above do it themselves.
  void flush();
  // While held, the waits show nothing: keys typed ahead are dropped before
  // the screen that waits for new ones appears, so no key typed after it
  // shows is dropped.
  void hold_output(bool held) { output_held_ = held; }
  // True once something was drawn or a key was read: before that no key
  // can be meant for this program.
  bool screen_in_use() const;
  // Ends the backend's use of the terminal (program end).
  void finish();
  platform::MouseDriver& mouse() { return backend_.mouse(); }
  platform::ConsoleBackend& backend() { return backend_; }

  // For tests and reports: a row as UTF-8 text, and a cell (absolute, 1-based).
  std::string row_text(int row) const;
  std::uint8_t char_at(int column, int row) const;
  std::uint8_t attr_at(int column, int row) const;
  int cursor_start() const { return cursor_.start; }
  int cursor_end() const { return cursor_.end; }
  // The cursor's absolute cell.
  int cursor_x_absolute() const { return cursor_.column; }
  int cursor_y_absolute() const { return cursor_.row; }

 private:
  platform::ScreenCell& cell(int column, int row);
  const platform::ScreenCell& cell(int column, int row) const;
  void put_char(std::uint8_t ch);
  void put_glyph(std::uint8_t ch);
  void scroll_window_up();

  platform::ConsoleBackend& backend_;
  platform::ScreenCell cells_[platform::kScreenRows * platform::kScreenColumns];
  int left_ = 1, top_ = 1, right_ = platform::kScreenColumns, bottom_ = platform::kScreenRows;
  std::uint8_t attribute_ = 0x07;
  std::uint8_t normal_attribute_ = 0x07;
  platform::CursorState cursor_;  // absolute position and shape
  bool key_read_ = false;
  bool output_held_ = false;

  // What the backend was last handed.
  struct Shown {
    bool pointer_shown;
    int column, row;
    bool operator==(const Shown&) const = default;
  };
  platform::ScreenCell presented_cells_[platform::kScreenRows * platform::kScreenColumns];
  platform::CursorState presented_cursor_;
  Shown presented_pointer_{};
  bool presented_ = false;
};

// The console both programs draw on; set once at start-up (or by a test).
Console& console();
void install_console(Console* c);

}  // namespace screen
