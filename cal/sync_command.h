/*
 * Declares the function that registers one command on a CLI11 application.
 */
#pragma once
#include "cal/commands.h"

namespace cal {

void add_sync_command(CLI::App& app, CalRun& run);

}  // namespace cal
