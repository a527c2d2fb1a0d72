#pragma once
// fatal_error is the application's one report of a fatal condition. Every
// layer may raise it; the application installs the handler that draws the
// report at start-up, so lower layers need no upward include.

using FatalHandler = void (*)(const char* message);

// Formats the message and hands it to the handler; never returns. A message
// of more than one line parts them with "\n" alone, each line with the
// indent it has on the screen. Without a
// handler the message goes to standard error and the program ends with 1.
[[noreturn]] void fatal_error(const char* format, ...) __attribute__((format(printf, 1, 2)));

void set_fatal_handler(FatalHandler handler);

// The one report of a screen operation that failed (a box that cannot be
// drawn, no memory for a screen buffer).
[[noreturn]] void internal_error();
