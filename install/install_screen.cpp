/*
 * Draws the installer's screens on the shared console and picks its colours from what the display
 * reports. detect_colours stores its findings in the install state, and color() consults them at
 * each call, so it has to run before the drawing for them to count. main_screen narrows the
 * window, and clear_row and write_within rely on that edge to spare the frame.
 */
#include "install/install_screen.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "install/install_run.h"
#include "screen/console.h"
#include "screen/windows.h"

using namespace screen;

namespace install {

void color(int c) {
  if (install_state().color_display != 0) console().set_foreground(c);
}

// The low four bits are the foreground: 0x1E gives 14 and drops the background 1.
void startup_color() { color(install_state().startup_attribute & 0x0F); }

void write_at(int column, int row, int c, const char* text) {
  Console& con = console();
  if (column) con.move_cursor(column, row);
  if (c >= 0) color(c);
  con.write_string(text);
}

void clear_row(int row) {
  console().move_cursor(7, row);
  console().clear_eol();
}

std::vector<std::string> fit_lines(std::string_view text, int width, int rows) {
  std::vector<std::string> lines;
  if (width < 1) return lines;
  const auto room = static_cast<std::size_t>(width);
  while (!text.empty() && static_cast<int>(lines.size()) < rows) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    if (text.empty()) break;
    std::size_t take = std::min(room, text.size());
    if (take < text.size()) {
      // Searching one character past the width keeps a word that ends exactly at the edge: "ab cd
      // ef" at width 5 finds the blank at 5 and gives "ab cd", then "ef".
      std::size_t blank = text.substr(0, room + 1).find_last_of(' ');
      if (blank != std::string_view::npos && blank > 0) take = blank;
    }
    std::string_view line = text.substr(0, take);
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    lines.emplace_back(line);
    text.remove_prefix(take);
  }
  return lines;
}

void write_within(int column, int row, int last_row, std::string_view text) {
  Console& con = console();
  TextInfo info{};
  con.query_text_info(info);
  // Columns left from column to the window's right edge: window 1 to 79 and column 8 give 72.
  int width = info.winright - info.winleft + 1 - (column - 1);
  int r = row;
  for (const std::string& line : fit_lines(text, width, last_row - row + 1)) {
    con.move_cursor(column, r++);
    con.write_string(line.c_str());
  }
}

void detect_colours(InstallState& state) {
  TextInfo info{};
  console().query_text_info(info);
  state.startup_attribute = info.attribute;
  // Tested first, so NOCOLOR has no say in these modes; -1 still lets color() act. Elsewhere
  // NOCOLOR counts even when set to nothing.
  if (info.currmode < 2) state.color_display = -1;
  else if (std::getenv("NOCOLOR") || info.currmode == 2 || info.currmode == 7) state.color_display = 0;
  else state.color_display = 1;
}

void setting_up_screen() {
  console().clear_window();
  cursor_style(0);
  write_at(34, 13, 2, "Setting Up...");
  startup_color();
}

void open_error_list() {
  Console& con = console();
  startup_color();
  con.clear_window();
  cursor_style(1);
  con.write_string("\n");
}

void show_clock_warning() {
  const InstallState& state = install_state();
  Console& con = console();
  // Holds for all three lines, as the write_at calls pass -1.
  color(12);
  con.move_cursor(15, 12);
  con.write_formatted("Your computer clock shows the date to be %02d/%02d/%d", state.today_month,
                      state.today_day, state.today_year);
  write_at(11, 13, -1, "If this is incorrect, do not continue with the installation!");
  write_at(8, 14, -1, "You can change the clock date by entering 'DATE' at the DOS prompt.");
}

void mono_screen() {
  constexpr int kCells = 80 * 25;
  std::uint8_t cells[kCells * 2];
  Console& con = console();
  if (!con.read_cells(1, 1, 80, 25, cells)) return;
  // The attribute is the second byte of each cell's pair, so the characters stay.
  for (int i = 0; i < kCells; ++i) cells[i * 2 + 1] = install_state().startup_attribute;
  con.write_cells(1, 1, 80, 25, cells);
}

void main_screen() {
  InstallState& state = install_state();
  Console& con = console();
  color(2);
  const BoxColors frame{state.color_display != 0, 2, 0};
  draw_box({1, 1, 80, 25}, 2, frame, 20, false);
  draw_divider(1, 5, 80, 2, frame);
  // Set after the frame, whose right line stands in column 80.
  con.set_window(1, 1, 79, 25);
  state.main_screen_open = true;
  write_at(26, 3, 14, "VELMOR INSTALLATION UTILITY");
}

}  // namespace install
