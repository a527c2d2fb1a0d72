#pragma once
// velmor-cal's commands: each registers itself on the command line with one
// function, and reports a failure by throwing CalError.
#include <CLI/CLI.hpp>
#include <stdexcept>
#include <string>

namespace cal {

// Exit codes: 2 for bad usage or input that cannot be read, 1 for a
// failure to write; nothing is written half.
constexpr int exit_usage = 2;
constexpr int exit_write = 1;
// agenda --quiet: something is due.
constexpr int exit_due = 3;

struct CalError : std::runtime_error {
  CalError(int exit_code, const std::string& what) : std::runtime_error(what), code(exit_code) {}
  int code;
};

// What every command shares: the program's path (its drive holds the list)
// and the exit code a command sets.
struct CalRun {
  const char* argv0 = nullptr;
  char** argv = nullptr;  // the whole command line, for a helper program
  int exit_code = 0;
};

void add_agenda_command(CLI::App& app, CalRun& run);
void add_export_command(CLI::App& app, CalRun& run);
void add_import_command(CLI::App& app, CalRun& run);
void add_month_command(CLI::App& app, CalRun& run);
void add_notify_command(CLI::App& app, CalRun& run);
void add_sync_command(CLI::App& app, CalRun& run);

}  // namespace cal
