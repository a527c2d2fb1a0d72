#include "screen/line_editor.h"

#include <cstring>
#include <memory>
#include <new>

#include "calendar/date_parser.h"
#include "calendar/settings.h"
#include "platform/fatal.h"
#include "screen/console.h"
#include "screen/keys.h"
#include "screen/settings.h"
#include "screen/windows.h"

using namespace calendar;
namespace screen {

namespace {

constexpr const char* kBlankSet = " \n\r\t";
constexpr int kRefusedBeepMs = 10;
constexpr int kMaxDays = 45;

// The field's own colours, set directly so that a monochrome display shows
// them too: black on cyan, or black on light grey.
void set_field_colours() { console().set_attribute(color_display == 1 ? 0x30 : 0x70); }

// Cursor after the last non-blank cell, on the last cell when that one is
// not blank, on the first when the field is blank.
int end_position(const char* field, int width) {
  if (field[width - 1] != ' ') return width - 1;
  int last = width - 1;
  while (last >= 0 && field[last] == ' ') --last;
  return last + 1;
}

// Cursor after a text of length n: on the last cell when it fills the field.
int after_text(int n, int width) { return n < width ? n : width - 1; }

// The value of the field's leading number, as atoi reads it; saturates
// instead of overflowing on wide fields.
long leading_number(const char* s) {
  while (*s == ' ' || *s == '\t') ++s;
  long value = 0;
  for (; *s >= '0' && *s <= '9'; ++s) {
    value = value * 10 + (*s - '0');
    if (value > 1000000) return value;
  }
  return value;
}

int digit_value(char c) { return c >= '0' && c <= '9' ? c - '0' : -1; }

struct Edit {
  char* field;
  char* check;  // kind 2 only
  const char* text;
  int width, fresh, column, row, kind;
  int pos = 0;
  bool insert = false;
  bool erased = false;
  bool paste_refused = false;  // a pasted character was refused since the last key
  bool paste_filled = false;   // a paste reached the field's last cell since the last key
  int year_digits[4] = {0, 0, 0, 0};

  void place_cursor() const { console().move_cursor(column + pos, row); }

  // Writes the field from cell p to its end.
  void rewrite_from(int p) const {
    console().move_cursor(column + p, row);
    console().write_glyphs(field + p);
  }

  // Where the kind's prompt leaves its last error message.
  void erase_message_area() {
    int area_column = 0, area_row = row;
    switch (kind) {
      case field_date: area_column = 50; break;
      case field_year: area_column = 61; break;
      case field_search:
      case field_description: area_column = 49; area_row = row - 2; break;
      default: return;
    }
    TextInfo info{};
    console().query_text_info(info);
    if (area_row < 1 || area_column > info.winright - info.winleft + 1) return;
    cursor_mode(4);
    int x = console().cursor_column(), y = console().cursor_row();
    console().set_background(color_display == 1 ? 1 : 0);
    console().move_cursor(area_column, area_row);
    console().clear_eol();
    console().move_cursor(x, y);
    cursor_mode(5);
    set_field_colours();
  }

  bool passes_year_check(int d) const {
    const int* y = year_digits;
    int f0 = digit_value(field[0]), f1 = width > 1 ? digit_value(field[1]) : -1;
    int f2 = width > 2 ? digit_value(field[2]) : -1;
    switch (pos) {
      case 0: return !(fresh && d == 0) && d <= y[0];
      case 1:
        if (f0 != y[0]) return true;
        if (field[0] == '1' && d < 8) return false;
        return d <= y[1];
      case 2: return !(f0 == y[0] && f1 == y[1]) || d <= y[2];
      case 3: return !(f0 == y[0] && f1 == y[1] && f2 == y[2]) || d <= y[3];
      default: return true;
    }
  }

