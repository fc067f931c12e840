// Whether an address a page navigated to is the service's site, through the real public suffix
// list: first line the service's address, the rest the shown one. Whatever either holds, the
// answer comes, the site holds only addresses of the service's scheme, and the way back never
// leads off the site.
#include <cstdint>
#include <memory>
#include <string>

#include "host/window/away_from_service.h"
#include "host/window/public_suffix_list.h"
#include "local_pages/local_origin_form.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvex;
  static const std::shared_ptr<const host::PublicSuffixList> list =
      host::PublicSuffixList::system();
  const auto [service, shown] = fuzz::splitAtLineBreak(fuzz::textOf(data, size));
  const host::ServiceSite site{std::string(service), list};
  const bool contained = site.contains(shown);
  if (contained) {
    const std::string ours = webviewOrigin(service, LocalOriginForm::CustomScheme);
    const std::string theirs = webviewOrigin(shown, LocalOriginForm::CustomScheme);
    if (ours.substr(0, ours.find(':')) != theirs.substr(0, theirs.find(':'))) __builtin_trap();
  }
  host::WayBackToService back(site);
  back.shown(site, shown);
  if (back.address() != (contained ? shown : service)) __builtin_trap();
  (void)host::awayFromService(site, shown, "orvex://localhost");
  return 0;
}
