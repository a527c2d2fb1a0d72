#pragma once
// The line editor: one line of text in a fixed-width field, with overwrite
// and insert typing, cursor keys, clearing and restoring, a check of every
// typed character against the field's kind, and a caller's list of keys
// that end the edit.
#include <cstdint>

#include "screen/keys.h"

namespace screen {

// Field kinds of get_string.
enum FieldKind : int {
  field_any = 0,          // any key, stored as its low byte
  field_date = 1,         // 20h-7Eh; erases the row from column 50
  field_days = 2,         // digits while the value stays 45 or less
  field_year = 3,         // digits that keep the year not after this one
  field_search = 4,       // 20h-7Eh and 80h-FFh; erases two rows above from column 49
  field_description = 5,  // as the search text, but "*" and "?"
};

// Edits text (at most max_length characters and its terminator) in a field
// at (column, row) of the current window. fresh nonzero: the field starts
// empty, F2 is refused and a year may not start with "0". exit_keys: KeyCodes
// ended by 0, or null. Result: 1 accepted (Enter, left click), 0 abandoned
// (Esc, right click), otherwise the exit key. On 1 and on an exit key the
// trimmed text is stored in text; on 0 it is untouched.
KeyCode get_string(char* text, int max_length, int fresh, int column, int row, int kind,
                   const KeyCode* exit_keys);

// Removes field[index], moves the rest left and blanks the last cell.
void delete_char(char* field, int index);
// Pads field with blanks to width, ends it there and writes it at (column, row).
void show_field(char* field, int width, int column, int row);
// Puts previous, trimmed and cut to width, into field and shows it; the
// cursor goes to the first cell, or after the text when cursor_home is 0.
void restore_field(char* field, const char* previous, int cursor_home, int width, int column,
                   int row);

}  // namespace screen
