#include <string>

#include "shell/fatal_notice.h"

namespace orvex {
namespace {

// What run() puts before the details of a failed run (kRunFailedMessage in shell/run.h).
constexpr std::string_view kRunFailed = "error while running the application: ";

// The loaders' texts (host/win/webview2/web_view_loader.cpp) for what a person can put right.
constexpr std::string_view kRuntimeMissing = "the WebView2 runtime is not installed";
constexpr std::string_view kLoaderMissing = "the WebView2 loader WebView2Loader.dll";

}  // namespace

std::string fatalNoticeText(std::string_view message) {
  std::string_view detail = message;
  if (detail.starts_with(kRunFailed)) detail.remove_prefix(kRunFailed.size());
  if (detail.starts_with(kRuntimeMissing)) {
    return "Orvex needs the Microsoft Edge WebView2 Runtime, which is not installed on this "
           "computer.\n\nInstall the WebView2 Runtime from Microsoft, then start Orvex again.";
  }
  if (detail.starts_with(kLoaderMissing)) {
    return "Orvex could not start: a file it needs (WebView2Loader.dll) is missing from its "
           "folder.\n\nInstall Orvex again, then start it again.";
  }
  return "Orvex could not start:\n" + std::string(detail) +
         "\n\nStart Orvex again; if this happens again, install it again.";
}

}  // namespace orvex
