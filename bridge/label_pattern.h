#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvex {

// A window, web-view or URL pattern of the permission policy: "*" any run, "?" one character,
// "[...]" a set or range ("[!...]" negated). Compiled once when the policy is built, so a
// check is a walk over prepared tokens rather than a parse.
class LabelPattern {
 public:
  explicit LabelPattern(std::string_view pattern);

  bool matches(std::string_view text) const;
  const std::string& text() const { return text_; }

  struct Token;  // defined in the .cpp; opaque to callers

 private:
  std::string text_;
  std::vector<Token> tokens_;

 public:
  ~LabelPattern();
  LabelPattern(const LabelPattern&);
  LabelPattern(LabelPattern&&) noexcept;
  LabelPattern& operator=(const LabelPattern&);
  LabelPattern& operator=(LabelPattern&&) noexcept;
};

}  // namespace orvex
