// The argument readers of greet and the opener commands, on any JSON a page can send.
#include <cstdint>

#include "bridge/arguments.h"
#include "bridge/command_table.h"
#include "opener/command_arguments.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvex;
  Json args = Json::parse(fuzz::textOf(data, size), nullptr, false);
  if (args.is_discarded()) return 0;
  CommandCall call;
  call.command = "greet";
  call.arguments = std::move(args);
  (void)readTextArgument(call, "greet", "name");
  (void)opener::readOptionalTextArgument(call, "plugin:opener|open_url", "with");
  (void)opener::readTextListArgument(call, "plugin:opener|reveal_item_in_dir", "paths");
  bool settled = false;
  call.reply = ReplyHandle([&](ReplyOutcome) { settled = true; });
  CommandTable{}.handle(std::move(call));
  if (!settled) __builtin_trap();  // every greet call settles
  return 0;
}
