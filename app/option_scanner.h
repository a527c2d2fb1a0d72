#pragma once
// The command-line option scanner: one call examines one argument word and
// reports one option. It knows nothing of what the options mean.
#include <cstdint>

namespace app {

// options: letters, each followed by ':' when it takes a value.
// Returns the letter, 0 for a word that is not a valid option, -1 when the
// options end. value: the option's value, or the whole word of an unknown
// letter. index: the scan position reached. Diagnostics go to standard
// output when verbose is nonzero or Z_GETOPT / z_getopt is set.
std::int16_t z_getopt(int argc, const char* const* argv, const char* options, const char** value,
                      std::int16_t* index, int verbose);

// Tests only: start a new pass over a new argument list.
void z_getopt_rewind();

}  // namespace app
