/*
 * Checks two helpers that look only at the text of a target: one tells urls from paths, the other
 * keeps a program from reading a target as an option.
 */
#include "opener/target_form.h"

#include <gtest/gtest.h>

namespace orvex::opener {
namespace {

TEST(TargetForm, UrlsAreKnownByTheirSchemeAlone) {
  struct Case {
    const char* target;
    bool url;
  };
  // A drive path such as C:\\x counts as a url, because one letter before a colon already forms a
  // scheme.
  const Case cases[] = {
      {"https://orvex.cloud/", true},
      {"https:", true},
      {"mailto:a@b", true},
      {"x-a.b+c:rest", true},
      {"C:\\\\x", true},
      {"/tmp/https:/x", false},
      {"./https:", false},
      {"", false},
      {":x", false},
      {"1http:x", false},
      {"-x:y", false},
      {"ht tp:x", false},
      {"folder/a:b", false},
      {"https", false},
      {"\xC3\xA9:x", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isUrlTarget(c.target), c.url) << c.target;
}

TEST(TargetForm, AProgramNeverTakesATargetForAnOption) {
  struct Case {
    const char* target;
    const char* argument;
  };
  // Only a leading "-" gets "./" in front; a dash further inside changes nothing.
  const Case cases[] = {
      {"-", "./-"},   {"--help", "./--help"}, {"-rf x", "./-rf x"},
      {"a-b", "a-b"}, {"/-x", "/-x"},         {"https://x/-y", "https://x/-y"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(programArgument(c.target), c.argument) << c.target;
}

}  // namespace
}  // namespace orvex::opener
