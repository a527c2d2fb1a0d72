#pragma once
// What every velmor-cal program shares: its name, help, version, exit codes
// and the reporting of failures. velmor-cal itself runs the commands that
// start often (agenda, month, notify); the sync and the file formats run
// in helper programs of their own (helper_commands.h), which start from
// the same command line.
#include <initializer_list>

#include "cal/commands.h"

namespace cal {

using AddCommand = void (*)(CLI::App& app, CalRun& run);

// Parses the command line with these commands, runs the one named, and
// returns the exit code.
int run_cal_program(int argc, char** argv, std::initializer_list<AddCommand> commands);

}  // namespace cal
