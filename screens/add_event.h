#pragma once
// The add screen: one new event after another until the user leaves.

namespace screens {

// Runs until Esc in a prompt, or Q or Esc at the save question; the caller
// redraws its own screen afterwards.
void add_event_screen();
// The waiting labels of the days, year and description prompts (dim on a
// colour display) and their empty field bars.
void draw_add_labels(int current_year);
// Blanks rows 8, 10, 12, 14, 16 and 21 from column 4 to the window's edge.
void clear_add_rows();

}  // namespace screens
