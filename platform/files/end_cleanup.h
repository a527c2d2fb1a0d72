#pragma once
// A file that no end of the program may leave behind (a temporary file):
// removed at exit and on SIGTERM, SIGHUP, SIGINT and the crash signals,
// whose earlier handlers (the terminal's restore) then run as before.
namespace platform {

// Names the DOS path to remove; one at a time, a later call replaces it.
// False when the path has no host name or does not fit.
bool remove_at_end(const char* dos_path);
// The same for a host path outside the drives.
bool remove_host_at_end(const char* host_path);
// Nothing to remove any more (the program removed it itself).
void forget_removal();

}  // namespace platform
