#include "dialog/store_dialog.h"

#include "platform/fatal.h"
#include "platform/start_state.h"
#include "screen/console.h"
#include "screen/keys.h"
#include "screen/settings.h"
#include "screen/windows.h"
#include "store/data_file.h"
#include "store/rescue_file.h"

using namespace store;
using namespace screen;

namespace dialog {

namespace {

void text_at(int column, int row, int fg, const char* text) {
  console().move_cursor(column, row);
  color_foreground(fg);
  console().write_string(text);
}

void button_boxes(int frame_fg, int bg) {
  const BoxColors colors = display_colors(frame_fg, bg);
  if (!draw_box({3, 2, 14, 4}, 1, colors, 1, false) ||
      !draw_box({18, 2, 29, 4}, 1, colors, 1, false))
    internal_error();
}

bool dialog_open = false;
const platform::StartValues kept(dialog_open);

bool refuses(int answer) {
  return answer == kEsc || answer == 'C' || answer == 'N' || answer == 'U' || answer == 'Q';
}

// While another copy of the program stores, the store waits for its turn:
// after a moment (a store takes milliseconds) a box under the dialog says
// so, and Esc gives the store up. Other keys are dropped.
class TurnWaitBox {
 public:
  TurnWaitBox(int frame_fg, int bg) : frame_fg_(frame_fg), bg_(bg) {}
  ~TurnWaitBox() {
    if (!under_) return;
    console().set_window(1, 1, 80, 25);
    save_region(kFrame.left, kFrame.top, kFrame.right + 2, kFrame.bottom + 1, 1, std::move(under_));
  }
  TurnWaitBox(const TurnWaitBox&) = delete;
  TurnWaitBox& operator=(const TurnWaitBox&) = delete;

  bool keep_waiting() {
    Console& con = console();
    if (!under_ && waited_ms_ >= kShowAfterMs) show();
    while (con.key_ready())
      if (read_key(0) == kEsc) return false;
    con.pause_ms(kStepMs);
    waited_ms_ += kStepMs;
    return true;
  }

 private:
  static constexpr Rect kFrame{15, 19, 65, 22};
  static constexpr int kShowAfterMs = 200, kStepMs = 20;

  void show() {
    Console& con = console();
    con.set_window(1, 1, 80, 25);
    under_ = save_region(kFrame.left, kFrame.top, kFrame.right + 2, kFrame.bottom + 1);
    if (!under_ || !draw_box(kFrame, 1, display_colors(frame_fg_, bg_), 1, true))
      internal_error();
    con.set_window(kFrame.left + 1, kFrame.top + 1, kFrame.right - 1, kFrame.bottom - 1);
    text_at(2, 1, 15, "Waiting for another copy of VELMOR to store...");
    text_at(2, 2, color_display == 1 ? 0 : 15, "ESC: back, nothing stored");
    con.flush();
  }

  int frame_fg_, bg_;
  int waited_ms_ = 0;
  RegionBuffer under_;
};

}  // namespace

int store_dialog(int form) {
  if (event_list.data_changed == 0) return 1;
  Console& con = console();
  int frame_fg = 0, bg = 2;
  if (color_display != 1) {
    con.set_attribute(0x70);
    bg = 7;
  }
  con.set_window(1, 1, 80, 25);
  RegionBuffer under = save_region(25, 9, 59, 18);
  if (!under) internal_error();
  dialog_open = true;

  color_background(2);
  // Always grows out of the centre, whatever the explode setting says.
  if (!draw_box({25, 9, 57, 14}, 1, display_colors(frame_fg, bg), 20, true))
    internal_error();
  con.set_window(26, 10, 56, 17);
  button_boxes(frame_fg, bg);
  text_at(8, 1, 15, "Store the Changes?");
  text_at(7, 3, 9, "O");
  text_at(8, 3, 15, "KAY");
  if (form == 1) {
    text_at(22, 3, 9, "U");
    text_at(23, 3, 0, "ndo");
  } else {
    text_at(21, 3, 9, "C");
    text_at(22, 3, 0, "ancel");
  }
  beep(30);

  int result = 0;
  if (!refuses(store_changes_input())) {
    result = 1;
    text_at(8, 1, 15, "Just a moment.....");
    if (color_display == 1) button_boxes(8, bg);
    text_at(7, 3, 8, "OKAY");
    text_at(21, 3, 8, "Cancel");
    // Shown before the save, whose fsyncs may take long on a slow disk.
    con.flush();
    // A failed store ends the program: what it could not store is kept in
    // a rescue file, and the report says where.
    platform::Result stored;
    {
      TurnWaitBox waiting(frame_fg, bg);
      stored = save_events([&waiting] { return waiting.keep_waiting(); });
    }
    if (stored.reason() == turn_given_up_message) {
      result = kStorePutOff;
    } else if (!stored) {
      fatal_error("%s\n   %s", stored.reason().c_str(), rescue_unsaved_events().c_str());
    } else {
      event_list.data_changed = 0;
    }
  }

  dialog_open = false;
  con.set_window(1, 1, 80, 25);
  if (!save_region(25, 9, 59, 18, 1, std::move(under))) internal_error();
  if (color_display == 1) {
    con.set_foreground(3);
    con.set_background(1);
  } else {
    con.set_attribute(startup_text_info.attribute);
  }
  return result;
}

bool store_dialog_open() { return dialog_open; }

}  // namespace dialog
