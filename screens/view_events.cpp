#include "screens/view_events.h"

void view_events(int) {}
