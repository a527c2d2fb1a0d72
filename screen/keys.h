#pragma once
// Keyboard, mouse and speaker: every input of a screen arrives as one
// KeyCode, whether typed or clicked. The mouse is reached only through the
// driver's int 33h registers (console().mouse().call).
#include <cstdint>

namespace screen {

// A plain key is its character code, an extended key 256 + scan code, a
// mouse button 501-503; -1 in the mouse functions means nothing happened.
using KeyCode = std::int16_t;

constexpr KeyCode kNoKey = -1;
constexpr KeyCode kBackspace = 8;
constexpr KeyCode kEnter = 13;
constexpr KeyCode kCtrlX = 24;
constexpr KeyCode kCtrlY = 25;
constexpr KeyCode kEsc = 27;
constexpr KeyCode kSpace = 32;
constexpr KeyCode kF1 = 315;
constexpr KeyCode kF2 = 316;
constexpr KeyCode kF3 = 317;
constexpr KeyCode kF4 = 318;
constexpr KeyCode kF5 = 319;
constexpr KeyCode kF6 = 320;
constexpr KeyCode kF7 = 321;
constexpr KeyCode kF8 = 322;
constexpr KeyCode kHome = 327;
constexpr KeyCode kUp = 328;
constexpr KeyCode kPgUp = 329;
constexpr KeyCode kLeft = 331;
constexpr KeyCode kRight = 333;
constexpr KeyCode kEnd = 335;
constexpr KeyCode kDown = 336;
constexpr KeyCode kPgDn = 337;
constexpr KeyCode kIns = 338;
constexpr KeyCode kDel = 339;
// A typed character code page 437 lacks: every field refuses it.
constexpr KeyCode kNoGlyph = 256;
// A character of a paste: this + its code page 437 byte, or + kNoGlyph for
// one the page lacks. Only a field being edited receives them, as letters.
constexpr KeyCode kPasted = 0x1000;
constexpr KeyCode kMouseLeft = 501;
constexpr KeyCode kMouseRight = 502;
constexpr KeyCode kMouseMiddle = 503;

// One keystroke, waiting for it. mode 1 upper-cases A-Z/a-z, mode 2
// lower-cases them, any other mode leaves the character as it is.
KeyCode read_key(int mode);
// Discards every waiting keystroke; 27 when an Esc was among them, else 0.
KeyCode flush_keys();
// Waits for a key or (with a mouse) a button: 501-503 for a button, else
// read_key(mode).
KeyCode wait_key_or_click(int mode);

// int 33h: the registers are loaded from the arguments and stored back.
void mouse_call(int& ax, int& bx, int& cx, int& dx);
// Buttons of the driver (up to five tries), 0 when none answers.
int mouse_reset();
// mode 0 clears the press counters (0); mode 1 gives 501/502/503 for a
// press (middle only with 3 buttons) or -1. buttons 0: 0.
KeyCode mouse_button(int buttons, int mode);
bool mouse_in_zone(int present, int col, int row, int left, int top, int right, int bottom);
void mouse_limits(int present, int left, int top, int right, int bottom);
// The pointer's text cell; -1, -1 without a mouse.
void mouse_position(int present, int& col, int& row);
void mouse_move_to(int present, int col, int row);
// show 1 shows, 0 hides the pointer, paired with the driver's counter.
bool mouse_pointer(int present, int show);

// A 1000 Hz tone of ms milliseconds; nothing for ms <= 0.
void beep(int ms);
// The whole screen black on light grey for ms milliseconds.
bool flash_screen(int ms, int with_tone);

// The click mappings of the clickable screens, polled in their wait loops:
// the KeyCode a click stands for, or -1.
KeyCode main_menu_click();
KeyCode reminder_click();
KeyCode view_click();
// The store-changes dialog's wait: 79 ("O") or 27 by mouse, else the key
// upper-cased.
KeyCode store_changes_input();

}  // namespace screen
