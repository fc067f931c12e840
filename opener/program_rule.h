#pragma once

#include <expected>
#include <string>

#include "bridge/json.h"

namespace orvex::opener {

// Which calls an allowed-target entry applies to, by the program the call names ("with").
class ProgramRule {
 public:
  enum class Kind { Default, On, Off, Program };

  // Reads the value of "app": absent or null, a boolean, or a program name. Any other JSON
  // type is a failure with the reason.
  static std::expected<ProgramRule, std::string> read(const Json* app);

  static ProgramRule byDefault() { return ProgramRule{Kind::Default, {}}; }

  // `program` is the program the call names, or null when it names none.
  bool appliesTo(const std::string* program) const;

  Kind kind() const { return kind_; }
  const std::string& program() const { return program_; }

 private:
  ProgramRule(Kind kind, std::string program) : kind_(kind), program_(std::move(program)) {}
  Kind kind_;
  std::string program_;
};

}  // namespace orvex::opener
