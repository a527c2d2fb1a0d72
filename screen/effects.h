#pragma once
// Taking over the whole screen at the start and giving it back at the end,
// by dissolving the user's screen back in when exploding is on.
#include <cstdint>

#include "screen/windows.h"

namespace screen {

// The 80 x 25 cells as they were before the program drew; null until the
// first opening effect.
extern RegionBuffer saved_screen;
extern std::int16_t saved_cursor_row;

void opening_effect();
void closing_effect();
// Colour display: every cell dark grey on black, characters kept.
void dim_screen();

// The order in which the dissolve restores the 2000 cells (indices row by
// row from 0), drawn from std::rand: each cell exactly once.
void dissolve_order(std::int16_t order[2000]);

}  // namespace screen
