#pragma once
// How a call below the screens says it failed, in every layer alike: a
// Result is success or the reason, in words fit to show (the screens show
// some of them as they stand). A call that also gives a value returns
// ResultOf<T>: the value or the reason. Both are [[nodiscard]], so a failure
// is never dropped by forgetting to look.
//
//   platform::Result save() {
//     if (!written) return platform::fail("can't write the list");
//     return {};  // success
//   }
//   if (auto r = save(); !r) show(r.reason());
#include <string>
#include <utility>

namespace platform {

// A failure on its way to a Result or a ResultOf; dropped, it would be a
// "return" forgotten.
struct [[nodiscard]] Failure {
  std::string reason;
};

inline Failure fail(std::string reason) { return Failure{std::move(reason)}; }

class [[nodiscard]] Result {
 public:
  Result() = default;  // success
  Result(Failure failure) : failed_(true), reason_(std::move(failure.reason)) {}

  bool ok() const { return !failed_; }
  explicit operator bool() const { return !failed_; }
  // Empty on success.
  const std::string& reason() const { return reason_; }

 private:
  bool failed_ = false;
  std::string reason_;
};

template <class T>
class [[nodiscard]] ResultOf {
 public:
  ResultOf(T value) : value_(std::move(value)) {}
  ResultOf(Failure failure) : status_(std::move(failure)) {}

  bool ok() const { return status_.ok(); }
  explicit operator bool() const { return status_.ok(); }
  const std::string& reason() const { return status_.reason(); }
  // Only when ok(): a default T after a failure.
  const T& value() const { return value_; }
  T& value() { return value_; }
  // The value dropped: success or the reason, to pass on.
  const Result& status() const { return status_; }

 private:
  T value_{};
  Result status_;
};

}  // namespace platform
