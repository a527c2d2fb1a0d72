#pragma once
// Centred, framed message boxes that may wait for a key or a timeout, and
// the painter of the numbered option menus with their hot keys.
#include <cstdint>

namespace screen {

// Filled by the caller; fields whose flag bit is clear get their defaults
// from show_message, which writes them back.
struct MessageBox {
  const char* lines[7] = {};
  std::int16_t style = 0;
  std::int16_t frame_fg = 0;
  std::int16_t background = 0;
  std::int16_t text_fg = 0;
  std::int16_t min_width = 0;
  std::int16_t wait = 0;
  std::uint32_t timeout = 0;  // ms, in 20 ms steps; 0 waits for a key
  std::int32_t flags = 0;
};

constexpr std::int32_t kBoxLine0 = 1 << 0;  // kBoxLine0 << i: line i present
constexpr std::int32_t kBoxStyle = 1 << 7;
constexpr std::int32_t kBoxFrameFg = 1 << 8;
constexpr std::int32_t kBoxBackground = 1 << 9;
constexpr std::int32_t kBoxTextFg = 1 << 10;
constexpr std::int32_t kBoxMinWidth = 1 << 11;
constexpr std::int32_t kBoxTimeout = 1 << 12;
constexpr std::int32_t kBoxWait = 1 << 13;
constexpr std::int32_t kBoxNoExplode = 1 << 14;

// The disabled state of paint_menu_item: the first character of a holiday
// event's description.
constexpr int kItemDisabled = 17;

// The key read (read_key mode 0), 0 when none was read, -1 when the box
// does not fit or its save area cannot be had. colors: color_display.
std::int16_t show_message(MessageBox& box, int colors);
// text in a brown box for ms milliseconds or until a key, which is then
// discarded; a box that cannot be shown is fatal.
void timed_message(const char* text, int ms);

// One item of a menu and where it stands; hot2_offset -1: no second hot key.
struct MenuItem {
  const char* text;
  int column, row;
  char hot1;
  int hot1_offset;
  char hot2;
  int hot2_offset;
};

// normal 0 paints the item highlighted; hot2_offset -1: no second hot key.
void paint_menu_item(const char* text, int normal, int column, int row, int hot1, int hot1_offset,
                     int hot2, int hot2_offset, int state);
void paint_menu_item(const MenuItem& item, int normal, int state);
void mark_hot_key(int normal, int ch, int column, int row, int state);
// "Press ESC to quit" in the bottom frame line, columns 30-50 of row 24.
void draw_esc_label();
// Exploding windows on or off, confirmed by a timed message.
void toggle_explode();

}  // namespace screen
