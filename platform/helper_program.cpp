#include "platform/helper_program.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

// The folder of this program's file, from the kernel: argv[0] and PATH
// could name any other.
std::string own_folder() {
  char buffer[4096];
  const ssize_t got = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (got <= 0) return {};
  std::string path(buffer, static_cast<std::size_t>(got));
  return path.substr(0, path.find_last_of('/'));
}

}  // namespace

std::string find_helper(const char* name, const char* helper_dir) {
  const std::string folder = own_folder();
  if (folder.empty()) return {};
  for (const std::string& dir : {folder + "/" + helper_dir, folder}) {
    const std::string path = dir + "/" + name;
    if (::access(path.c_str(), X_OK) == 0) return path;
  }
  return {};
}

std::string exec_helper(const char* name, const char* helper_dir, char** argv) {
  const std::string path = find_helper(name, helper_dir);
  if (path.empty()) {
    const std::string folder = own_folder();
    return std::string("can't find the program ") + name + " (in " + folder + "/" + helper_dir + " or " + folder +
           ")";
  }
  ::execv(path.c_str(), argv);
  return "can't run " + path + ": " + std::strerror(errno);
}

}  // namespace platform
