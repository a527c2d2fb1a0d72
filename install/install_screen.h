#pragma once
// The installer's drawing: its colour wrapper, the framed main screen, the
// error list and the clock warning.
#include <string>
#include <string_view>
#include <vector>

#include "install/install_state.h"

namespace install {

// The installer's own colour wrapper: it acts on any display but one
// known to show no colours (color_display 0).
void color(int c);
// The foreground of the attribute found at start-up.
void startup_color();
// column 0: go on where the last text ended; c < 0 keeps the colour.
void write_at(int column, int row, int c, const char* text);
// Clears a row from column 7 on.
void clear_row(int row);

// text in lines of at most width columns, broken at blanks (a word longer
// than a line is broken inside it), at most rows lines; what does not fit
// is cut.
std::vector<std::string> fit_lines(std::string_view text, int width, int rows);
// Writes text from column of row within the window, its right edge never
// passed (a frame stands behind it): on as many rows as it needs up to
// last_row, in the current colour.
void write_within(int column, int row, int last_row, std::string_view text);

void detect_colours(InstallState& state);
// A clear screen with "Setting Up..." while the checks run, the cursor
// hidden, the colour back at the start-up foreground.
void setting_up_screen();
void open_error_list();
void show_clock_warning();
// Every cell of the screen in the start-up attribute.
void mono_screen();
// The frame, its divider and the title; the window stops short of the
// right frame line.
void main_screen();

}  // namespace install
