/*
 * Asks in a modal task dialog whether to reload a page, while the dialog's callback lends its
 * window to the caller, who can have it answered from outside through closeHangQuestion.
 */
#include "host/win/hang_question.h"

#include <commctrl.h>

#include "host/win/text.h"

namespace orvex::host::win {

namespace {

HRESULT CALLBACK questionEvents(HWND window, UINT notification, WPARAM, LPARAM, LONG_PTR data) {
  const auto& shown = *reinterpret_cast<const std::function<void(HWND)>*>(data);
  if (notification == TDN_CREATED && shown) shown(window);
  if (notification == TDN_DESTROYED && shown) shown(nullptr);
  // S_OK also lets a clicked button close the dialog; another answer to that notification would
  // keep it open.
  return S_OK;
}

}  // namespace

void closeHangQuestion(HWND question) {
  // Posted rather than sent, so the caller does not wait for the dialog to handle the click.
  if (question != nullptr) PostMessageW(question, TDM_CLICK_BUTTON, kHangWait, 0);
}

bool askToReloadHungPage(HWND owner, const std::string& serviceName, const std::string& host,
                         const std::function<void(HWND question)>& shown) {
  const std::wstring title = widen(serviceName);
  const std::wstring content =
      widen((host.empty() ? std::string("This page") : host) +
            " is busy or stuck. You can wait for it, or reload it; what you typed on the page "
            "and did not send yet is then lost.");
  const TASKDIALOG_BUTTON buttons[] = {{kHangWait, L"&Wait"}, {kHangReload, L"&Reload"}};
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof config;
  config.hwndParent = owner;
  config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
  config.pszWindowTitle = title.c_str();
  config.pszMainIcon = TD_WARNING_ICON;
  config.pszMainInstruction = L"The page is not responding";
  config.pszContent = content.c_str();
  config.cButtons = static_cast<UINT>(std::size(buttons));
  config.pButtons = buttons;
  config.nDefaultButton = kHangWait;
  config.pfCallback = &questionEvents;
  // The address of the caller's function is enough, since TaskDialogIndirect returns only after
  // the dialog has gone.
  config.lpCallbackData = reinterpret_cast<LONG_PTR>(&shown);
  int pressed = 0;
  if (FAILED(TaskDialogIndirect(&config, &pressed, nullptr, nullptr))) return false;
  // Esc and the close button give IDCANCEL, which is not kHangReload, and so count as waiting.
  return pressed == kHangReload;
}

}  // namespace orvex::host::win
