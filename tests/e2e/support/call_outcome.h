#pragma once

#include <string>

// Shared by the page-call tests of every engine.
namespace orvex::testing {

// A script body whose result is a call's outcome as the page sees it: ["ok", value] or
// ["err", reason].
inline std::string outcomeOf(const std::string& invokeExpression) {
  return "return await (" + invokeExpression + ").then(v => ['ok', v], e => ['err', e]);";
}

}  // namespace orvex::testing
