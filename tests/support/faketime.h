#pragma once
// A faked clock for a program a test starts: libfaketime preloaded straight
// into it. The faketime command is no stand-in: it turns a death by signal
// into exit code 1, and its semaphore, named by its own process number,
// collides with one a killed run left behind ("sem_open: File exists").
#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

inline std::string faketime_library() {
  namespace fs = std::filesystem;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator("/usr/lib", ignored)) {
    fs::path candidate = entry.path() / "faketime" / "libfaketime.so.1";
    if (fs::exists(candidate, ignored)) return candidate.string();
  }
  if (fs::exists("/usr/lib/faketime/libfaketime.so.1", ignored)) return "/usr/lib/faketime/libfaketime.so.1";
  return "";
}

// The words for env(1) that start the program at `when` ("2027-03-01
// 08:00:00") with its clock ticking on from there.
inline std::vector<std::string> faketime_env(const std::string& when) {
  return {"LD_PRELOAD=" + faketime_library(), "FAKETIME=@" + when};
}

}  // namespace test_support
