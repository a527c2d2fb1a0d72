#pragma once
// Fails each file-system call of a piece of work in turn, as a full disk or
// a device error may at any of them: `prepare` puts the files back as they
// were before each try, `work` runs the work once (the armed failure may hit
// any of its calls) and `check` looks, disarmed, at its result and at what
// it left. Once without a failure first, to count the calls. Returns how
// many tries the failure hit.
#include <gtest/gtest.h>

#include <string>

#include "platform/files/file_test_controls.h"

template <typename Prepare, typename Work, typename Check>
int fail_every_call(Prepare prepare, Work work, Check check) {
  prepare();
  const long before = platform::file_system_calls();
  auto result = work();
  const long calls = platform::file_system_calls() - before;
  check(result);
  int hit = 0;
  for (long n = 1; n <= calls; ++n) {
    SCOPED_TRACE("failing call " + std::to_string(n) + " of " + std::to_string(calls));
    prepare();
    platform::arm_failure(n);
    result = work();
    hit += platform::failure_fired() ? 1 : 0;
    platform::arm_failure(0);
    check(result);
  }
  return hit;
}
