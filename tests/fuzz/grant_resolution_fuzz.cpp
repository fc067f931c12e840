// Resolving a grant against a catalogue, both read from JSON: the first line is the grant, the
// rest the catalogue.
#include <cstdint>

#include "bridge/grant.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvex;
  const auto [grantText, catalogueText] = fuzz::splitAtLineBreak(fuzz::textOf(data, size));
  const Json grantJson = Json::parse(grantText, nullptr, false);
  const Json catalogueJson = Json::parse(catalogueText, nullptr, false);
  if (grantJson.is_discarded() || catalogueJson.is_discarded()) return 0;
  auto grant = grantFromJson(grantJson);
  auto catalogue = catalogueFromJson(catalogueJson);
  if (grant && catalogue) (void)resolveGrant(*catalogue, *grant);
  return 0;
}
