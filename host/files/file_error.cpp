/*
 * Turns paths and system error codes into the Error values that the file code returns, with the
 * same kinds on each platform.
 */
#include "host/files/file_error.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace orvex::host {

std::string pathText(const std::filesystem::path& path) {
  // u8string yields char8_t units, which are copied one by one into a plain string; the bytes stay
  // the same.
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}

ErrorKind fileErrorKind(const std::error_code& error) {
#ifdef _WIN32
  // By number: which of the system's codes the library maps to errno values changes between
  // its versions.
  if (error.category() == std::system_category()) {
    const bool missing =
        error.value() == ERROR_FILE_NOT_FOUND || error.value() == ERROR_PATH_NOT_FOUND;
    return missing ? ErrorKind::NotFound : ErrorKind::System;
  }
#endif
  // not_a_directory counts as missing too: for "a/b" where "a" is a plain file, nothing can exist
  // at that path.
  const bool missing =
      error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory;
  return missing ? ErrorKind::NotFound : ErrorKind::System;
}

Error fileFailure(std::string_view what, const std::filesystem::path& path,
                  const std::error_code& error) {
  std::string text = std::string(what) + " " + pathText(path) + ": " + error.message();
#ifdef _WIN32
  text += " (os error " + std::to_string(error.value()) + ")";
#endif
  return {fileErrorKind(error), std::move(text)};
}

}  // namespace orvex::host