  // Stores c at pos as typing does: shifted in when inserting, over the
  // cell otherwise. False, nothing changed, when a full field refuses it.
  static bool place_char(char* cells, int width, int p, bool inserting, char c) {
    if (p >= width) return false;
    if (inserting) {
      if (cells[width - 1] != ' ') return false;
      std::memmove(cells + p + 1, cells + p, static_cast<std::size_t>(width - 1 - p));
    }
    cells[p] = c;
    return true;
  }

  bool passes_kind(int code, char c) const {
    // Function and cursor keys without a meaning here are no characters.
    if (kind >= field_date && kind <= field_description && code > 255) return false;
    switch (kind) {
      case field_date: return c >= 0x20 && c <= 0x7E;
      // The page's upper half too: accented letters typed on a UTF-8
      // terminal arrive as their code page 437 byte.
      case field_search: return (c >= 0x20 && c <= 0x7E) || static_cast<unsigned char>(c) >= 0x80;
      case field_description:
        return ((c >= 0x20 && c <= 0x7E) || static_cast<unsigned char>(c) >= 0x80) && c != '*' &&
               c != '?';
      case field_days: {
        if (c < '0' || c > '9') return false;
        std::memcpy(check, field, static_cast<std::size_t>(width) + 1);
        if (!place_char(check, width, pos, insert, c)) return false;
        return leading_number(check) <= kMaxDays;
      }
      case field_year: return c >= '0' && c <= '9' && passes_year_check(c - '0');
      default: return c != 0;  // a zero byte would end the field
    }
  }

  // False when refused.
  bool type_char(int code) {
    char c = static_cast<char>(code & 0xFF);
    if (!passes_kind(code, c)) return false;
    if (!place_char(field, width, pos, insert, c)) return false;
    cursor_mode(4);
    rewrite_from(pos);
    if (pos < width - 1) ++pos;
    place_cursor();
    cursor_mode(5);
    return true;
  }

  // A pasted character is typed as a letter, up to the field's last cell:
  // what does not fit is dropped, not written over that cell again and
  // again. What the field refuses of one paste beeps once.
  void take_pasted(int code) {
    const int at = pos;
    const bool taken = !paste_filled && type_char(code);
    if (taken && at == width - 1) paste_filled = true;
    if (!taken && !paste_refused) beep(kRefusedBeepMs);
    paste_refused = paste_refused || !taken;
  }

  void clear_all() {
    std::memset(field, ' ', static_cast<std::size_t>(width));
    show_field(field, width, column, row);
    pos = 0;
    place_cursor();
  }

  // The cursor to another column of the field; false past either end.
  bool step_to(int to) {
    if (to < 0 || to >= width) return false;
    pos = to;
    place_cursor();
    return true;
  }

