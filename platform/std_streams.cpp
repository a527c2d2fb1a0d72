/*
 * Tells from isatty and fstat which standard streams are terminals.
 */
#include "platform/std_streams.h"

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool stderr_is_terminal() {
  if (!isatty(STDERR_FILENO) || !isatty(STDOUT_FILENO)) return false;
  struct stat err {}, out {};
  if (fstat(STDERR_FILENO, &err) != 0 || fstat(STDOUT_FILENO, &out) != 0) return false;
  // Two different terminals both pass isatty; their device numbers tell them apart.
  return err.st_rdev == out.st_rdev;
}

bool stdout_is_terminal() { return isatty(STDOUT_FILENO) == 1; }

bool stdin_is_terminal() { return isatty(STDIN_FILENO) == 1; }

}  // namespace platform
