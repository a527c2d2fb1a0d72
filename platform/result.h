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
  bool not_found = false;  // a name in the path does not exist
  std::string cause;       // the system's words beneath a step's own reason
};

inline Failure fail(std::string reason) { return Failure{std::move(reason), false, {}}; }

class [[nodiscard]] Result {
 public:
  Result() = default;  // success
  Result(Failure failure)
      : failed_(true),
        not_found_(failure.not_found),
        reason_(std::move(failure.reason)),
        cause_(std::move(failure.cause)) {}

  bool ok() const { return !failed_; }
  explicit operator bool() const { return !failed_; }
  // Empty on success.
  const std::string& reason() const { return reason_; }
  // Failed because a name in the path does not exist (the file calls say
  // so; not for a device error or a refusal).
  bool not_found() const { return not_found_; }
  // The reason of the call beneath, when this one fails in words of its
  // own (the store's "can't open file" over the system's "Is a directory");
  // empty when there is none.
  const std::string& cause() const { return cause_; }

 private:
  bool failed_ = false;
  bool not_found_ = false;
  std::string reason_;
  std::string cause_;
};

// A failure in words of its own over the failed call beneath, whose reason
// becomes the cause.
inline Failure fail(std::string reason, const Result& beneath) {
  Failure failure{std::move(reason), beneath.not_found(), beneath.cause()};
  if (failure.cause.empty()) failure.cause = beneath.reason();
  return failure;
}

// What a failed ResultOf holds: a default T, but for an int -1, so that a
// file handle read after a failure is none that a call accepts (0 would be
// standard input).
template <class T>
inline const T kFailedValue{};
template <>
inline const int kFailedValue<int> = -1;

template <class T>
class [[nodiscard]] ResultOf {
 public:
  ResultOf(T value) : value_(std::move(value)) {}
  ResultOf(Failure failure) : value_(kFailedValue<T>), status_(std::move(failure)) {}

  bool ok() const { return status_.ok(); }
  explicit operator bool() const { return status_.ok(); }
  const std::string& reason() const { return status_.reason(); }
  bool not_found() const { return status_.not_found(); }
  // Only when ok(): kFailedValue after a failure.
  const T& value() const { return value_; }
  T& value() { return value_; }
  // The value dropped: success or the reason, to pass on.
  const Result& status() const { return status_; }

 private:
  T value_{};
  Result status_;
};

}  // namespace platform
