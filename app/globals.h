#pragma once
// What the application shell provides to its screens: Caps Lock, the
// version texts and the one way out of the program.
#include <cstdint>

extern std::int16_t caps_lock_saved;
std::int16_t caps_lock(int op);
extern const char version_text[];
extern char release_date_text[9];
[[noreturn]] void program_end(int code);
