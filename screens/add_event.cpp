#include "screens/add_event.h"

void add_event_screen() {}
