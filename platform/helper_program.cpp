/*
 * Finds a helper program by way of the running executable's folder and replaces this process with
 * it; the lookups report failure as an empty string, the exec as the text of errno.
 */
#include "platform/helper_program.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

// From the kernel: argv[0] and PATH could name any other file.
std::string program_folder() {
  char buffer[4096];
  const ssize_t got = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (got <= 0) return {};
  // readlink writes no terminator, so the count it returned sets the string's length.
  std::string path(buffer, static_cast<std::size_t>(got));
  return path.substr(0, path.find_last_of('/'));
}

std::string find_helper(const char* name, const char* helper_dir) {
  const std::string folder = program_folder();
  if (folder.empty()) return {};
  for (const std::string& dir : {folder + "/" + helper_dir, folder}) {
    const std::string path = dir + "/" + name;
    if (::access(path.c_str(), X_OK) == 0) return path;
  }
  return {};
}

std::string exec_helper(const std::string& path, char** argv) {
  ::execv(path.c_str(), argv);
  return std::strerror(errno);
}

}  // namespace platform
