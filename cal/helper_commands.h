#pragma once
// The commands velmor-cal runs in a helper program: each is on its command
// line and in its help with its own description, and hands the whole
// command line, options and help included, to the helper, which parses it
// as velmor-cal would.
#include "cal/commands.h"

namespace cal {

void add_export_helper(CLI::App& app, CalRun& run);
void add_import_helper(CLI::App& app, CalRun& run);
void add_sync_helper(CLI::App& app, CalRun& run);

}  // namespace cal
