#pragma once
// The printout of the event list on printer port 0.
#include "screen/keys.h"

namespace screens {

// Called when the printer stays not ready: the key that closed the box.
using PrinterErrorHandler = screen::KeyCode (*)(int color);

// True when every event and the closing form feed went out.
bool print_event_list();
// Sends text; false as soon as a wait for the printer is aborted. A null
// on_error means printer_error_box.
bool printer_write(const char* text, int color, int port, PrinterErrorHandler on_error);
bool printer_ready(int port);
// True when the printer is ready, false when the user aborted. seconds is
// how long a busy printer may take; one in error gets a second at most.
bool wait_printer(int seconds, int color, int port, PrinterErrorHandler on_error);
// The key that closed the box, 0 when the box failed.
screen::KeyCode printer_error_box(int color);

}  // namespace screens
