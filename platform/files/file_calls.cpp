// The one count of file-system calls and the test controls on it, and the
// failure a call reports.
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files/dos_files_internal.h"
#include "platform/files/file_test_controls.h"

namespace platform {
namespace {

long calls_made = 0;
long failing_call = 0;  // absolute call number that fails, 0 none
bool fired = false;
bool crash_on_failure = false;

std::vector<std::string>* call_log = nullptr;
void (*call_hook)(long) = nullptr;

}  // namespace

bool detail::count_file_call() {
  ++calls_made;
  // The hook runs before the armed check, so it sees the number of the failing call too. A hook
  // that calls arm_failure(1) here hits the next call, as this one is already counted.
  if (call_hook) call_hook(calls_made);
  if (failing_call != 0 && calls_made == failing_call) {
    // _exit runs no atexit handlers, so a file named for removal at exit stays on disk, as after a
    // real crash.
    if (crash_on_failure) ::_exit(86);
    fired = true;
    errno = EIO;
    return false;
  }
  return true;
}

Failure detail::system_failure() {
  // strerror may change errno, so the value is saved first and put back for callers that read it.
  const int saved = errno;
  Failure failed = fail(std::strerror(saved));
  failed.not_found = saved == ENOENT || saved == ENOTDIR;
  errno = saved;
  return failed;
}

void detail::note_file_call(const char* call, const std::string& first, const std::string& second) {
  if (!call_log) return;
  call_log->push_back(second.empty() ? std::string(call) + " " + first
                                     : std::string(call) + " " + first + " " + second);
}

void arm_failure(long nth_call, bool crash) {
  // Relative becomes absolute: after 10 calls, arm_failure(3) stores 13. Zero or less disarms.
  failing_call = nth_call > 0 ? calls_made + nth_call : 0;
  crash_on_failure = crash;
  fired = false;
}

long file_system_calls() { return calls_made; }

bool failure_fired() { return fired; }

void record_calls(std::vector<std::string>* log) { call_log = log; }

void set_call_hook(void (*hook)(long call)) { call_hook = hook; }

}  // namespace platform
