/*
 * Opens, tests and makes host paths, and works out the state folder, the settings folder and the
 * program's own path from the environment and /proc. The functions share no state of their own.
 * Opening and the existence test go through count_file_call, so an injected failure can hit them;
 * making directories does not.
 */
#include "platform/files/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/files/dos_files_internal.h"

namespace platform {
namespace {

using detail::count_file_call;
using detail::open_retrying;

}  // namespace

ResultOf<FileHandle> open_host_read(const char* path) {
  if (!count_file_call()) return detail::system_failure();
  if (!path) return detail::failure_of(EINVAL);
  // O_NONBLOCK lets the open of a FIFO return at once instead of waiting for a writer, so the type
  // can be judged on the open handle.
  const FileHandle fd = detail::only_regular(open_retrying(path, O_RDONLY | O_NONBLOCK));
  if (fd < 0) return detail::system_failure();
  return fd;
}

bool host_file_exists(const char* path) {
  struct stat info{};
  return count_file_call() && path && ::stat(path, &info) == 0;
}

Result make_host_directories(const std::string& path) {
  // Starting at 1 skips the root: "/a/b" makes "/a" at 2 and "/a/b" at 4. EEXIST may also mean a
  // plain file, hence the stat afterwards.
  for (std::size_t at = 1; at <= path.size(); ++at) {
    if (at != path.size() && path[at] != '/') continue;
    std::string part = path.substr(0, at);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return fail(std::strerror(errno));
  }
  struct stat info{};
  if (::stat(path.c_str(), &info) != 0) return fail(std::strerror(errno));
  if (!S_ISDIR(info.st_mode)) return fail(std::strerror(ENOTDIR));
  return {};
}

std::string state_directory() {
  const char* xdg = std::getenv("XDG_STATE_HOME");
  const char* home = std::getenv("HOME");
  if (xdg && *xdg == '/') return std::string(xdg) + "/velmor";  // a relative value is no base
  if (home && *home) return std::string(home) + "/.local/state/velmor";
  return {};
}

std::string config_home() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && *xdg == '/') return xdg;
  const char* home = std::getenv("HOME");
  if (home && *home == '/') return std::string(home) + "/.config";
  return {};
}

std::string program_host_path(const char* argv0) {
  char buffer[4096];
  // readlink writes no terminator; the length it returns bounds the string.
  ssize_t got = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (got > 0) return std::string(buffer, static_cast<std::size_t>(got));
  if (argv0 && *argv0) return argv0;
  return {};
}

}  // namespace platform
