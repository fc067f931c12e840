/*
 * Drives one browser page and answers its requests from the program's own host. connect starts the
 * browser and sets it up by blocking calls in a fixed order. Events then come in on the
 * connection's reader thread, which answers paused requests, prepares frames and closes new
 * windows with send alone, because a blocking call there would wait for itself. Evaluation,
 * navigation and screenshots are blocking calls for other threads. The session ids, the counters
 * and the lost flag are shared under state_, and changed_ wakes those who wait on them.
 */
#include "tests/chromium/stand_in/stand_in.h"

#include <cstdio>

#include "host/channel/channel_scripts.h"
#include "host/core/page_scripts.h"
#include "local_pages/local_origin_form.h"
#include "tests/chromium/stand_in/base64.h"
#include "tests/chromium/stand_in/oversized_request.h"

namespace orvex::host::chromium {
namespace {

// The one web view of the stand-in, labelled as the Windows main window's.
constexpr char kLabel[] = "main";

HeaderList headersOf(const Json& request) {
  HeaderList list;
  // A missing headers object gives an empty list, and a value that is not a string is passed over,
  // since get would throw on it.
  const auto headers = request.find("headers");
  if (headers == request.end() || !headers->is_object()) return list;
  for (const auto& [name, value] : headers->items()) {
    if (value.is_string()) list.emplace_back(name, value.get<std::string>());
  }
  return list;
}

// The body as the engine sent it: the raw entries when given, else the text; none when the
// engine says there is one but did not include it.
std::optional<std::string> bodyOf(const Json& request) {
  // A request without a body gives none as well, so the caller cannot tell it from one whose body
  // the engine left out.
  if (!request.value("hasPostData", false)) return std::nullopt;
  if (const auto entries = request.find("postDataEntries");
      entries != request.end() && entries->is_array()) {
    // Entries are joined in their order. One that fails to decode gives up the whole body, while
    // one without bytes adds nothing.
    std::string body;
    for (const Json& entry : *entries) {
      const auto bytes = entry.find("bytes");
      if (bytes == entry.end() || !bytes->is_string()) continue;
      auto decoded = base64Decode(bytes->get_ref<const std::string&>());
      if (!decoded) return std::nullopt;
      body.append(decoded->begin(), decoded->end());
    }
    return body;
  }
  if (const auto text = request.find("postData"); text != request.end() && text->is_string()) {
    return text->get<std::string>();
  }
  return std::nullopt;
}

// A missing key and a value of another type both give the empty string; Json's own value() would
// throw on the wrong type.
std::string stringAt(const Json& object, const char* key) {
  const auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

}  // namespace

StandIn::StandIn(StandInOptions options, AppContext context, Builder builder)
    : options_(std::move(options)),
      host_(
          std::move(context), std::move(builder),
          [this](const std::string&, const Json& message) {
            // An event emitted before connect has made the connection is dropped.
            if (devtools_) {
              std::string session;
              {
                std::lock_guard lock(state_);
                session = mainSession_;
              }
              devtools_->send("Runtime.evaluate", {{"expression", eventDeliveryScript(message)}},
                              session);
            }
          },
          BackendSystems{}),
      channel_(
          host_.key, [this](CommandCall call) { host_.router.route(std::move(call)); },
          localOrigin(LocalOriginForm::HttpHost)),
      scripts_(channelDocumentStartScripts(host_.key, host_.context, host_.builder)) {}

StandIn::~StandIn() {
  // Reading stops first, so that no handler enters this object again. The host's tasks then finish
  // while devtools_ still stands, since what they emit or answer goes out through it. Only after
  // that is the connection dropped, and the browser with it.
  if (devtools_) devtools_->stopReading();
  host_.finishTasks();
  devtools_.reset();
}

std::expected<std::unique_ptr<StandIn>, std::string> StandIn::start(StandInOptions options) {
  AppContext context = generateContext();
  // The context is adjusted before the start address is chosen below, so a window set here can
  // supply it.
  if (options.adjust) options.adjust(context);
  Builder builder;
  if (options.assemble) options.assemble(builder);
  if (options.startAddress.empty() && !context.settings.windows.empty()) {
    options.startAddress = context.settings.windows.front().url;
  }
  // Copied out before options is moved into the object, because both the local origin handler and
  // the first navigation need it.
  std::string startUrl = options.startAddress;
  auto standIn = std::unique_ptr<StandIn>(
      new StandIn(std::move(options), std::move(context), std::move(builder)));
  // The local origin is http, as on Windows, whatever useHttpsScheme says.
  standIn->answers_ = std::make_unique<WebRequestAnswers>(
      LocalOriginHandler::forWebView(standIn->host_.context.assets, LocalOriginForm::HttpHost,
                                     startUrl, false),
      &standIn->channel_, kLabel, kLabel);
  // Must follow the setting of answers_: once connect has enabled pausing, requests arrive on the
  // reader thread, and onPausedRequest uses answers_ without a check.
  if (auto connected = standIn->connect(); !connected) return std::unexpected(connected.error());
  // An address that cannot be loaded shows the engine's error page, as in the Windows window.
  if (auto navigated = standIn->navigate(startUrl); !navigated) {
    std::fprintf(stderr, "orvex-chromium: %s\n", navigated.error().c_str());
  }
  return standIn;
}

std::expected<void, std::string> StandIn::connect() {
  auto process = ChromiumProcess::start(options_.launch);
  if (!process) return std::unexpected(process.error());
  // From here on the handlers can run on the reader thread while connect is still going through
  // its steps.
  devtools_ = std::make_unique<DevToolsConnection>(
      std::move(*process),
      DevToolsConnection::Handlers{.event = [this](const Json& event) { onEvent(event); },
                                   .dropped = [this](const DevToolsMessage& m) { onDropped(m); },
                                   .lost =
                                       [this] {
                                         // Wakes waitForLoads and waitWhileRunning, so that
                                         // neither sits out its timeout once the browser has
                                         // ended.
                                         std::lock_guard lock(state_);
                                         lost_ = true;
                                         changed_.notify_all();
                                       }});
  auto fail = [](const std::string& step, const std::string& why) {
    return std::unexpected("chromium: " + step + ": " + why);
  };

  auto targets = devtools_->call("Target.getTargets");
  if (!targets) return fail("no answer on the debugging pipe", targets.error());
  // The first target of type page becomes the main one. Its id has to be known before auto-attach
  // is turned on below, because onEvent closes every attached page with another id.
  for (const Json& info : targets->value("targetInfos", Json::array())) {
    if (info.value("type", "") == "page") {
      mainTarget_ = info.value("targetId", "");
      break;
    }
  }
  if (mainTarget_.empty()) return fail("no page to show", "the browser has none");

  // Requests of every page and frame, whatever their process: ours, and the test's pages.
  Json patterns = Json::array();
  patterns.push_back({{"urlPattern", WebRequestAnswers::localPattern()}});
  patterns.push_back({{"urlPattern", WebRequestAnswers::channelPattern()}});
  for (const auto& served : options_.servedPatterns) patterns.push_back({{"urlPattern", served}});
  // Enabled without a session, so the pauses belong to the browser connection as a whole, and
  // fulfil can answer them by request id alone.
  if (auto enabled = devtools_->call("Fetch.enable", {{"patterns", patterns}}); !enabled) {
    return fail("requests cannot be paused", enabled.error());
  }
  // New pages stop before they run, so that a window a page opens can be closed unseen.
  if (auto attached = devtools_->call(
          "Target.setAutoAttach",
          {{"autoAttach", true}, {"waitForDebuggerOnStart", true}, {"flatten", true}});
      !attached) {
    return fail("pages cannot be followed", attached.error());
  }
  // With flatten, the page's messages travel on this same pipe and carry a sessionId, which
  // onEvent compares with mainSession_.
  auto session =
      devtools_->call("Target.attachToTarget", {{"targetId", mainTarget_}, {"flatten", true}});
  if (!session) return fail("the page cannot be reached", session.error());
  const std::string main = session->value("sessionId", "");
  // Added before start navigates, since such a script runs only in documents created after it was
  // registered.
  for (const std::string& script : scripts_) {
    if (auto added =
            devtools_->call("Page.addScriptToEvaluateOnNewDocument", {{"source", script}}, main);
        !added) {
      return fail("a document-start script could not be added", added.error());
    }
  }
  // The viewport itself at the window's size, as the Windows window's web view fills its client
  // area; the headless window's own frame would otherwise take a part of it.
  if (auto sized = devtools_->call("Emulation.setDeviceMetricsOverride",
                                   {{"width", options_.launch.width},
                                    {"height", options_.launch.height},
                                    {"deviceScaleFactor", 1},
                                    {"mobile", false}},
                                   main);
      !sized) {
    return fail("the viewport cannot be sized", sized.error());
  }
  // Page.enable turns on the load, navigation and dialog events that onEvent handles.
  for (const char* method : {"Page.enable", "Runtime.enable"}) {
    if (auto enabled = devtools_->call(method, Json::object(), main); !enabled) {
      return fail(method, enabled.error());
    }
  }
  // Frames of another origin run in processes of their own and need the scripts there too.
  if (auto frames = devtools_->call(
          "Target.setAutoAttach",
          {{"autoAttach", true}, {"waitForDebuggerOnStart", true}, {"flatten", true}}, main);
      !frames) {
    return fail("frames cannot be followed", frames.error());
  }
  {
    std::lock_guard lock(state_);
    // Set last. Until then the page's session matches nothing in onEvent, so its load events are
    // passed over and loads_ counts only what comes after the set-up.
    mainSession_ = main;
  }
  return {};
}

void StandIn::prepareFrameSession(const std::string& session) {
  // The frame starts only once the engine has taken everything: its first document must not
  // run before the scripts.
  struct Progress {
    std::size_t waiting;
  };
  // Two steps besides the scripts are counted: with three scripts the count starts at 5, and the
  // fifth answer lets the frame run. An error counts like a result, so a refused step does not
  // hold the frame for good. The answers run one after another, so the counter needs no lock.
  auto progress = std::make_shared<Progress>(Progress{scripts_.size() + 2});
  auto taken = [this, progress, session](CommandResult) {
    if (--progress->waiting == 0) {
      devtools_->send("Runtime.runIfWaitingForDebugger", Json::object(), session);
    }
  };
  // The engine runs a frame's document-start scripts only while its page agent is on.
  devtools_->send("Page.enable", Json::object(), session, taken);
  for (const std::string& script : scripts_) {
    devtools_->send("Page.addScriptToEvaluateOnNewDocument", {{"source", script}}, session, taken);
  }
  // Repeated for each frame, so that frames nested in it are also held at their start and come
  // back through onEvent.
  devtools_->send("Target.setAutoAttach",
                  {{"autoAttach", true}, {"waitForDebuggerOnStart", true}, {"flatten", true}},
                  session, taken);
}

void StandIn::onEvent(const Json& event) {
  const std::string method = stringAt(event, "method");
  const Json& params = event.contains("params") ? event["params"] : Json::object();
  // The value() calls below throw on anything but an object.
  if (!params.is_object()) return;
  const std::string session = stringAt(event, "sessionId");
  if (method == "Fetch.requestPaused") {
    onPaused(params);
  } else if (method == "Target.attachedToTarget") {
    const Json info = params.value("targetInfo", Json::object());
    const std::string type = info.value("type", "");
    const std::string attached = params.value("sessionId", "");
    const std::string target = info.value("targetId", "");
    if (type == "iframe") {
      {
        std::lock_guard lock(state_);
        // Kept by target id, since that is what evaluateInFrame gets from Target.getTargets.
        frameSessions_[target] = attached;
      }
      prepareFrameSession(attached);
    } else if (type == "page" && target != mainTarget_) {
      // No window is ever opened for a page; the page that asked stays as it is.
      // Closed while it waits; the page that opened it waits for it to start, so it is let go.
      devtools_->send("Target.closeTarget", {{"targetId", target}});
      devtools_->send("Runtime.runIfWaitingForDebugger", Json::object(), attached);
      std::lock_guard lock(state_);
      ++refusedWindows_;
      changed_.notify_all();
    } else if (params.value("waitingForDebugger", false)) {
      // The main page and targets that are neither frame nor page come here; auto-attach may have
      // held them too, and they would not run until told to.
      devtools_->send("Runtime.runIfWaitingForDebugger", Json::object(), attached);
    }
  } else if (method == "Target.detachedFromTarget") {
    std::lock_guard lock(state_);
    frameSessions_.erase(params.value("targetId", ""));
  } else if (method == "Page.loadEventFired" || method == "Page.frameNavigated" ||
             method == "Page.javascriptDialogOpening") {
    std::lock_guard lock(state_);
    // Events from the frames' own sessions stop here, so loads_ counts loads of the main session
    // alone.
    if (session != mainSession_) return;
    if (method == "Page.loadEventFired") {
      ++loads_;
      changed_.notify_all();
    } else if (method == "Page.frameNavigated") {
      // A document's listeners go with it.
      if (!params.value("frame", Json::object()).contains("parentId")) host_.events.forget(kLabel);
    } else {
      // An open dialog halts the page's scripts until it is answered. It is dismissed at once, so
      // a confirm returns false to the page.
      devtools_->send("Page.handleJavaScriptDialog", {{"accept", false}}, session);
    }
  }
}

void StandIn::onDropped(const DevToolsMessage& dropped) {
  if (const auto* large = std::get_if<OversizedMessage>(&dropped)) {
    std::fprintf(stderr, "orvex-chromium: skipped a message of the browser over the size bound\n");
    // A request whose event is this large carries a body over any call's bound; it is still
    // answered.
    auto request = oversizedRequestOf(large->head);
    // A head that is no paused request, or lacks its id or address, leaves nothing to answer; only
    // the line above is printed.
    if (!request) return;
    HeaderList headers;
    if (request->origin) headers.emplace_back("Origin", *request->origin);
    if (request->referer) headers.emplace_back("Referer", *request->referer);
    // The method is not read from the head, so POST stands in for whatever was sent. The body is
    // left out, and bodyOverLimit tells the answering side why.
    onPausedRequest(request->requestId, WebRequest{.method = "POST",
                                                   .url = std::move(request->url),
                                                   .headers = std::move(headers),
                                                   .body = std::nullopt,
                                                   .bodyOverLimit = true});
  } else if (const auto* bad = std::get_if<UnreadableMessage>(&dropped)) {
    std::fprintf(stderr, "orvex-chromium: skipped a message of the browser: %s\n",
                 bad->reason.c_str());
  }
}

void StandIn::onPaused(const Json& params) {
  const Json request = params.value("request", Json::object());
  onPausedRequest(stringAt(params, "requestId"), WebRequest{.method = stringAt(request, "method"),
                                                            .url = stringAt(request, "url"),
                                                            .headers = headersOf(request),
                                                            .body = bodyOf(request),
                                                            .bodyOverLimit = false});
}

void StandIn::onPausedRequest(const std::string& requestId, WebRequest paused) {
  if (answers_->ownerOf(paused.url) != RequestOwner::Network) {
    // The callback holds its own copy of the id, so it does not depend on this call's arguments if
    // the answer is given later.
    answers_->answer(std::move(paused),
                     [this, requestId](WebAnswer answer) { fulfil(requestId, answer); });
    return;
  }
  std::optional<WebAnswer> served;
  // This runs on the reader thread, so serve must not call evaluate, screenshot or another
  // blocking method of this object: the answer it waited for could not be read until serve
  // returned.
  if (options_.serve) served = options_.serve(paused);
  if (served) {
    fulfil(requestId, *served);
  } else {
    // A paused request stays paused until it is answered, so one that serve does not take, or that
    // comes when there is no serve, is failed explicitly.
    devtools_->send("Fetch.failRequest", {{"requestId", requestId}, {"errorReason", "Failed"}});
  }
}

void StandIn::fulfil(const std::string& requestId, const WebAnswer& answer) {
  Json headers = Json::array();
  for (const auto& [name, value] : answer.headers) {
    // A list of pairs, not an object keyed by name, so a header that occurs twice is sent twice.
    headers.push_back({{"name", name}, {"value", value}});
  }
  Json params{{"requestId", requestId},
              {"responseCode", answer.status},
              {"responseHeaders", std::move(headers)},
              {"body", base64Encode(answer.body)}};
  // Left out when empty; the browser then uses the standard phrase for the status code.
  if (!answer.reason.empty()) params["responsePhrase"] = answer.reason;
  devtools_->send("Fetch.fulfillRequest", std::move(params));
}

std::size_t StandIn::loads() const {
  std::lock_guard lock(state_);
  return loads_;
}

bool StandIn::waitForLoads(std::size_t seen, std::chrono::milliseconds timeout) {
  std::unique_lock lock(state_);
  // Take loads() before an action and pass it here to wait for the load that follows: with 3 seen,
  // this returns true once loads_ reaches 4, or at once if it already has. A lost browser ends the
  // wait early and gives false, even when the count was reached.
  return changed_.wait_for(lock, timeout, [&] { return loads_ > seen || lost_; }) && !lost_;
}

bool StandIn::lost() const {
  std::lock_guard lock(state_);
  return lost_;
}

void StandIn::waitWhileRunning(std::chrono::milliseconds timeout) {
  std::unique_lock lock(state_);
  // Returns alike when the browser ends and when time runs out; lost() tells the two apart.
  changed_.wait_for(lock, timeout, [&] { return lost_; });
}

std::size_t StandIn::refusedWindows() const {
  std::lock_guard lock(state_);
  return refusedWindows_;
}

CommandResult StandIn::pageCommand(const std::string& method, Json params) {
  std::string session;
  {
    // The lock is released before the call. The reader thread takes state_ for events, so holding
    // it while waiting for an answer from that thread could block both until the timeout.
    std::lock_guard lock(state_);
    session = mainSession_;
  }
  return devtools_->call(method, std::move(params), session);
}

std::expected<Json, std::string> StandIn::evaluate(const std::string& expression,
                                                   std::chrono::milliseconds timeout) {
  std::string session;
  {
    std::lock_guard lock(state_);
    session = mainSession_;
  }
  return evaluateIn(session, expression, timeout);
}

std::expected<Json, std::string> StandIn::evaluateInFrame(const std::string& address,
                                                          const std::string& expression) {
  auto targets = devtools_->call("Target.getTargets");
  if (!targets) return std::unexpected(targets.error());
  for (const Json& info : targets->value("targetInfos", Json::array())) {
    // The address is matched as a prefix. Only frames running in a process of their own are listed
    // as iframe targets; one that shares the main page's process is not found and ends in the
    // error below.
    if (info.value("type", "") != "iframe" || !info.value("url", "").starts_with(address)) {
      continue;
    }
    std::string session;
    {
      std::lock_guard lock(state_);
      const auto found = frameSessions_.find(info.value("targetId", ""));
      if (found != frameSessions_.end()) session = found->second;
    }
    // The browser may list a frame whose attach event has not been handled yet; it has no session
    // here, and the search goes on.
    if (!session.empty()) return evaluateIn(session, expression, std::chrono::seconds(20));
  }
  return std::unexpected("no frame of its own at " + address);
}

std::expected<Json, std::string> StandIn::evaluateIn(const std::string& session,
                                                     const std::string& expression,
                                                     std::chrono::milliseconds timeout) {
  // With awaitPromise a promise is answered by its settled value, and with returnByValue an object
  // comes back as JSON instead of a handle to it.
  auto result =
      devtools_->call("Runtime.evaluate",
                      {{"expression", expression}, {"awaitPromise", true}, {"returnByValue", true}},
                      session, timeout);
  if (!result) return std::unexpected(result.error());
  // A script that throws still counts as an answered command, so the exception has to be looked
  // for in the result. Its description is preferred, then the general text.
  if (const auto thrown = result->find("exceptionDetails"); thrown != result->end()) {
    const Json exception = thrown->value("exception", Json::object());
    return std::unexpected(exception.value("description", thrown->value("text", "exception")));
  }
  // An expression that yields undefined has no value field and comes back as a null Json.
  return result->value("result", Json::object()).value("value", Json());
}

std::expected<void, std::string> StandIn::navigate(const std::string& address) {
  auto navigated = pageCommand("Page.navigate", {{"url", address}});
  if (!navigated) return std::unexpected("chromium: " + address + ": " + navigated.error());
  // The command itself succeeds even if the address could not be loaded; the reason then stands in
  // errorText. Success does not mean the page has finished loading, which is what waitForLoads is
  // for.
  if (const auto error = navigated->find("errorText"); error != navigated->end()) {
    return std::unexpected("chromium: " + address + ": " + error->get<std::string>());
  }
  return {};
}

std::expected<std::vector<std::uint8_t>, std::string> StandIn::screenshot() {
  // The picture comes back as one Base64 string in a single message, so the reader's size bound
  // applies to it. Base64 turns 3 bytes into 4 characters, so the default 80 MiB leaves room for a
  // PNG of just under 60 MiB; a larger one is dropped, and this call ends by its timeout.
  auto shot = pageCommand("Page.captureScreenshot", {{"format", "png"}});
  if (!shot) return std::unexpected(shot.error());
  auto bytes = base64Decode(shot->value("data", ""));
  if (!bytes) return std::unexpected(std::string("the screenshot is not Base64"));
  return std::move(*bytes);
}

}  // namespace orvex::host::chromium
