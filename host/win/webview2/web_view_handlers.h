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
using ZoomFactorChanged =
    Handler<ICoreWebView2ZoomFactorChangedEventHandler,
            IID_ICoreWebView2ZoomFactorChangedEventHandler, ICoreWebView2Controller*, IUnknown*>;
using DevToolsCalled =
    Handler<ICoreWebView2CallDevToolsProtocolMethodCompletedHandler,
            IID_ICoreWebView2CallDevToolsProtocolMethodCompletedHandler, HRESULT, LPCWSTR>;
using FindStarted = Handler<ICoreWebView2FindStartCompletedHandler,
                            IID_ICoreWebView2FindStartCompletedHandler, HRESULT>;
using FindMatchCountChanged =
    Handler<ICoreWebView2FindMatchCountChangedEventHandler,
            IID_ICoreWebView2FindMatchCountChangedEventHandler, ICoreWebView2Find*, IUnknown*>;
using FindActiveMatchChanged = Handler<ICoreWebView2FindActiveMatchIndexChangedEventHandler,
                                       IID_ICoreWebView2FindActiveMatchIndexChangedEventHandler,
                                       ICoreWebView2Find*, IUnknown*>;
using NavigationStarting = Handler<ICoreWebView2NavigationStartingEventHandler,
                                   IID_ICoreWebView2NavigationStartingEventHandler, ICoreWebView2*,
                                   ICoreWebView2NavigationStartingEventArgs*>;
using NavigationCompleted = Handler<ICoreWebView2NavigationCompletedEventHandler,
                                    IID_ICoreWebView2NavigationCompletedEventHandler,
                                    ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs*>;
using SourceChanged =
    Handler<ICoreWebView2SourceChangedEventHandler, IID_ICoreWebView2SourceChangedEventHandler,
            ICoreWebView2*, ICoreWebView2SourceChangedEventArgs*>;
using DocumentTitleChanged =
    Handler<ICoreWebView2DocumentTitleChangedEventHandler,
            IID_ICoreWebView2DocumentTitleChangedEventHandler, ICoreWebView2*, IUnknown*>;
using ContextMenuRequested = Handler<ICoreWebView2ContextMenuRequestedEventHandler,
                                     IID_ICoreWebView2ContextMenuRequestedEventHandler,
                                     ICoreWebView2*, ICoreWebView2ContextMenuRequestedEventArgs*>;
using CustomItemSelected = Handler<ICoreWebView2CustomItemSelectedEventHandler,
                                   IID_ICoreWebView2CustomItemSelectedEventHandler,
                                   ICoreWebView2ContextMenuItem*, IUnknown*>;
using ScriptDialogOpening = Handler<ICoreWebView2ScriptDialogOpeningEventHandler,
                                    IID_ICoreWebView2ScriptDialogOpeningEventHandler,
                                    ICoreWebView2*, ICoreWebView2ScriptDialogOpeningEventArgs*>;
using ProcessFailed =
    Handler<ICoreWebView2ProcessFailedEventHandler, IID_ICoreWebView2ProcessFailedEventHandler,
            ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs*>;
using ScriptExecuted = Handler<ICoreWebView2ExecuteScriptCompletedHandler,
                               IID_ICoreWebView2ExecuteScriptCompletedHandler, HRESULT, LPCWSTR>;
using WebMessageReceived = Handler<ICoreWebView2WebMessageReceivedEventHandler,
                                   IID_ICoreWebView2WebMessageReceivedEventHandler, ICoreWebView2*,
                                   ICoreWebView2WebMessageReceivedEventArgs*>;

}  // namespace orvex::host::win
