#include "host/window/public_suffix_list.h"

#include <libpsl.h>

namespace orvex::host {

std::shared_ptr<const PublicSuffixList> PublicSuffixList::system() {
  // No file of our own: the system's, or the library's built-in copy where that is newer.
  psl_ctx_t* list = psl_latest(nullptr);
  return std::shared_ptr<const PublicSuffixList>(new PublicSuffixList(list));
}

PublicSuffixList::~PublicSuffixList() {
  // Frees what psl_latest loaded, and leaves the built-in copy alone.
  psl_free(list_);
}

std::string PublicSuffixList::of(std::string_view host) const {
  if (list_ == nullptr || host.empty()) return {};
  // The library reads a C string; a name with a NUL in it is none the list knows.
  const std::string name(host);
  if (name.find('\0') != std::string::npos) return {};
  const char* domain = psl_registrable_domain(list_, name.c_str());
  return domain != nullptr ? std::string(domain) : std::string();
}

}  // namespace orvex::host
