#pragma once
// State of the application shell that its screens share.
#include <cstdint>

namespace app {

extern std::int16_t caps_lock_saved;  // Caps Lock before start-up: 1 on, 0 off, -1 not read
// op 0 off, 1 on, 2 toggle, 3 ask; the state before the call, -1 for another op.
std::int16_t caps_lock(int op);
extern const char version_text[];
extern char release_date_text[9];  // month/day/year, day/month/year in European order
// Ends the program: the console gives the terminal back, then exit(code).
[[noreturn]] void program_end(int code);

}  // namespace app
