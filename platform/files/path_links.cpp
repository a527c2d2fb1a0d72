// Host paths: their folder, and the symbolic links a name leads through.
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/files/dos_files_internal.h"

namespace platform::detail {

namespace {
constexpr int kMaxLinks = 40;  // as the kernel allows in one path
}

std::string directory_of(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool follow_links(std::string& path, struct stat& info, bool& found, int& links) {
  found = false;
  for (links = 0;; ++links) {
    info = {};
    if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT;  // nothing there: made there
    if (!S_ISLNK(info.st_mode)) {
      found = true;
      return true;
    }
    if (links == kMaxLinks) {
      errno = ELOOP;
      return false;
    }
    char target[PATH_MAX];
    ssize_t length = ::readlink(path.c_str(), target, sizeof target - 1);
    if (length <= 0) return false;
    target[length] = '\0';
    path = target[0] == '/' ? std::string(target) : directory_of(path) + "/" + target;
  }
}

}  // namespace platform::detail
