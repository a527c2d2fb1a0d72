#pragma once
// What the view screen draws: its frame, the shown event's details and the
// six-item action menu with its highlight. Rows and columns are absolute.
#include "store/event_list.h"

namespace screens {

void draw_view_frame();
// The counter and the event after prev; first_drawn, holiday_items and due
// are flags of the walk, updated here.
void show_event_details(const store::EventNode* prev, int sel, int old_sel, int index, int total,
                        int& first_drawn, int& holiday_items, int& due);
// Paints old_item (1-6) in normal look, then new_item (1-6) highlighted;
// other values skip that half. Items 4-6 are disabled when first_char is 17.
void move_highlight(int new_item, int old_item, int first_char);
void draw_action_menu(int first_char);
void set_holiday_items(int first_char);

}  // namespace screens
