#include "host/files/file_error.h"

namespace orvex::host {

std::string pathText(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}

std::string fileFailure(std::string_view what, const std::filesystem::path& path,
                        const std::error_code& error) {
  std::string text = std::string(what) + " " + pathText(path) + ": " + error.message();
#ifdef _WIN32
  text += " (os error " + std::to_string(error.value()) + ")";
#endif
  return text;
}

}  // namespace orvex::host
