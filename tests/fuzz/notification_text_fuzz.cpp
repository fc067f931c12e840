// A page's notification title and body, as the notification service receives them: whatever
// the page sent, valid UTF-8, no control character but the body's line breaks, within the
// bounds, the sender named first, and no markup of the page's own where the service renders
// markup. The first byte chooses the service; the rest is the title, a line break, the body.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/guards/notification_text.h"
#include "tests/fuzz/clean_text.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

using orvex::host::LineBreaks;

constexpr std::string_view kSender = "https://sender.example";

// Whether every "&" starts one of the five entities and no markup character is left.
bool escaped(std::string_view s) {
  if (s.find_first_of("<>\"'") != std::string_view::npos) return false;
  for (std::size_t at = s.find('&'); at != std::string_view::npos; at = s.find('&', at + 1)) {
    const std::string_view rest = s.substr(at);
    bool known = false;
    for (std::string_view entity : {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"}) {
      known = known || rest.starts_with(entity);
    }
    if (!known) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const orvex::host::NotificationService service{.showsBody = (data[0] & 1) != 0,
                                                 .rendersMarkup = (data[0] & 2) != 0};
  const auto [title, body] = orvex::fuzz::splitAtLineBreak(orvex::fuzz::textOf(data + 1, size - 1));

  const std::string summary = orvex::host::cleanNotificationText(
      title, orvex::host::kNotificationSummaryCharacters, LineBreaks::Join);
  const std::string text = orvex::host::cleanNotificationText(
      body, orvex::host::kNotificationBodyCharacters, LineBreaks::Keep);
  const long summaryLength = orvex::fuzz::cleanCharacters(summary, false);
  const long textLength = orvex::fuzz::cleanCharacters(text, true);
  if (summaryLength < 0 || summaryLength > 120 || textLength < 0 || textLength > 1000) {
    std::abort();
  }
  // Clean text is left as it is.
  if (orvex::host::cleanNotificationText(summary, 120, LineBreaks::Join) != summary) std::abort();
  if (orvex::host::cleanNotificationText(text, 1000, LineBreaks::Keep) != text) std::abort();

  const auto wording = orvex::host::wordNotification(kSender, summary, text, service);
  if (orvex::fuzz::cleanCharacters(wording.summary, false) < 0 ||
      orvex::fuzz::cleanCharacters(wording.body, true) < 0) {
    std::abort();
  }
  if (service.showsBody) {
    const std::string first(kSender);
    if (wording.summary != summary || !wording.body.starts_with(first)) std::abort();
    const std::string_view after = std::string_view(wording.body).substr(first.size());
    if (!after.empty() && after.front() != '\n') std::abort();
  } else if (!wording.summary.starts_with(kSender) || !wording.body.empty()) {
    std::abort();
  }
  if (service.rendersMarkup && !escaped(wording.body)) std::abort();
  if (!service.rendersMarkup && service.showsBody &&
      wording.body != std::string(kSender) + (text.empty() ? "" : "\n" + text)) {
    std::abort();
  }
  return 0;
}
