/*
 * Paints the event viewer in absolute console coordinates: a fixed frame first, then one event's
 * fields over those of the event shown before. The action menu is drawn with the walk's first
 * event; afterwards items are repainted only when their availability or the highlight changes, so
 * the caller has to keep the walk's flags between calls. Whether the event is due picks the text
 * colour, and the detail rows are cleared to their end so that no longer, older text remains.
 */
#include "screens/view_screen.h"

#include "calendar/date_format.h"
#include "calendar/holiday_rules.h"
#include "calendar/settings.h"
#include "platform/fatal.h"
#include "store/due_rules.h"
#include "screen/action_menu_layout.h"
#include "screen/colors.h"
#include "screen/console.h"
#include "screen/message_box.h"
#include "screen/settings.h"
#include "screen/windows.h"

using namespace calendar;
using namespace store;
using namespace screen;

namespace screens {

namespace {

using action_menu_layout::kViewItems;
constexpr int kItemCount = static_cast<int>(kViewItems.size());

// Items count from 1, the array from 0, so item must lie in 1 to kItemCount. Items 1-3 receive 0
// instead of first_char, so the event's text never affects them.
void paint(int item, int normal, int first_char) {
  paint_menu_item(kViewItems[item - 1], normal, item >= 4 ? first_char : 0);
}

// With markers, the colour changes inside the text, hence one write per character. The foreground
// stays at the last character's colour, so the caller sets its own again.
void write_description(const EventRecord& e, bool markers) {
  Console& con = console();
  if (!markers) {
    con.write_glyphs(e.description);
    return;
  }
  for (const char* p = e.description; *p; ++p) {
    color_foreground(*p == 16 || *p == 17 ? kLightRed : kWhite);
    const char one[2] = {*p, 0};
    con.write_glyphs(one);
  }
}

}  // namespace

void draw_view_frame() {
  Console& con = console();
  con.set_window(1, 1, 80, 25);
  color_background(kBlue);
  const BoxColors frame = display_colors(kCyan, kBlue);
  if (!draw_box({2, 2, 79, 24}, 2, frame, explode_delay, false) ||
      !draw_divider(2, 6, 79, 3, frame) ||
      !draw_divider(2, 16, 79, 3, frame))
    internal_error();
  draw_esc_label();
  // Clearing a line stops short of the right frame.
  con.set_window(1, 1, 77, 25);
  color_foreground(kYellow);
  write_at(6, 4, "VELMOR / View Event ");
  write_at(68, 4, today_text);
}

// prev->next must not be null: it is read at once.
void show_event_details(const EventNode* prev, int sel, int old_sel, int index, int total,
                        int& first_drawn, int& holiday_items, int& due) {
  Console& con = console();
  const EventRecord& e = prev->next->record;
  const int first_char = static_cast<unsigned char>(e.description[0]);
  color_foreground(kYellow);
  con.move_cursor(28, 4);
  con.write_formatted("%2d of %-5d\n", index, total);

  if (first_drawn == 0) {
    draw_mouse_marker(action_menu_layout::kEscLeft, action_menu_layout::kEscRow);
    draw_action_menu(first_char);
    // Must follow draw_action_menu, which paints every item in normal look.
    move_highlight(sel, old_sel, first_char);
    first_drawn = 1;
  }
  // The flag limits repainting to a change: for holiday, holiday, plain, starting from 0, the
  // items are repainted at the first and third event.
  const bool holiday = is_holiday(e.description);
  if (holiday && holiday_items == 0) {
    holiday_items = 1;
    set_holiday_items(kItemDisabled);
  } else if (!holiday && holiday_items == 1) {
    holiday_items = 0;
    set_holiday_items(0);
  }

  due = is_due(e) ? 1 : 0;
  const int record_color = due ? kWhite : kLightCyan;
  color_foreground(record_color);
  char text[40];
  con.move_cursor(6, 8);
  con.write_string(long_date(e.remind_date, text, 1));
  con.clear_eol();

  con.move_cursor(6, 10);
  if (e.advance_days != 0) {
    con.write_formatted("Notify %d Day%s in Advance on ", e.advance_days,
                        e.advance_days == 1 ? "" : "s");
    con.write_string(long_date(e.notify_date, text, 1));
  }
  // Outside the condition, so an event without advance days erases the previous event's notice.
  con.clear_eol();

  con.move_cursor(6, 12);
  if (e.reference_year != -1) con.write_formatted("Reference Year is %d", e.reference_year);
  con.clear_eol();

  con.move_cursor(6, 14);
  write_description(e, holiday && due);
  color_foreground(record_color);
  con.clear_eol();

  con.move_cursor(46, 8);
  const int color = distance_text(e, DistanceScreen::browse, text, sizeof text, color_display == 1);
  // -1 leaves record_color in force.
  if (color != -1) color_foreground(color);
  con.write_string(text);
  color_foreground(record_color);
}

void move_highlight(int new_item, int old_item, int first_char) {
  // Old before new: when both are the same item, it ends up highlighted.
  if (old_item >= 1 && old_item <= kItemCount) paint(old_item, 1, first_char);
  if (new_item >= 1 && new_item <= kItemCount) paint(new_item, 0, first_char);
}

void draw_action_menu(int first_char) {
  Console& con = console();
  color_foreground(kCyan);
  for (int item = 1; item <= kItemCount; ++item) paint(item, 1, first_char);
  if (color_display == 1) {
    con.set_background(kBlue);
  } else {
    con.set_foreground(7);
    con.set_background(0);
  }
}

void set_holiday_items(int first_char) {
  color_background(kBlue);
  for (int item = 4; item <= kItemCount; ++item) paint(item, 1, first_char);
}

}  // namespace screens
