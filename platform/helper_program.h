#pragma once
// A program of this one's own that does part of its work in its place, so
// that what only that part needs (a TLS stack, a calendar library) is
// loaded only when it runs. It is found from this program's own file,
// never through PATH: in helper_dir (relative to this program's folder,
// as installed), else beside this program (as built).
#include <string>

namespace platform {

// The folder of this program's file; empty when the system can't say.
std::string program_folder();

// The helper's path; empty when neither place holds an executable one.
std::string find_helper(const char* name, const char* helper_dir);

// Replaces this process by the program at path, with argv as it is: the
// standard streams, the environment and the exit status are the helper's
// from then on. Returns only when it could not be started: the reason.
std::string exec_helper(const std::string& path, char** argv);

}  // namespace platform
