#pragma once
// The main menu of an interactive run: six numbered items (search, add,
// view, print, help, quit) in one framed screen, a printer-ready dot and a
// mark for unsaved changes, and the loop that dispatches keys and clicks.
#include <cstdint>

namespace app {

// The explode value of the main box: it grows out of its centre only the
// first time it is drawn, and only while exploding is on.
extern std::int16_t main_box_explode;

// The status item 4 and the dot were last drawn with.
extern bool menu_printer_ok;

// Draws the whole main screen (item 4 with the printer status read now).
void main_screen();
// Runs until the user quits; 0, the exit code.
int main_loop();

// Item 1-6 in its normal look; item 4 after the status last read.
void paint_item(int item);
// Repaints item `repaint` (1-6, else none) in its normal look, then bars
// item `highlight` (1-6, else none) as its place in the layout says.
void show_item(int highlight, int repaint);
// The hot letter c at the cursor.
void hot_letter(char c);
// The printer's dot beside item 6: light grey when the printer is ready, else a blank.
void printer_dot(bool ready);

}  // namespace app
