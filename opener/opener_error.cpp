/*
 * Builds the error values that opener commands return, pairing each kind with its finished text.
 * Callers pass raw parts such as a path, program or code, and wording is fixed here, so one
 * failure reads the same wherever it arises. The functions hold no state, and osError goes through
 * the two-argument systemFailure to get its suffix.
 */
#include "opener/opener_error.h"

#include <cstdint>
#include <system_error>

namespace orvex::opener {
namespace {

// A null program leaves out the last part: "Not allowed to open path /a" against "Not allowed to
// open path /a with viewer".
std::string refusal(std::string_view what, std::string_view target, const std::string* program) {
  std::string text = "Not allowed to open ";
  text.append(what).append(" ").append(target);
  if (program) text.append(" with ").append(*program);
  return text;
}

}  // namespace

OpenerError shellFailure(std::string message) {
  return {ErrorKind::ShellFailure, std::move(message)};
}

OpenerError systemFailure(std::string message) {
  return {ErrorKind::SystemFailure, std::move(message)};
}

// Code 2 gives the text followed by " (os error 2)"; the one-argument overload adds no suffix.
OpenerError systemFailure(std::string_view osText, int code) {
  std::string text{osText};
  text.append(" (os error ").append(std::to_string(code)).append(")");
  return {ErrorKind::SystemFailure, std::move(text)};
}

OpenerError unknownProgram(std::string_view program) {
  return {ErrorKind::UnknownProgram, "unknown program " + std::string{program}};
}

OpenerError pathRefused(std::string_view path, const std::string* program) {
  return {ErrorKind::PathRefused, refusal("path", path, program)};
}

OpenerError urlRefused(std::string_view url, const std::string* program) {
  return {ErrorKind::UrlRefused, refusal("url", url, program)};
}

OpenerError platformUnsupported() {
  return {ErrorKind::PlatformUnsupported, "API not supported on the current platform"};
}

OpenerError windowsFailure(std::string_view systemMessage, std::uint32_t hresult) {
  constexpr char digits[] = "0123456789ABCDEF";
  std::string code = "0x";
  // Takes four bits at a time from the top, so leading zeros stay: 5 becomes 0x00000005.
  for (int shift = 28; shift >= 0; shift -= 4) code.push_back(digits[(hresult >> shift) & 0xF]);
  if (systemMessage.empty()) return {ErrorKind::WindowsFailure, code};
  std::string text{systemMessage};
  text.append(" (").append(code).append(")");
  return {ErrorKind::WindowsFailure, std::move(text)};
}

OpenerError noParentFolder(std::string_view path) {
  return {ErrorKind::NoParentFolder, "Path doesn't have a parent: " + std::string{path}};
}

OpenerError itemListFailure(std::string_view path) {
  return {ErrorKind::ItemListFailure,
          "Failed to convert path '" + std::string{path} + "' to ITEMIDLIST"};
}

OpenerError fileUrlFailure() {
  return {ErrorKind::FileUrlFailure, "Failed to convert path to file:// url"};
}

// The temporary message text lives until the call returns, long enough for the view parameter that
// reads it.
OpenerError osError(int code) {
  // system_category's message is the thread-safe form of strerror.
  return systemFailure(std::system_category().message(code), code);
}

}  // namespace orvex::opener
