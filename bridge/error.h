#pragma once

#include <expected>
#include <string>
#include <utility>

namespace orvex {

// What went wrong, for the callers that act on it. Only kinds some caller tells apart are here;
// every other failure is System, and callers that only report a failure read its text alone.
enum class ErrorKind {
  NotFound,     // nothing by that name: a missing file, module or runtime
  NotAFile,     // something other than a regular file where one was expected
  Busy,         // another holder has it
  Unsupported,  // the system lacks what was asked of it: an entry point, a method, a version
  Cancelled,    // stopped on our side before it could end
  System,       // anything else the system reported
};

// A failure: its kind and its exact text, the words a person or a page reads.
struct Error {
  ErrorKind kind = ErrorKind::System;
  std::string text;

  friend bool operator==(const Error&, const Error&) = default;
};

template <typename T>
using Result = std::expected<T, Error>;

// `return err(ErrorKind::Busy, "...")` in a function returning a Result.
inline std::unexpected<Error> err(ErrorKind kind, std::string text) {
  return std::unexpected(Error{kind, std::move(text)});
}
inline std::unexpected<Error> err(Error error) { return std::unexpected(std::move(error)); }

}  // namespace orvex
