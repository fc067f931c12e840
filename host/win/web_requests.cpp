/*
 * Answers requests that the web view intercepts, without going to the network. onRequested reads
 * the address and method and picks the path: local pages are answered before it returns, while
 * channel calls go to CommandChannel and may be answered later under a deferral. Both paths end in
 * respond, which builds the engine's response object from the environment. A request that neither
 * path claims gets no response here and is left to the engine.
 */
#include "host/win/web_requests.h"

#include <shlwapi.h>

#include <memory>

#include "host/page_message.h"
#include "host/win/com_text.h"
#include "host/win/text.h"
#include "local_pages/local_origin_form.h"

namespace orvex::host::win {
namespace {

std::optional<std::string> header(ICoreWebView2HttpRequestHeaders* headers, const wchar_t* name) {
  if (headers == nullptr) return std::nullopt;
  LPWSTR value = nullptr;
  const HRESULT result = headers->GetHeader(name, &value);
  return takeString(result, value);
}

// The request body, or none when the engine gave none or it is larger than any call may be.
std::optional<std::string> bodyOf(ICoreWebView2WebResourceRequest* request) {
  Ref<IStream> stream;
  if (FAILED(request->get_Content(stream.put())) || !stream) return std::nullopt;
  std::string body;
  char chunk[16384];
  for (;;) {
    ULONG read = 0;
    const HRESULT result = stream->Read(chunk, sizeof chunk, &read);
    if (FAILED(result)) return std::nullopt;
    body.append(chunk, read);
    // Checked after each chunk, so a body that is too large is dropped at most one chunk past the
    // limit instead of being read to its end.
    if (body.size() > kPageMessageLimits.maxBytes) return std::nullopt;
    // A stream may report its end with S_FALSE on a short read or with zero bytes, so both stop
    // the loop. The append comes first to keep the last part: 20000 bytes can arrive as 16384 and
    // then 3616 with S_FALSE.
    if (result == S_FALSE || read == 0) break;
  }
  return body;
}

const wchar_t* reasonPhrase(int status) {
  switch (status) {
    case 200:
      return L"OK";
    case 204:
      return L"No Content";
    default:
      return L"Internal Server Error";
  }
}

// Sets the answer of one request: status, headers in order, body as an in-memory stream.
void respond(ICoreWebView2Environment* environment,
             ICoreWebView2WebResourceRequestedEventArgs* args, int status,
             const std::vector<std::pair<std::string, std::string>>& headers,
             const std::uint8_t* body, std::size_t size) {
  // The engine takes all headers as one string, with CRLF between the lines and none after the
  // last, such as "A: 1\r\nB: 2".
  std::string lines;
  for (const auto& [name, value] : headers) {
    if (!lines.empty()) lines += "\r\n";
    lines += name + ": " + value;
  }
  // SHCreateMemStream copies the bytes, so the body only has to live until this call returns.
  // adopt takes over the reference the new stream comes with.
  auto stream = Ref<IStream>::adopt(SHCreateMemStream(body, static_cast<UINT>(size)));
  Ref<ICoreWebView2WebResourceResponse> response;
  if (SUCCEEDED(environment->CreateWebResourceResponse(stream.get(), status, reasonPhrase(status),
                                                       widen(lines).c_str(), response.put()))) {
    args->put_Response(response.get());
  }
}

void respondToCall(ICoreWebView2Environment* environment,
                   ICoreWebView2WebResourceRequestedEventArgs* args, const ChannelAnswer& answer) {
  std::vector<std::pair<std::string, std::string>> headers;
  // Without this header the browser keeps the answer from a page of another origin.
  if (!answer.allowOrigin.empty())
    headers.emplace_back("Access-Control-Allow-Origin", answer.allowOrigin);
  if (answer.status == 200) headers.emplace_back("Content-Type", "application/json");
  headers.emplace_back("Cache-Control", "no-store");
  respond(environment, args, answer.status, headers,
          reinterpret_cast<const std::uint8_t*>(answer.body.data()), answer.body.size());
}

}  // namespace

// localPrefix_ ends in a slash so that it matches the whole host: without it, an origin ending in
// "app" would also match one ending in "app.other". channel and ui are borrowed; ui must also
// outlive any answer still due. A null channel turns channel requests off, and a null ui makes
// answers finish on the thread that gives them.
WebRequests::WebRequests(Ref<ICoreWebView2Environment> environment,
                         std::optional<LocalOriginHandler> local, CommandChannel* channel,
                         UiThread* ui, std::string windowLabel, std::string webviewLabel)
    : environment_(std::move(environment)),
      local_(std::move(local)),
      localPrefix_(localOrigin(LocalOriginForm::HttpHost) + "/"),
      channel_(channel),
      ui_(ui),
      windowLabel_(std::move(windowLabel)),
      webviewLabel_(std::move(webviewLabel)) {}

std::wstring WebRequests::localFilter() {
  return widen(localOrigin(LocalOriginForm::HttpHost)) + L"/*";
}

// The wildcard only decides which requests raise the event; onRequested still asks
// CommandChannel::addresses before it treats one as a call.
std::wstring WebRequests::channelFilter() { return widen(kChannelAddress) + L"*"; }

HRESULT WebRequests::onRequested(ICoreWebView2WebResourceRequestedEventArgs* args) {
  Ref<ICoreWebView2WebResourceRequest> request;
  if (args == nullptr || FAILED(args->get_Request(request.put())) || !request) return S_OK;
  LPWSTR uri = nullptr;
  const HRESULT uriResult = request->get_Uri(&uri);
  // An unreadable address becomes empty and cannot match the local prefix; an unreadable method
  // below counts as GET.
  const std::string url = takeString(uriResult, uri).value_or("");
  LPWSTR method = nullptr;
  const HRESULT methodResult = request->get_Method(&method);
  const std::string verb = takeString(methodResult, method).value_or("GET");

  if (local_ && url.starts_with(localPrefix_)) {
    answerLocal(args, url, verb);
  } else if (channel_ != nullptr && CommandChannel::addresses(url)) {
    answerChannel(args, request.get(), url, verb);
  }
  return S_OK;
}

void WebRequests::answerLocal(ICoreWebView2WebResourceRequestedEventArgs* args,
                              const std::string& url, const std::string& method) {
  const LocalResponse answer = local_->answer(LocalRequest{.url = url, .method = method});
  respond(environment_.get(), args, answer.status, answer.headers, answer.body.data(),
          answer.body.size());
}

void WebRequests::answerChannel(ICoreWebView2WebResourceRequestedEventArgs* args,
                                ICoreWebView2WebResourceRequest* request, std::string url,
                                std::string method) {
  Ref<ICoreWebView2HttpRequestHeaders> headers;
  if (FAILED(request->get_Headers(headers.put()))) headers.reset();
  ChannelRequest call{.url = std::move(url),
                      .method = std::move(method),
                      .origin = header(headers.get(), L"Origin"),
                      .referer = header(headers.get(), L"Referer"),
                      .body = bodyOf(request)};

  // The answer may come later and from a worker thread: the request waits on a deferral, and
  // everything the answer needs is kept until then.
  struct Pending {
    // finish works from these references alone and not from the WebRequests object, so a late
    // answer does not depend on it.
    Ref<ICoreWebView2Environment> environment;
    Ref<ICoreWebView2WebResourceRequestedEventArgs> args;
    Ref<ICoreWebView2Deferral> deferral;
  };
  auto pending = std::make_shared<Pending>(
      Pending{environment_, Ref<ICoreWebView2WebResourceRequestedEventArgs>::share(args), {}});
  // Taken while the event is still being handled and before receive, which may answer at once. The
  // engine holds the request open until Complete is called.
  if (FAILED(args->GetDeferral(pending->deferral.put()))) pending->deferral.reset();

  auto finish = [pending](ChannelAnswer answer) {
    // The response has to be set before Complete, which lets the engine go on with whatever is set
    // by then.
    respondToCall(pending->environment.get(), pending->args.get(), answer);
    if (pending->deferral) pending->deferral->Complete();
  };
  // The engine's objects are released on the event loop's thread too: the answer moves them
  // there instead of copying them.
  UiThread* ui = ui_;
  // The callback is good for one answer, since posting moves finish out of it.
  channel_->receive(
      std::move(call), windowLabel_, webviewLabel_,
      [finish = std::move(finish), ui](ChannelAnswer answer) mutable {
        if (ui == nullptr || ui->isCurrent()) {
          finish(std::move(answer));
        } else {
          ui->post([finish = std::move(finish), answer = std::move(answer)]() mutable {
            finish(std::move(answer));
          });
        }
      });
}

}  // namespace orvex::host::win
