#include "dialog/store_dialog.h"

#include "platform/fatal.h"
#include "platform/start_state.h"
#include "screen/console.h"
#include "screen/keys.h"
#include "screen/settings.h"
#include "screen/windows.h"
#include "store/data_file.h"
#include "store/rescue_file.h"

namespace {

void text_at(int column, int row, int fg, const char* text) {
  console().move_cursor(column, row);
  color_foreground(fg);
  console().write_string(text);
}

void button_boxes(int frame_fg, int bg) {
  if (!draw_box(3, 2, 14, 4, 1, color_display, frame_fg, bg, 1, 0) ||
      !draw_box(18, 2, 29, 4, 1, color_display, frame_fg, bg, 1, 0))
    internal_error();
}

bool dialog_open = false;
const platform::StartValues kept(dialog_open);

bool refuses(int answer) {
  return answer == kEsc || answer == 'C' || answer == 'N' || answer == 'U' || answer == 'Q';
}

}  // namespace

int store_dialog(int form) {
  if (data_changed == 0) return 1;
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
  if (!draw_box(25, 9, 57, 14, 1, color_display, frame_fg, bg, 20, 1))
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
    text_at(8, 1, 15, "Just a moment.....");
    if (color_display == 1) button_boxes(8, bg);
    text_at(7, 3, 8, "OKAY");
    text_at(21, 3, 8, "Cancel");
    // Shown before the save, whose fsyncs may take long on a slow disk.
    con.flush();
    // A failed store ends the program: what it could not store is kept in
    // a rescue file, and the report says where.
    if (const char* message = save_events()) {
      fatal_error("%s\n   %s", message, rescue_unsaved_events().c_str());
    }
    data_changed = 0;
    result = 1;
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
