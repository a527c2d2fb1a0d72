#include "screen/keys.h"

#include <array>
#include <cstring>
#include <span>

#include "platform/ascii_case.h"
#include "platform/start_state.h"
#include "screen/action_menu_layout.h"
#include "screen/console.h"
#include "screen/main_menu_layout.h"
#include "screen/settings.h"
#include "screen/windows.h"

namespace screen {

namespace {

std::int16_t pointer_shown = 0;

// Where the press that mouse_button last reported happened. The zones are
// tested there: a terminal's pointer is where the user clicked, even
// outside the confinement that holds the drawn pointer.
int click_col = -1, click_row = -1;
const platform::StartValues kept(pointer_shown, click_col, click_row);

int mouse_function(int function, int& bx, int& cx, int& dx) {
  int ax = function;
  mouse_call(ax, bx, cx, dx);
  return ax;
}

// Presses of one button since the last ask; asking clears the counter.
// A press is remembered as the click position.
int presses_of(int which) {
  int bx = which, cx = 0, dx = 0;
  mouse_function(5, bx, cx, dx);
  if (bx > 0) {
    click_col = cx / 8 + 1;
    click_row = dx / 8 + 1;
  }
  return bx;
}

bool clicked_in(int left, int top, int right, int bottom) {
  return mouse_in_zone(mouse_present, click_col, click_row, left, top, right, bottom);
}

struct Zone {
  int left, right, row;
  KeyCode code;
};

constexpr std::array<Zone, main_menu_layout::kItems + 1> main_menu_zones() {
  using namespace main_menu_layout;
  std::array<Zone, kItems + 1> zones{};
  for (int item = 1; item <= kItems; ++item)
    zones[item - 1] = {kClickLeft, place(item).click_right, row_of(item),
                       static_cast<KeyCode>(item)};
  zones[kItems] = {kEscColumn, kEscColumn, kEscRow, kEsc};
  return zones;
}
constexpr auto kMainMenuZones = main_menu_zones();

// Item n's row within its column's click span gives n; the Esc label Esc.
template <std::size_t N>
constexpr std::array<Zone, N + 1> action_menu_zones(const std::array<MenuItem, N>& items) {
  using namespace action_menu_layout;
  std::array<Zone, N + 1> zones{};
  for (std::size_t i = 0; i < N; ++i) {
    const Column& column = column_of(items[i]);
    zones[i] = {column.click_left, column.click_right, items[i].row, static_cast<KeyCode>(i + 1)};
  }
  zones[N] = {kEscLeft, kEscRight, kEscRow, kEsc};
  return zones;
}
constexpr auto kReminderZones = action_menu_zones(action_menu_layout::kReminderItems);
constexpr auto kViewZones = action_menu_zones(action_menu_layout::kViewItems);

KeyCode map_click(std::span<const Zone> zones) {
  KeyCode button = mouse_button(mouse_present, 1);
  if (button == kMouseRight || button == kMouseMiddle) return button;
  // Without a mouse mouse_button answers 0: no click, and nothing to beep at.
  if (button != kMouseLeft) return kNoKey;
  for (const Zone& z : zones)
    if (clicked_in(z.left, z.row, z.right, z.row)) return z.code;
  beep(10);
  return kNoKey;
}

}  // namespace

KeyCode read_key(int mode) {
  Console& con = console();
  int c = con.read_raw_key();
  if (c == 0) return static_cast<KeyCode>(256 + con.read_raw_key());
  if (c >= platform::kPastedByte) return static_cast<KeyCode>(kPasted + (c - platform::kPastedByte));
  if (mode == 1) c = static_cast<unsigned char>(platform::ascii_upper(static_cast<char>(c)));
  else if (mode == 2) c = static_cast<unsigned char>(platform::ascii_lower(static_cast<char>(c)));
  return static_cast<KeyCode>(c);
}

KeyCode flush_keys() {
  // Without a terminal, or before anything is shown, nothing can wait for
  // us; a run that never shows a screen (nothing due) must neither end for
  // want of a terminal nor take the terminal over.
  if (!console().backend().has_terminal() || !console().screen_in_use()) return 0;
  Console& con = console();
  KeyCode seen = 0;
  con.hold_output(true);
  while (con.key_ready())
    if (read_key(0) == kEsc) seen = kEsc;
  con.hold_output(false);
  return seen;
}

KeyCode wait_key_or_click(int mode) {
  Console& con = console();
  while (!con.key_ready() && mouse_present != 0) {
    KeyCode button = mouse_button(mouse_present, 1);
    if (button != kNoKey) return button;
    con.wait_input(-1);
  }
  return read_key(mode);
}

void mouse_call(int& ax, int& bx, int& cx, int& dx) { console().mouse().call(ax, bx, cx, dx); }

int mouse_reset() {
  for (int attempt = 0; attempt < 5; ++attempt) {
    int bx = 0, cx = 0, dx = 0;
    if (mouse_function(0, bx, cx, dx) != 0) return bx;
    // The retries wait for a driver that comes up late. Ours answers the
    // same for the whole run: a retry cannot change it, and the pauses
    // would only delay every start without a mouse. What a pause shows
    // is still shown.
    if (console().mouse().answer_is_final()) {
      console().flush();
      return 0;
    }
    if (attempt < 4) console().pause_ms(5);
  }
  return 0;
}

KeyCode mouse_button(int buttons, int mode) {
  if (buttons == 0) return 0;
  if (mode == 0) {
    for (int which = 0; which < 3; ++which) presses_of(which);
    return 0;
  }
  if (mode != 1) return kNoKey;
  // The middle button only counts on a three-button mouse.
  int polled = buttons == 3 ? 3 : 2;
  for (int which = 0; which < polled; ++which)
    if (presses_of(which) > 0) {
      mouse_button(buttons, 0);
      return static_cast<KeyCode>(kMouseLeft + which);
    }
  return kNoKey;
}

bool mouse_in_zone(int present, int col, int row, int left, int top, int right, int bottom) {
  return present != 0 && left <= col && col <= right && top <= row && row <= bottom;
}

void mouse_limits(int present, int left, int top, int right, int bottom) {
  if (present == 0) return;
  int bx = 0, cx = (left - 1) * 8, dx = (right - 1) * 8;
  mouse_function(7, bx, cx, dx);
  cx = (top - 1) * 8, dx = (bottom - 1) * 8;
  mouse_function(8, bx, cx, dx);
}

void mouse_position(int present, int& col, int& row) {
  if (present == 0) {
    col = row = -1;
    return;
  }
  int bx = 0, cx = 0, dx = 0;
  mouse_function(3, bx, cx, dx);
  col = cx / 8 + 1;
  row = dx / 8 + 1;
}

void mouse_move_to(int present, int col, int row) {
  if (present == 0) return;
  int bx = 0, cx = col * 8 - 1, dx = row * 8 - 1;
  mouse_function(4, bx, cx, dx);
}

bool mouse_pointer(int present, int show) {
  if (present == 0) return true;
  int bx = 0, cx = 0, dx = 0;
  if (show == 1) {
    if (pointer_shown != 1) {
      pointer_shown = 1;
      mouse_function(1, bx, cx, dx);
    }
    return true;
  }
  if (show == 0) {
    if (pointer_shown) {
      pointer_shown = 0;
      mouse_function(2, bx, cx, dx);
    }
    return true;
  }
  return false;
}

void beep(int ms) {
  if (ms <= 0) return;
  Console& con = console();
  con.speaker_on(1000);
  con.pause_ms(ms);
  con.speaker_off();
}

bool flash_screen(int ms, int with_tone) {
  if (ms <= 0) return false;
  constexpr int kBytes = platform::kScreenColumns * platform::kScreenRows * 2;
  Console& con = console();
  RegionBuffer saved{new (std::nothrow) std::uint8_t[kBytes]};
  RegionBuffer flash{new (std::nothrow) std::uint8_t[kBytes]};
  if (!saved || !flash) return false;
  con.read_cells(1, 1, platform::kScreenColumns, platform::kScreenRows, saved.get());
  int row = con.cursor_row();
  std::memcpy(flash.get(), saved.get(), kBytes);
  for (int i = 1; i < kBytes; i += 2) flash[i] = 0x70;
  con.write_cells(1, 1, platform::kScreenColumns, platform::kScreenRows, flash.get());
  flash.reset();

  CursorShape shape;
  hold_cursor_shape(0, shape);
  cursor_style(0);
  if (with_tone == 1) con.speaker_on(1000);
  con.pause_ms(ms);
  if (with_tone == 1) con.speaker_off();

  con.write_cells(1, 1, platform::kScreenColumns, platform::kScreenRows, saved.get());
  con.move_cursor(1, row);
  hold_cursor_shape(1, shape);
  return true;
}

KeyCode main_menu_click() { return map_click(kMainMenuZones); }
KeyCode reminder_click() { return map_click(kReminderZones); }
KeyCode view_click() { return map_click(kViewZones); }

KeyCode store_changes_input() {
  Console& con = console();
  mouse_button(mouse_present, 0);
  mouse_limits(mouse_present, 30, 12, 52, 12);
  mouse_move_to(mouse_present, 30, 12);
  mouse_pointer(mouse_present, 1);
  while (!con.key_ready()) {
    KeyCode button = mouse_button(mouse_present, 1);
    if (button == kMouseLeft) {
      if (clicked_in(30, 12, 38, 12)) {
        mouse_pointer(mouse_present, 0);
        return 'O';
      }
      if (clicked_in(44, 12, 52, 12)) {
        mouse_pointer(mouse_present, 0);
        return kEsc;
      }
      beep(10);
    } else if (button == kMouseRight) {
      mouse_pointer(mouse_present, 0);
      return kEsc;
    }
    con.wait_input(-1);
  }
  mouse_pointer(mouse_present, 0);
  return read_key(1);
}

}  // namespace screen
