/*
 * Formats a fatal report, cut to 511 characters, and gives it to the installed handler; without
 * one, or if it returns, the report goes to standard error and the program exits with 1.
 */
#include "platform/fatal.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "platform/printable_text.h"

namespace {
FatalHandler installed_handler = nullptr;
}

void set_fatal_handler(FatalHandler handler) { installed_handler = handler; }

void fatal_error(const char* format, ...) {
  char message[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  if (installed_handler) installed_handler(message);
  platform::print_message(stderr, message);
  std::exit(1);
}

void internal_error() { fatal_error("zlib error, please contact programmer asap..."); }
