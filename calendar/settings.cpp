#include "calendar/settings.h"

TodayDate today_date = {1970, 1, 1};
std::int32_t today_day = 0;
char today_text[9] = "";
std::int16_t european_order = 0;
