#pragma once

#include <WebView2.h>

#include <memory>
#include <string>

#include "host/win/com_object.h"

namespace orvex::host::win {

// Keeps the top document from being replaced by a file. A file dropped where no document cancels
// the drag makes the engine load it in place of the page, and the page is lost; so the top
// document goes to a file: address only when the program asked for one, or again to the file
// page it shows (a reload).
class FileNavigations : public std::enable_shared_from_this<FileNavigations> {
 public:
  static std::shared_ptr<FileNavigations> attach(ICoreWebView2* webview);
  FileNavigations(const FileNavigations&) = delete;
  FileNavigations& operator=(const FileNavigations&) = delete;
  ~FileNavigations() { detach(); }

  // The program is about to load `address` in the top document itself.
  void programNavigates(const std::string& address);
  // Lets go of the engine and its handler.
  void detach();

 private:
  explicit FileNavigations(Ref<ICoreWebView2> webview) : webview_(std::move(webview)) {}
  void starting(ICoreWebView2* sender, ICoreWebView2NavigationStartingEventArgs* args);

  Ref<ICoreWebView2> webview_;
  EventRegistrationToken token_{};
  // The program's own navigations to a file: address that have not started yet.
  int programFileNavigations_ = 0;
};

// Whether `address` is of the file: scheme, in any case.
bool isFileAddress(std::string_view address);

}  // namespace orvex::host::win
