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

// The words for env(1) that start the program after them at `when`
// ("2027-03-01 08:00:00") with its clock ticking on from there; the
// monotonic clock stays real, for the waits. The faketime command stands
// in only where the library is not found.
inline std::vector<std::string> faketime_env(const std::string& when) {
  const std::string library = faketime_library();
  if (library.empty()) return {"FAKETIME_DONT_FAKE_MONOTONIC=1", "faketime", "-f", "@" + when};
  return {"FAKETIME_DONT_FAKE_MONOTONIC=1", "LD_PRELOAD=" + library, "FAKETIME=@" + when};
}

// The command that runs a program as a script or a timer would, on a
// faked date: HOME the test's, the data found from HOME alone, file times
// as the disk holds them (faketime would shift what stat reports). env:
// more words for env(1), "-u NAME" to unset one; an assignment there wins
// over the ones made here.
inline std::vector<std::string> faked_command(const std::string& home, const std::string& when,
                                              const std::string& program,
                                              const std::vector<std::string>& args,
                                              const std::vector<std::string>& env = {}) {
  // env(1) takes its -u options before any assignment.
  std::vector<std::string> argv = {"env", "-u", "XDG_DATA_HOME"}, assignments;
  for (std::size_t i = 0; i < env.size(); ++i) {
    if (env[i] == "-u" && i + 1 < env.size()) {
      argv.push_back("-u");
      argv.push_back(env[++i]);
    } else {
      assignments.push_back(env[i]);
    }
  }
  argv.push_back("NO_FAKE_STAT=1");
  argv.push_back("HOME=" + home);
  argv.insert(argv.end(), assignments.begin(), assignments.end());
  for (const std::string& word : faketime_env(when)) argv.push_back(word);
  argv.push_back(program);
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

}  // namespace test_support
