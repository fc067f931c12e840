/*
 * Classifies targets by their text alone and shapes them for a program's command line.
 */
#include "opener/target_form.h"

namespace orvex::opener {
namespace {

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool isSchemeChar(char c) {
  return isAsciiLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

}  // namespace

// "a/b:c" is no URL, since "/" ends the scan before the colon; "notes" has no colon at all.
bool isUrlTarget(std::string_view target) {
  if (target.empty() || !isAsciiLetter(target.front())) return false;
  for (std::size_t i = 1; i < target.size(); ++i) {
    if (target[i] == ':') return true;
    if (!isSchemeChar(target[i])) return false;
  }
  return false;
}

std::string programArgument(std::string_view target) {
  // "-n" becomes "./-n".
  if (target.starts_with('-')) return "./" + std::string(target);
  return std::string(target);
}

}  // namespace orvex::opener
