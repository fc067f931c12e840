// The stored permission file is read back at every start: whatever it holds, reading ends; a
// newer or foreign file reads as no answers; and what is read is written within the read bound,
// as a file of ours, and survives being written and read again unchanged, with or without an
// answer taken back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_input.h"
#include "host/guards/site_permissions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using orvex::host::PermissionFileFormat;
  using orvex::host::SitePermissionStore;
  const std::string_view text = orvex::fuzz::textOf(data, size);
  const PermissionFileFormat format = orvex::host::permissionFileFormat(text);
  const auto store = SitePermissionStore::fromText(text);
  if (format != PermissionFileFormat::Ours && store != SitePermissionStore{}) std::abort();

  const std::string written = store.text();
  if (written.size() > orvex::host::kMaxPermissionFileBytes) std::abort();
  if (orvex::host::permissionFileFormat(written) != PermissionFileFormat::Ours) std::abort();
  if (SitePermissionStore::fromText(written) != store) std::abort();
  const auto all = store.allAnswers();
  for (const auto& answer : all) {
    if (store.answer(answer.origin, answer.permission) != answer.answer) std::abort();
  }
  // An answer taken back is gone from what is written, and the rest stays.
  if (!all.empty()) {
    auto fewer = store;
    if (!fewer.forget(all.front().origin, all.front().permission)) std::abort();
    if (fewer.answer(all.front().origin, all.front().permission)) std::abort();
    if (fewer.allAnswers().size() + 1 != all.size()) std::abort();
    if (SitePermissionStore::fromText(fewer.text()) != fewer) std::abort();
  }
  return 0;
}
