#pragma once
// A rectangle of text cells, its edges included: columns left to right,
// rows top to bottom, counted from 1.

namespace screen {

struct Rect {
  int left, top, right, bottom;
};

}  // namespace screen
