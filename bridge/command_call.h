#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "bridge/allow_entry.h"
#include "bridge/json.h"

namespace orvex {

// Where the calling page came from, as the engine reported it (never as the page claims).
class CallOrigin {
 public:
  static CallOrigin local() { return CallOrigin{true, {}}; }
  static CallOrigin remote(std::string url) { return CallOrigin{false, std::move(url)}; }

  bool isLocal() const { return local_; }
  // The calling page's URL; empty for a local page.
  const std::string& url() const { return url_; }

  friend bool operator==(const CallOrigin&, const CallOrigin&) = default;

 private:
  CallOrigin(bool local, std::string url) : local_(local), url_(std::move(url)) {}
  bool local_;
  std::string url_;
};

using Bytes = std::vector<std::uint8_t>;

// A page passes either a JSON value (normally an object of named arguments) or raw bytes.
using CallArguments = std::variant<Json, Bytes>;

// How a call ended: a success value or a failure value, both JSON.
struct ReplyOutcome {
  bool ok;
  Json value;
};

// One-shot reply channel to the calling page. The first settle wins; later ones are ignored.
// A handle dropped without being settled answers with its drop reply, so no page promise is
// left hanging by a handler that forgot to answer: the router sets that text before handing the
// call on, because only it knows what the drop means ("not found", "not handled").
class ReplyHandle {
 public:
  using Sink = std::move_only_function<void(ReplyOutcome)>;

  ReplyHandle() = default;
  explicit ReplyHandle(Sink sink,
                       std::string dropReply = "the command was dropped without a reply");
  ReplyHandle(ReplyHandle&&) noexcept;
  ReplyHandle& operator=(ReplyHandle&&) noexcept;
  ReplyHandle(const ReplyHandle&) = delete;
  ReplyHandle& operator=(const ReplyHandle&) = delete;
  ~ReplyHandle();

  void resolve(Json value) { settle({true, std::move(value)}); }
  void reject(Json value) { settle({false, std::move(value)}); }
  void settle(ReplyOutcome outcome);

  // Whether this handle can still settle (it has a sink that has not been used).
  bool pending() const { return static_cast<bool>(sink_); }
  void setDropReply(std::string text) { dropReply_ = std::move(text); }

 private:
  Sink sink_;
  std::string dropReply_;
};

// One call of a native command by a page script.
struct CommandCall {
  std::string command;
  CallArguments arguments = Json::object();
  std::string windowLabel;
  std::string webviewLabel;
  CallOrigin origin = CallOrigin::remote({});
  std::optional<std::vector<AllowEntry>> allowEntries;
  ReplyHandle reply;
};

}  // namespace orvex
