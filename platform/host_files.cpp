/*
 * Opens and checks files by host path, counting the call before the system is asked, and finds the
 * running program's own path.
 */
#include "platform/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos_files_internal.h"

namespace platform {
namespace {

using detail::count_file_call;
using detail::open_retrying;

}  // namespace

FileHandle open_host_read(const char* path) {
  // The count comes first, so a null path is counted too before it ends in -1.
  if (!count_file_call() || !path) return -1;
  return detail::only_regular(open_retrying(path, O_RDONLY | O_NONBLOCK));
}

bool host_file_exists(const char* path) {
  struct stat info{};
  return count_file_call() && path && ::stat(path, &info) == 0;
}

std::string program_host_path(const char* argv0) {
  char buffer[4096];
  ssize_t got = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (got > 0) return std::string(buffer, static_cast<std::size_t>(got));
  if (argv0 && *argv0) return argv0;
  return {};
}

}  // namespace platform
