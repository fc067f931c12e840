#include "host/win/webview2/web_requests.h"

#include <shlwapi.h>

#include <memory>

#include "host/core/page_message.h"
#include "host/win/com_text.h"
#include "host/win/text.h"

namespace orvex::host::win {
namespace {

std::optional<std::string> header(ICoreWebView2HttpRequestHeaders* headers, const wchar_t* name) {
  if (headers == nullptr) return std::nullopt;
  LPWSTR value = nullptr;
  const HRESULT result = headers->GetHeader(name, &value);
  return takeString(result, value);
}

// What the engine gives of a request's body: none, the text, or a mark that it is larger than any
// call may be (read only as far as the bound).
struct BodyRead {
  std::optional<std::string> text;
  bool overLimit = false;
};

BodyRead bodyOf(ICoreWebView2WebResourceRequest* request) {
  Ref<IStream> stream;
  if (FAILED(request->get_Content(stream.put())) || !stream) return {};
  std::string body;
  char chunk[16384];
  for (;;) {
    ULONG read = 0;
    const HRESULT result = stream->Read(chunk, sizeof chunk, &read);
    if (FAILED(result)) return {};
    body.append(chunk, read);
    if (body.size() > kPageMessageLimits.maxBytes) return {.text = std::nullopt, .overLimit = true};
    if (result == S_FALSE || read == 0) break;
  }
  return {.text = std::move(body), .overLimit = false};
}

// Sets the answer of one request: status, headers in order, body as an in-memory stream.
void respond(ICoreWebView2Environment* environment,
             ICoreWebView2WebResourceRequestedEventArgs* args, const WebAnswer& answer) {
  std::string lines;
  for (const auto& [name, value] : answer.headers) {
    if (!lines.empty()) lines += "\r\n";
    lines += name + ": " + value;
  }
  auto stream = Ref<IStream>::adopt(
      SHCreateMemStream(answer.body.data(), static_cast<UINT>(answer.body.size())));
  Ref<ICoreWebView2WebResourceResponse> response;
  if (SUCCEEDED(environment->CreateWebResourceResponse(stream.get(), answer.status,
                                                       widen(answer.reason).c_str(),
                                                       widen(lines).c_str(), response.put()))) {
    args->put_Response(response.get());
  }
}

// A worker's requests are raised in every web view whose filter takes them, a document's only in
// its own. Where the engine cannot say, the request is taken for a worker's.
bool fromDocument(ICoreWebView2WebResourceRequestedEventArgs* args) {
  auto withKind = Ref<ICoreWebView2WebResourceRequestedEventArgs>::share(args)
                      .query<ICoreWebView2WebResourceRequestedEventArgs2>(
                          IID_ICoreWebView2WebResourceRequestedEventArgs2);
  COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS kind =
      COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_NONE;
  if (!withKind || FAILED(withKind->get_RequestedSourceKind(&kind))) return false;
  return kind == COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_DOCUMENT;
}

}  // namespace

WebRequests::WebRequests(Ref<ICoreWebView2Environment> environment,
                         std::optional<LocalOriginHandler> local, CommandChannel* channel,
                         UiThread* ui, std::string windowLabel, std::string webviewLabel)
    : environment_(std::move(environment)),
      answers_(std::move(local), channel, std::move(windowLabel), std::move(webviewLabel)),
      ui_(ui) {}

std::wstring WebRequests::localFilter() { return widen(WebRequestAnswers::localPattern()); }

std::wstring WebRequests::channelFilter() { return widen(WebRequestAnswers::channelPattern()); }

HRESULT WebRequests::onRequested(ICoreWebView2WebResourceRequestedEventArgs* args) {
  Ref<ICoreWebView2WebResourceRequest> request;
  if (args == nullptr || FAILED(args->get_Request(request.put())) || !request) return S_OK;
  LPWSTR uri = nullptr;
  const HRESULT uriResult = request->get_Uri(&uri);
  LPWSTR method = nullptr;
  const HRESULT methodResult = request->get_Method(&method);
  WebRequest call{.method = takeString(methodResult, method).value_or("GET"),
                  .url = takeString(uriResult, uri).value_or(""),
                  .headers = {},
                  .body = std::nullopt,
                  .bodyOverLimit = false,
                  .fromDocument = true};
  const RequestOwner owner = answers_.ownerOf(call.url);
  if (owner == RequestOwner::Network) return S_OK;
  call.fromDocument = fromDocument(args);
  if (owner == RequestOwner::LocalOrigin || !call.fromDocument) {
    answers_.answer(std::move(call),
                    [this, args](WebAnswer answer) { respond(environment_.get(), args, answer); });
    return S_OK;
  }

  Ref<ICoreWebView2HttpRequestHeaders> headers;
  if (FAILED(request->get_Headers(headers.put()))) headers.reset();
  for (std::string_view name : WebRequestAnswers::kReadHeaders) {
    if (auto value = header(headers.get(), widen(std::string(name)).c_str())) {
      call.headers.emplace_back(name, std::move(*value));
    }
  }
  // Method and Origin decide first: a request that cannot be a call has its body left unread.
  if (answers_.readsBody(call)) {
    BodyRead body = bodyOf(request.get());
    call.body = std::move(body.text);
    call.bodyOverLimit = body.overLimit;
  }

  // The answer may come later and from a worker thread: the request waits on a deferral, and
  // everything the answer needs is kept until then.
  struct Pending {
    Ref<ICoreWebView2Environment> environment;
    Ref<ICoreWebView2WebResourceRequestedEventArgs> args;
    Ref<ICoreWebView2Deferral> deferral;
  };
  auto pending = std::make_shared<Pending>(
      Pending{environment_, Ref<ICoreWebView2WebResourceRequestedEventArgs>::share(args), {}});
  if (FAILED(args->GetDeferral(pending->deferral.put()))) pending->deferral.reset();

  auto finish = [pending](WebAnswer answer) {
    respond(pending->environment.get(), pending->args.get(), answer);
    if (pending->deferral) pending->deferral->Complete();
  };
  // The engine's objects are released on the event loop's thread too: the answer moves them
  // there instead of copying them.
  UiThread* ui = ui_;
  answers_.answer(std::move(call), [finish = std::move(finish), ui](WebAnswer answer) mutable {
    if (ui == nullptr || ui->isCurrent()) {
      finish(std::move(answer));
    } else {
      ui->post([finish = std::move(finish), answer = std::move(answer)]() mutable {
        finish(std::move(answer));
      });
    }
  });
  return S_OK;
}

}  // namespace orvex::host::win
