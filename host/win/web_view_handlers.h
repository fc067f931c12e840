#pragma once

#include <WebView2.h>

#include "host/win/com_object.h"

namespace orvex::host::win {

// The completion and event handlers the binding hands to the web view component.
using EnvironmentCompleted = Handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
                                     IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
                                     HRESULT, ICoreWebView2Environment*>;
using ControllerCompleted = Handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                                    IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                                    HRESULT, ICoreWebView2Controller*>;
using ScriptAdded =
    Handler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler,
            IID_ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler, HRESULT, LPCWSTR>;
using ResourceRequested = Handler<ICoreWebView2WebResourceRequestedEventHandler,
                                  IID_ICoreWebView2WebResourceRequestedEventHandler, ICoreWebView2*,
                                  ICoreWebView2WebResourceRequestedEventArgs*>;
using ContentLoading =
    Handler<ICoreWebView2ContentLoadingEventHandler, IID_ICoreWebView2ContentLoadingEventHandler,
            ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs*>;
using NewWindowRequested = Handler<ICoreWebView2NewWindowRequestedEventHandler,
                                   IID_ICoreWebView2NewWindowRequestedEventHandler, ICoreWebView2*,
                                   ICoreWebView2NewWindowRequestedEventArgs*>;
using AcceleratorKeyPressed =
    Handler<ICoreWebView2AcceleratorKeyPressedEventHandler,
            IID_ICoreWebView2AcceleratorKeyPressedEventHandler, ICoreWebView2Controller*,
            ICoreWebView2AcceleratorKeyPressedEventArgs*>;
using FindStarted = Handler<ICoreWebView2FindStartCompletedHandler,
                            IID_ICoreWebView2FindStartCompletedHandler, HRESULT>;
using FindMatchCountChanged =
    Handler<ICoreWebView2FindMatchCountChangedEventHandler,
            IID_ICoreWebView2FindMatchCountChangedEventHandler, ICoreWebView2Find*, IUnknown*>;
using FindActiveMatchChanged = Handler<ICoreWebView2FindActiveMatchIndexChangedEventHandler,
                                       IID_ICoreWebView2FindActiveMatchIndexChangedEventHandler,
                                       ICoreWebView2Find*, IUnknown*>;

}  // namespace orvex::host::win
