#include "host/core/page_message.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

namespace orvex::host {
namespace {

std::optional<std::uint16_t> hexUnit(std::span<const char> text, std::size_t at) {
  if (at + 4 > text.size()) return std::nullopt;
  std::uint16_t unit = 0;
  for (std::size_t i = at; i < at + 4; ++i) {
    const char c = text[i];
    unit = static_cast<std::uint16_t>(unit << 4);
    if (c >= '0' && c <= '9') {
      unit |= static_cast<std::uint16_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      unit |= static_cast<std::uint16_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      unit |= static_cast<std::uint16_t>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
  }
  return unit;
}

bool isHighSurrogate(std::uint16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(std::uint16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// A JSON reader refuses "\ud800" alone, which would drop the call unanswered. "\ufffd" has the
// same length, so the text is fixed where it lies. A backslash outside a string is a syntax
// error anyway, so strings need not be tracked.
void replaceLoneSurrogates(std::span<char> text) {
  std::size_t i = 0;
  while (i + 1 < text.size()) {
    if (text[i] != '\\') {
      ++i;
      continue;
    }
    if (text[i + 1] != 'u') {
      i += 2;
      continue;
    }
    const auto unit = hexUnit(text, i + 2);
    if (!unit) {
      i += 2;
      continue;
    }
    if (isHighSurrogate(*unit)) {
      const bool escapeFollows = i + 7 < text.size() && text[i + 6] == '\\' && text[i + 7] == 'u';
      const auto next = escapeFollows ? hexUnit(text, i + 8) : std::nullopt;
      if (next && isLowSurrogate(*next)) {
        i += 12;
        continue;
      }
    }
    if (isHighSurrogate(*unit) || isLowSurrogate(*unit)) {
      text[i + 2] = 'f';
      text[i + 3] = 'f';
      text[i + 4] = 'f';
      text[i + 5] = 'd';
    }
    i += 6;
  }
}

enum class Field { Other, Command, Key, Id, Args, Bytes };

Field fieldNamed(const std::string& name) {
  if (name == "cmd") return Field::Command;
  if (name == "key") return Field::Key;
  if (name == "id") return Field::Id;
  if (name == "args") return Field::Args;
  if (name == "bytes") return Field::Bytes;
  return Field::Other;
}

// Reads a call from the parser's events, building only the fields a call has and only within the
// limits. The parser itself keeps one bit per open level and never recurses, so a message nested
// far deeper than the limit is walked to its end (to find its id) without building anything.
class CallReader {
 public:
  CallReader(const PageMessageLimits& limits, bool buildNothing)
      : limits_(limits), buildNothing_(buildNothing) {}

  bool null() { return value(Json(nullptr), 0); }
  bool boolean(bool v) { return value(Json(v), 0); }
  bool number_integer(std::int64_t v) {
    return value(Json(v), v >= 0 && v <= 255 ? static_cast<std::uint8_t>(v) : 0);
  }
  bool number_unsigned(std::uint64_t v) {
    return value(Json(v), v <= 255 ? static_cast<std::uint8_t>(v) : 0);
  }
  bool number_float(double v, const std::string&) { return value(Json(v), 0); }
  bool string(std::string& v) { return value(Json(std::move(v)), 0); }
  bool binary(Json::binary_t&) { return value(Json(nullptr), 0); }

  bool start_object(std::size_t) { return open(Json::object()); }
  bool start_array(std::size_t) { return open(Json::array()); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  bool key(std::string& name) {
    if (skipFrom_ != 0) return true;
    if (depth_ == 1) {
      field_ = fieldNamed(name);
    } else {
      pendingKey_ = std::move(name);
    }
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    return false;
  }

  bool readAnObject() const { return sawObject_; }
  bool tooDeep() const { return tooDeep_; }
  bool tooLarge() const { return tooLarge_; }
  const std::optional<std::string>& command() const { return command_; }
  const std::optional<std::string>& key() const { return key_; }
  std::optional<Json>& id() { return id_; }

  CallArguments takeArguments() {
    if (bytes_) return std::move(*bytes_);
    if (args_) return std::move(*args_);
    return Json::object();
  }

 private:
  bool building() const { return field_ == Field::Id || field_ == Field::Args; }

  // A top-level field's value, or one inside the field being built.
  bool value(Json v, std::uint8_t byte) {
    if (depth_ == 0) return false;  // a bare value is not a call
    if (skipFrom_ != 0) return true;
    if (depth_ == 1) {
      takeTopLevel(std::move(v));
      return true;
    }
    if (field_ == Field::Bytes) {
      if (bytes_) bytes_->push_back(byte);
      return true;
    }
    place(std::move(v));
    return true;
  }

  void takeTopLevel(Json v) {
    switch (field_) {
      case Field::Command:
        command_ = v.is_string() ? std::optional(v.get<std::string>()) : std::nullopt;
        break;
      case Field::Key:
        key_ = v.is_string() ? std::optional(v.get<std::string>()) : std::nullopt;
        break;
      case Field::Id:
        id_ = std::move(v);
        break;
      case Field::Args:
        args_ = std::move(v);
        break;
      case Field::Bytes:
      case Field::Other:
        break;
    }
  }

  bool open(Json container) {
    ++depth_;
    if (depth_ == 1) {
      sawObject_ = container.is_object();
      return sawObject_;
    }
    if (depth_ > limits_.maxDepth) {
      // Flagged even inside a field that is only walked: a call either keeps the bound or fails.
      tooDeep_ = true;
      if (skipFrom_ == 0) abandonField();
      return true;
    }
    if (skipFrom_ != 0) return true;
    if (depth_ == 2) return openField(std::move(container));
    if (field_ == Field::Bytes) {
      // Bytes are numbers; anything else counts as a zero, as a stray value does.
      if (bytes_) bytes_->push_back(0);
      skipFrom_ = depth_;
      return true;
    }
    Json* placed = place(std::move(container));
    if (placed != nullptr) open_.push_back(placed);
    return true;
  }

  bool openField(Json container) {
    if (buildNothing_ || !(building() || (field_ == Field::Bytes && container.is_array()))) {
      skipFrom_ = depth_;
      if (field_ == Field::Id) id_.reset();
      return true;
    }
    if (field_ == Field::Bytes) {
      bytes_.emplace();
      return true;
    }
    Json& root = field_ == Field::Id ? id_.emplace(std::move(container))
                                     : args_.emplace(std::move(container));
    ++values_;
    open_.assign(1, &root);
    return true;
  }

  bool close() {
    if (skipFrom_ != 0) {
      if (depth_ == skipFrom_) skipFrom_ = 0;
    } else if (depth_ >= 2 && building() && !open_.empty()) {
      open_.pop_back();
    }
    --depth_;
    return true;
  }

  // Puts a value into the container being built; null once the value bound is broken.
  Json* place(Json v) {
    if (++values_ > limits_.maxValues) {
      tooLarge_ = true;
      abandonField();
      return nullptr;
    }
    Json& parent = *open_.back();
    if (parent.is_array()) {
      parent.push_back(std::move(v));
      return &parent.back();
    }
    Json& slot = parent[pendingKey_];
    slot = std::move(v);
    return &slot;
  }

  // The field broke a bound: what was built of it goes, and the rest of it is only walked.
  void abandonField() {
    open_.clear();
    if (field_ == Field::Id) id_.reset();
    if (field_ == Field::Args) args_.reset();
    if (field_ == Field::Bytes) bytes_.reset();
    skipFrom_ = 2;
  }

  const PageMessageLimits& limits_;
  const bool buildNothing_;
  std::size_t depth_ = 0;
  std::size_t skipFrom_ = 0;  // the level of the container being skipped, 0 if none
  std::size_t values_ = 0;
  bool sawObject_ = false;
  bool tooDeep_ = false;
  bool tooLarge_ = false;
  Field field_ = Field::Other;
  std::string pendingKey_;
  std::vector<Json*> open_;
  std::optional<std::string> command_;
  std::optional<std::string> key_;
  std::optional<Json> id_;
  std::optional<Json> args_;
  std::optional<Bytes> bytes_;
};

}  // namespace

DecodedPageMessage decodePageMessage(std::span<char> text, const BridgeKey& key,
                                     const PageMessageLimits& limits) {
  replaceLoneSurrogates(text);
  // An over-long text is still walked once, building nothing, so that the call can be answered.
  const bool oversized = text.size() > limits.maxBytes;
  CallReader reader(limits, oversized);
  const bool parsed = Json::sax_parse(text.data(), text.data() + text.size(), &reader);
  if (!parsed || !reader.readAnObject()) return PageMessageDrop::Unreadable;
  const std::optional<std::string>& sentKey = reader.key();
  if (!sentKey || !key.matches(*sentKey)) return PageMessageDrop::WrongKey;

  std::optional<Json>& id = reader.id();
  const std::optional<std::string>& command = reader.command();
  std::optional<std::string> refusal;
  if (oversized || reader.tooLarge()) {
    refusal = tooLargeReason(limits);
  } else if (reader.tooDeep()) {
    refusal = "the call is nested deeper than " + std::to_string(limits.maxDepth) + " levels";
  }
  if (!refusal && command) {
    return PageCall{.command = *command,
                    .id = id ? std::move(*id) : Json(),
                    .arguments = reader.takeArguments()};
  }
  if (!id) return PageMessageDrop::Unreadable;
  return PageRefusal{.id = std::move(*id),
                     .reason = refusal ? std::move(*refusal) : "the call names no command"};
}

void reportWrongKey(DiagnosticThrottle& throttle) {
  const auto heldBack = throttle.admit();
  if (!heldBack) return;
  std::string line = "orvex: ignored a page call that did not carry this run's bridge key";
  if (*heldBack > 0) {
    line += " (and " + std::to_string(*heldBack) + " more since the last such line)";
  }
  line += '\n';
  std::fputs(line.c_str(), stderr);
}

std::string replyText(const Json& id, bool ok, const Json& value) {
  // Written out in place: an envelope object would first copy the value, however large it is,
  // only to print it.
  constexpr auto kReplace = Json::error_handler_t::replace;
  std::string text = "{\"id\":";
  text += id.dump(-1, ' ', false, kReplace);
  text += ok ? ",\"ok\":true,\"value\":" : ",\"ok\":false,\"value\":";
  text += value.dump(-1, ' ', false, kReplace);
  text += '}';
  return text;
}

}  // namespace orvex::host
