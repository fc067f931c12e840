// The opener's tests of a target: URL or path, its form for a named program, and the URL check
// against the program's own allow list.
#include <cstdint>
#include <string>

#include "opener/target_checks.h"
#include "opener/target_form.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

const orvex::opener::OpenerTargets& targets() {
  using orvex::Json;
  static const orvex::opener::OpenerTargets value = [] {
    orvex::AllowedTargets allowed{.allow = {Json{{"url", "mailto:*"}}, Json{{"url", "https://*"}},
                                            Json{{"path", "$HOME/**"}}},
                                  .deny = {Json{{"url", "https://deny.example/*"}}}};
    auto read = orvex::opener::readOpenerTargets(allowed);
    return read ? *read : orvex::opener::OpenerTargets{};
  }();
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvex::opener;
  const auto text = orvex::fuzz::textOf(data, size);
  const bool url = isUrlTarget(text);
  const std::string argument = programArgument(text);
  if (argument.starts_with('-')) __builtin_trap();
  if (url && !text.empty() && text.front() == '-') __builtin_trap();
  (void)checkUrl(targets(), text, nullptr);
  return 0;
}
