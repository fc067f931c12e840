// The Linux program's hardening as the system's tools see it: the packaged /usr/bin/orvex through
// readelf, the built program's code through objdump. ctest runs it on this tree's package;
// scripts/package on the release package, naming it, its program and its build in ORVEX_DEB,
// ORVEX_PROGRAM and ORVEX_OPTIMISED.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/packaging/command.h"
#include "tests/packaging/elf_facts.h"

namespace orvex::testing {
namespace {

namespace fs = std::filesystem;

std::string setting(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : fallback;
}

fs::path package() { return setting("ORVEX_DEB", ORVEX_DEB); }
fs::path builtProgram() { return setting("ORVEX_PROGRAM", ORVEX_PROGRAM); }
// FORTIFY needs optimised code: the dev build has none of it.
bool optimised() { return setting("ORVEX_OPTIMISED", ORVEX_OPTIMISED) == std::string("1"); }

class PackagedProgramTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char folder[] = "/tmp/orvex-hardening-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    unpacked = new fs::path(folder);
    auto result = runCommand("dpkg-deb -x " + package().string() + " " + unpacked->string());
    ASSERT_EQ(result.exitCode, 0) << result.output;
    auto read = readElfFacts(*unpacked / "usr/bin/orvex");
    ASSERT_TRUE(read.has_value()) << read.error();
    facts = new ElfFacts(std::move(*read));
  }
  static void TearDownTestSuite() {
    if (unpacked != nullptr) fs::remove_all(*unpacked);
    delete unpacked;
    delete facts;
  }
  void SetUp() override { ASSERT_NE(facts, nullptr); }

  static inline fs::path* unpacked = nullptr;
  static inline ElfFacts* facts = nullptr;
};

TEST_F(PackagedProgramTest, IsAPositionIndependentExecutable) {
  EXPECT_EQ(facts->type, "DYN");
  EXPECT_THAT(facts->dynamicFlags, ::testing::Contains("PIE"));
}

TEST_F(PackagedProgramTest, BindsEveryRelocationAtStartAndThenMakesThemReadOnly) {
  EXPECT_TRUE(facts->hasSegment("GNU_RELRO"));
  EXPECT_TRUE(facts->dynamicFlags.contains("BIND_NOW") || facts->dynamicFlags.contains("NOW"))
      << ::testing::PrintToString(facts->dynamicFlags);
}

TEST_F(PackagedProgramTest, HasNoExecutableStack) {
  const ElfSegment* stack = facts->segment("GNU_STACK");
  ASSERT_NE(stack, nullptr);
  EXPECT_EQ(stack->flags, "RW");
}

TEST_F(PackagedProgramTest, ChecksItsStackCanaries) {
  EXPECT_TRUE(facts->imports("__stack_chk_fail"));
}

TEST_F(PackagedProgramTest, CallsTheFortifiedFormsOfTheCLibrary) {
  if (!optimised()) GTEST_SKIP() << "FORTIFY acts only on optimised builds";
  const std::regex fortified("__[a-z0-9_]+_chk");
  EXPECT_TRUE(std::ranges::any_of(facts->dynamicSymbols, [&](const ElfSymbol& s) {
    return !s.defined && s.name != "__stack_chk_fail" && std::regex_match(s.name, fortified);
  }));
}

// Exported, every function of ours could be interposed by a library and the symbol tables
// would grow by thousands of entries.
TEST_F(PackagedProgramTest, ExportsNoneOfItsOwnFunctions) {
  std::vector<std::string> ours;
  for (const ElfSymbol& s : facts->dynamicSymbols) {
    // main, and anything of namespace orvex in its mangled form.
    if (s.defined && (s.name == "main" || s.name.find("5orvex") != std::string::npos)) {
      ours.push_back(s.name);
    }
  }
  ours.resize(std::min<std::size_t>(ours.size(), 5));
  EXPECT_THAT(ours, ::testing::IsEmpty()) << "the first of them";
}

// The package's copy has lost its symbols; the built one still names its functions. The marks
// reach the executable's property note only when the C start files carry them too, which
// Debian 12's do not, so the code itself is looked at.
TEST(BuiltProgram, EntersItsFunctionsThroughEndBranchMarks) {
#if defined(__x86_64__)
  auto result = runCommand("LC_ALL=C objdump -d --no-show-raw-insn --disassemble=main " +
                           builtProgram().string());
  ASSERT_EQ(result.exitCode, 0) << result.output;
  const std::size_t start = result.output.find("<main>:\n");
  ASSERT_NE(start, std::string::npos) << result.output;
  const std::regex firstInstruction(R"(^\s*[0-9a-f]+:\s+(\S+))");
  std::smatch match;
  const std::string body = result.output.substr(start + 8);
  ASSERT_TRUE(std::regex_search(body, match, firstInstruction)) << body;
  EXPECT_EQ(match[1], "endbr64");
#else
  GTEST_SKIP() << "end-branch marks are x86-64's";
#endif
}

}  // namespace
}  // namespace orvex::testing
