#pragma once
// Framed boxes that pop up (exploding, with a shadow), dividers joining a
// frame, saved screen rectangles, cursor shapes and the colour wrappers
// every screen uses. Coordinates are 1-based and window-relative; only
// draw_divider and draw_mouse_marker move the cursor.
#include <cstdint>
#include <memory>

#include "screen/rect.h"

namespace screen {

// A cell buffer: rows of (character, attribute) byte pairs.
using RegionBuffer = std::unique_ptr<std::uint8_t[]>;

struct CursorShape {
  std::int16_t start = 0, end = 0;  // scan lines
};

// The colours a frame is drawn in: fg + 16 bg, a negative part keeping the
// current attribute's. Not applied: the current attribute whole.
struct BoxColors {
  bool applied;
  int fg, bg;
};
inline constexpr BoxColors kCurrentAttribute{false, 0, 0};
// fg and bg on a colour display, the current attribute on a monochrome one.
BoxColors display_colors(int fg, int bg);

// style 0 blanks, 1 single, 2 double, any other value that character.
// explode 0 frame only, 1 blanks the inside, > 1 also grows the box out of
// its centre with explode ms a step.
bool draw_box(Rect box, int style, BoxColors colors, int explode, bool shadow);
// Any negative coordinate: all are taken by absolute value and the shadow
// is plain.
bool draw_shadow(int left, int top, int right, int bottom);
// Styles 1 single, 2 double, 3 single in double, 4 double in single frame.
bool draw_divider(int left, int row, int right, int style, BoxColors colors);

// restore 0: a new buffer holding the rectangle (null when it reaches past
// the window). restore != 0: writes buffer back and hands it back, so that
// dropping the result releases it.
RegionBuffer save_region(int left, int top, int right, int bottom, int restore = 0,
                         RegionBuffer buffer = nullptr);

bool fill_window(int ch, BoxColors colors);

// Main-module cursor control: 0 hide (remembering the shape the first
// time), 1 show the remembered shape, 3 solid, 4 keep the shape in a second
// slot and show none, 5 back to the second slot.
bool cursor_mode(int mode);
// Toolkit cursor: 0 hidden, 1 remembered, 2 normal, 3 solid, 4 half block.
bool cursor_style(int style);
// restore 0 reads the present shape into shape, else sets it from shape.
void hold_cursor_shape(int restore, CursorShape& shape);

// set_foreground / set_background on a colour display only.
void color_foreground(int c);
void color_background(int c);

// text at (column, row) in the current colours.
void write_at(int column, int row, const char* text);

// The diamond where a click acts; nothing without a mouse.
void draw_mouse_marker(int x, int y);

// Tests: forget the shapes cursor_mode and cursor_style remembered.
void forget_cursor_shapes();

}  // namespace screen
