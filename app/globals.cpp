#include "app/globals.h"

std::int16_t caps_lock_saved = -1;
const char version_text[] = "2.09y";
char release_date_text[9] = "01/06/93";
