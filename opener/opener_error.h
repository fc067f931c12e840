#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace orvex::opener {

// Every way an opener command can fail. The page only ever sees `message`; the kind lets code
// and tests tell failures apart without parsing texts.
enum class ErrorKind {
  ShellFailure,
  SystemFailure,
  JsonFailure,
  UnknownProgram,
  PathRefused,
  UrlRefused,
  PlatformUnsupported,
  WindowsFailure,
  NoParentFolder,
  ItemListFailure,
  FileUrlFailure,
};

struct OpenerError {
  ErrorKind kind;
  std::string message;

  friend bool operator==(const OpenerError&, const OpenerError&) = default;
};

template <typename T>
using OpenerResult = std::expected<T, OpenerError>;

// Fixed texts that several platforms share.
inline constexpr std::string_view kEmptyPathText = "cannot make an empty path absolute";
inline constexpr std::string_view kNulInPathText = "strings passed to WinAPI cannot contain NULs";
inline constexpr std::string_view kMissingPathText = "path doesn't exist";

// Constructors for each kind, so call sites cannot get a text's shape wrong.
OpenerError shellFailure(std::string message);
OpenerError systemFailure(std::string message);
// "<text of the OS error> (os error <code>)".
OpenerError systemFailure(std::string_view osText, int code);
OpenerError unknownProgram(std::string_view program);
OpenerError pathRefused(std::string_view path, const std::string* program);
OpenerError urlRefused(std::string_view url, const std::string* program);
OpenerError platformUnsupported();
// "<message> (0xXXXXXXXX)", or "0xXXXXXXXX" alone when the system has no message.
OpenerError windowsFailure(std::string_view systemMessage, std::uint32_t hresult);
OpenerError noParentFolder(std::string_view path);
OpenerError itemListFailure(std::string_view path);
OpenerError fileUrlFailure();

// The text of an errno value as the OS words it, in the form the opener reports it.
OpenerError osError(int code);

}  // namespace orvex::opener
