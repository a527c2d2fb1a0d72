// Random keystrokes and clicks into every kind of field: the editor must
// never write past the caller's buffer, and what it accepts must be
// trimmed, fit the field and pass the field's character checks.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "calendar/settings.h"
#include "platform/terminal/memory_console.h"
#include "screen/console.h"
#include "screen/line_editor.h"
#include "screen/settings.h"
#include "screen/windows.h"

using namespace calendar;
using namespace screen;

namespace {

bool blank(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5) return 0;
  const int kind = data[0] % 7;  // 6: an unknown kind, treated as 0
  const int width = 1 + data[1] % 72;
  const int fresh = data[2] & 1;
  color_display = (data[2] >> 1) & 1;
  today_date.year = static_cast<std::int16_t>(1990 + data[3] % 80);
  const int initial_length = data[4] % 100;
  data += 5;
  size -= 5;

  platform::MemoryConsole backend(3);
  Console con{backend};
  install_console(&con);
  forget_cursor_shapes();
  mouse_present = 3;

  // The caller's buffer is exactly width + 1 bytes, so ASan sees any overrun;
  // the starting text is cut to fit it, as callers' texts are.
  auto text = std::make_unique<char[]>(static_cast<std::size_t>(width) + 1);
  int n = 0;
  for (; n < initial_length && n < width && size > 0; ++n, ++data, --size)
    text[n] = static_cast<char>(data[0] == 0 ? 'a' : data[0]);
  text[n] = '\0';
  const bool started_empty = fresh || n == 0;

  static const int kExtended[] = {315, 316, 317, 318, 327, 328, 329, 331,
                                  333, 335, 336, 337, 338, 339, 300, 256};
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    std::uint8_t a = data[i], b = data[i + 1];
    if (a < 0xA0) {
      if (b != 0 && b != 27 && b != 13) backend.push_key(b);
    } else if (a < 0xB0) {
      // A pasted character, as the decoder gives them: never a control.
      if (b >= 0x20 && b != 0x7F) backend.push_paste(std::string(1, static_cast<char>(b)));
    } else if (a < 0xF0) {
      backend.push_key(kExtended[b % 16]);
    } else if (b % 4 != 1) {  // no right click: the edit goes on to the end
      backend.push_click(b % 4 == 0 ? 0 : 2, 1 + b % 80, 1 + b % 25);
      backend.push_idle(5);
    }
  }
  backend.push_key(13);

  KeyCode result = get_string(text.get(), width, fresh, 5, 10, kind, nullptr);
  install_console(nullptr);

  check(result == 1);
  std::size_t length = std::strlen(text.get());
  check(length <= static_cast<std::size_t>(width));
  if (length > 0) check(!blank(text[0]) && !blank(text[length - 1]));
  if (!started_empty) return 0;
  for (std::size_t i = 0; i < length; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (kind == field_date) check(c >= 0x20 && c <= 0x7E);
    // Texts also take the code page's upper half: accented letters.
    if (kind == field_search || kind == field_description) check(c >= 0x20 && c != 0x7F);
    if (kind == field_description) check(c != '*' && c != '?');
    if (kind == field_days || kind == field_year) check((c >= '0' && c <= '9') || c == ' ');
  }
  // Deleting a blank between digits joins them: only the two-cell field the
  // days prompt uses keeps its value within 45 whatever is typed.
  if (kind == field_days && width <= 2) check(std::atoi(text.get()) <= 45);
  return 0;
}