  // Acts on one code; returns the result that ends the edit, or -1.
  int act(int code) {
    if (code >= kPasted) {
      take_pasted(code - kPasted);
      return -1;
    }
    paste_refused = paste_filled = false;
    bool refused = false;
    switch (code) {
      case kEnter:
      case kMouseLeft: return 1;
      case kEsc:
      case kMouseRight: return 0;
      case kF1:
      case kCtrlX:
      case kCtrlY:
      case kMouseMiddle:
        clear_all();
        break;
      case kF2:
        if (fresh) {
          refused = true;
        } else {
          restore_field(field, text, 1, width, column, row);
          pos = 0;
        }
        break;
      case kF3:
        cursor_style(0);
        std::memset(field + pos, ' ', static_cast<std::size_t>(width - pos));
        rewrite_from(pos);
        place_cursor();
        cursor_mode(1);
        break;
      case kHome:
        pos = 0;
        place_cursor();
        break;
      case kEnd:
        pos = end_position(field, width);
        place_cursor();
        break;
      case kLeft:
      case kRight:
        refused = !step_to(code == kLeft ? pos - 1 : pos + 1);
        break;
      case kIns:
        insert = !insert;
        if (insert) cursor_style(4);
        else cursor_mode(1);
        break;
      case kDel:
        delete_char(field, pos);
        rewrite_from(pos);
        place_cursor();
        break;
      case kBackspace:
        if (pos == 0) {
          refused = true;
        } else {
          --pos;
          delete_char(field, pos);
          rewrite_from(pos);
          place_cursor();
        }
        break;
      default: refused = !type_char(code); break;
    }
    if (refused) beep(kRefusedBeepMs);
    return -1;
  }
};

// A paste reaches the keyboard's reader only while a field is edited.
struct PasteAccepted {
  PasteAccepted() { console().backend().accept_paste(true); }
  ~PasteAccepted() { console().backend().accept_paste(false); }
  PasteAccepted(const PasteAccepted&) = delete;
  PasteAccepted& operator=(const PasteAccepted&) = delete;
};

bool in_list(const KeyCode* keys, int code) {
  if (keys == nullptr) return false;
  for (; *keys != 0; ++keys)
    if (*keys == code) return true;
  return false;
}

}  // namespace

void delete_char(char* field, int index) {
  int length = static_cast<int>(std::strlen(field));
  if (index < 0 || index >= length) return;
  std::memmove(field + index, field + index + 1, static_cast<std::size_t>(length - index - 1));
  field[length - 1] = ' ';
}

void show_field(char* field, int width, int column, int row) {
  int length = static_cast<int>(std::strlen(field));
  for (int i = length; i < width; ++i) field[i] = ' ';
  field[width] = '\0';
  console().move_cursor(column, row);
  console().write_glyphs(field);
}

void restore_field(char* field, const char* previous, int cursor_home, int width, int column,
                   int row) {
  std::strncpy(field, previous, static_cast<std::size_t>(width));
  field[width] = '\0';
  trim_right(field, kBlankSet);
  trim_left(field, kBlankSet);
  int length = static_cast<int>(std::strlen(field));
  show_field(field, width, column, row);
  console().move_cursor(column + (cursor_home ? 0 : after_text(length, width)), row);
}

KeyCode get_string(char* text, int max_length, int fresh, int column, int row, int kind,
                        const KeyCode* exit_keys) {
  TextInfo entry{};
  console().query_text_info(entry);
  if (max_length < 1) return 0;  // no field to edit

  const auto size = static_cast<std::size_t>(max_length);
  std::unique_ptr<char[]> check;
  if (kind == field_days) check.reset(new (std::nothrow) char[size + 1]());
  std::unique_ptr<char[]> field(new (std::nothrow) char[size + 20]());
  if (!field || (kind == field_days && !check)) {
    check.reset();
    field.reset();
    console().set_attribute(entry.attribute);
    fatal_error("get_string() error, contact programmer");
  }

  Edit edit{field.get(), check.get(), text, max_length, fresh, column, row, kind};
  if (kind == field_year) {
    int year = today_date.year;
    for (int i = 3; i >= 0; --i, year /= 10) edit.year_digits[i] = year % 10;
  }

  set_field_colours();
  if (!fresh) std::strncpy(edit.field, text, size);  // the buffer's zeros end it
  edit.pos = fresh ? 0 : after_text(static_cast<int>(std::strlen(edit.field)), max_length);
  show_field(edit.field, max_length, column, row);
  edit.place_cursor();

  int result;
  const PasteAccepted paste_accepted;
  for (;;) {
    int code = wait_key_or_click(0);
    if (in_list(exit_keys, code)) {
      result = code;
      break;
    }
    if (!edit.erased) {
      edit.erased = true;
      edit.erase_message_area();
    }
    result = edit.act(code);
    if (result >= 0) break;
  }

  if (result != 0) {
    trim_right(edit.field, kBlankSet);
    trim_left(edit.field, kBlankSet);
    std::memcpy(text, edit.field, std::strlen(edit.field) + 1);
  }
  cursor_mode(1);
  console().set_attribute(entry.attribute);
  return static_cast<KeyCode>(result);
}

}  // namespace screen
