/*
 * Reads an entry's "app" value and decides whether the entry covers a call, given the program it
 * names.
 */
#include "opener/program_rule.h"

namespace orvex::opener {

std::expected<ProgramRule, std::string> ProgramRule::read(const Json* app) {
  if (app == nullptr || app->is_null()) return byDefault();
  if (app->is_boolean()) return ProgramRule{app->get<bool>() ? Kind::On : Kind::Off, {}};
  if (app->is_string()) return ProgramRule{Kind::Program, app->get<std::string>()};
  return std::unexpected("\"app\" must be null, a boolean or a program name, not " + app->dump());
}

// The default rule covers only calls naming no program, whereas On covers those and named ones
// alike. Names are compared exactly, including case.
bool ProgramRule::appliesTo(const std::string* program) const {
  switch (kind_) {
    case Kind::Default:
      return program == nullptr;
    case Kind::On:
      return true;
    case Kind::Off:
      return false;
    case Kind::Program:
      return program != nullptr && *program == program_;
  }
  return false;
}

}  // namespace orvex::opener
