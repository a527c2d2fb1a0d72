#include "screens/print_list.h"

bool print_event_list() { return false; }
bool printer_write(const char*, int, int, PrinterErrorHandler) { return false; }
bool printer_ready(int) { return false; }
bool wait_printer(int, int, int, PrinterErrorHandler) { return false; }
KeyCode printer_error_box(int) { return 0; }
