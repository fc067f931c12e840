#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "host/window/service_site.h"

// libpsl's context, kept out of this header.
struct psl_ctx_st;

namespace orvex::host {

// The public suffix list through libpsl: the newest of the library's own copy and the one the
// system keeps up to date (Debian's publicsuffix package).
class PublicSuffixList final : public RegistrableDomains {
 public:
  // Never fails: where no list can be had, no name has a registrable domain, and the service's
  // site is its own origin alone.
  static std::shared_ptr<const PublicSuffixList> system();

  ~PublicSuffixList() override;
  PublicSuffixList(const PublicSuffixList&) = delete;
  PublicSuffixList& operator=(const PublicSuffixList&) = delete;

  std::string of(std::string_view host) const override;

 private:
  explicit PublicSuffixList(psl_ctx_st* list) : list_(list) {}

  psl_ctx_st* list_;
};

}  // namespace orvex::host
