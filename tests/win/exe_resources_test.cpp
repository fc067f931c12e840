// Reads the built Windows executable (path in ORVEX_EXE) and checks its image header, sections
// and resources against the icon file, the manifest and the compiled-in application context.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <set>

#include "shell/app_context.h"
#include "tests/win/pe_image.h"
#include "tests/win/test_files.h"
#include "tests/win/version_block.h"
#include "tools/ico_file.h"

namespace orvex::testing {
namespace {

// Loads the executable named by ORVEX_EXE once for the whole suite, parses it into one shared
// image, and compares parts of that image with fixed numbers or with the icon file, manifest and
// settings they should match. The suite set-up has to read the bytes before it parses them, and
// every test then starts by checking that an image exists. Resources are looked up by type and id.
// The raw icon group and version block are taken apart with the two little-endian readers. The
// tests only read the shared image, so they can run in any order.
constexpr std::uint32_t kTypeIcon = 3;
constexpr std::uint32_t kTypeVersion = 16;
constexpr std::uint32_t kTypeGroupIcon = 14;
constexpr std::uint32_t kTypeManifest = 24;
// 1033 is 0x0409: primary language 9 with sublanguage 1 placed above its low ten bits, 1024 + 9.
constexpr std::uint32_t kEnglishUnitedStates = 1033;
constexpr std::uint32_t kIconGroupId = 32512;

// Low byte first: the bytes B0 04 give 0x04B0. There is no bounds check, so the caller must know
// that at + 1 is inside the vector; the tests assert the size of a block before reading its
// fields.
unsigned u16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8);
}
// Joins two 16-bit halves, low half first, so 00 00 01 00 gives 0x00010000. It touches four bytes,
// up to at + 3.
std::uint32_t u32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return u16(b, at) | (static_cast<std::uint32_t>(u16(b, at + 2)) << 16);
}

class ExecutableTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const char* path = std::getenv("ORVEX_EXE");
    // A fatal assertion only leaves this function. Stopping here keeps the null pointer from being
    // used as a path, and leaves image null for SetUp to notice.
    ASSERT_NE(path, nullptr) << "ORVEX_EXE must name the built executable";
    exeBytes = new std::vector<std::uint8_t>(readFileBytes(path));
    ASSERT_FALSE(exeBytes->empty()) << "cannot read " << path;
    auto parsed = readPeImage(*exeBytes);
    ASSERT_TRUE(parsed.has_value()) << parsed.error();
    image = new PeImage(std::move(*parsed));
  }
  static void TearDownTestSuite() {
    // Deleting a null pointer does nothing, so this also works after a set-up that stopped early.
    delete image;
    delete exeBytes;
  }
  // A fatal failure here makes GoogleTest skip the test body, so no test dereferences a null
  // image.
  void SetUp() override { ASSERT_NE(image, nullptr); }

  // Returns the first match whatever its language, or null if there is none, which callers must
  // check before use. The pointer refers into the shared image and holds until the suite is torn
  // down.
  static const PeResource* find(std::uint32_t type, std::uint32_t id) {
    for (const PeResource& r : image->resources) {
      if (r.type == type && r.id == id) return &r;
    }
    return nullptr;
  }

  static inline std::vector<std::uint8_t>* exeBytes = nullptr;
  static inline PeImage* image = nullptr;
};

TEST_F(ExecutableTest, ImageHeaderDescribesAGraphicalProgramForWindows6) {
  const PeHeader& h = image->header;
  EXPECT_EQ(h.machine, 0x8664);  // x86-64
  EXPECT_EQ(h.subsystem, 2);     // graphical: no console window
  EXPECT_EQ(h.majorOsVersion, 6);
  EXPECT_EQ(h.minorOsVersion, 0);
  EXPECT_EQ(h.majorSubsystemVersion, 6);
  EXPECT_EQ(h.minorSubsystemVersion, 0);
  // High-entropy ASLR 0x20, dynamic base 0x40, DEP 0x100, terminal-server aware 0x8000.
  EXPECT_EQ(h.dllCharacteristics, 0x8160);
  // One mebibyte reserved, 256 times the 4096 bytes committed at the start.
  EXPECT_EQ(h.stackReserve, 1048576u);
  EXPECT_EQ(h.stackCommit, 4096u);
}

// The release build compiles no debug information of its own; what there was came with the
// toolchain's static libraries, half of the file, and no Windows debugger reads it.
TEST_F(ExecutableTest, CarriesNoDebugSectionsOrSymbols) {
  EXPECT_EQ(image->header.symbolCount, 0u);
  for (const std::string& name : image->sectionNames) {
    EXPECT_FALSE(name.starts_with(".debug")) << name;
    // A COFF section name field holds eight bytes. A longer name, such as the eleven characters of
    // .debug_info, is stored as a slash and an offset into the string table, so the .debug prefix
    // alone would miss it.
    EXPECT_FALSE(name.starts_with("/")) << name << ": a long name without its string table";
  }
}

// The dynamic-base flag moves only an image that keeps its base relocations.
TEST_F(ExecutableTest, KeepsTheRelocationsThatAddressRandomisationNeeds) {
  constexpr std::uint16_t kRelocationsStripped = 0x0001;
  EXPECT_EQ(image->header.characteristics & kRelocationsStripped, 0);
  // A clear flag is not enough: the relocation directory must also have content.
  EXPECT_GT(image->header.baseRelocationSize, 0u);
}

TEST_F(ExecutableTest, HoldsOnlyIconsGroupVersionAndManifest) {
  std::set<std::pair<std::uint32_t, std::uint32_t>> found;
  for (const PeResource& r : image->resources) {
    // Checked for each resource here because the pairs collected below leave the language out.
    EXPECT_EQ(r.language, kEnglishUnitedStates) << "type " << r.type << " id " << r.id;
    found.insert({r.type, r.id});
  }
  const std::set<std::pair<std::uint32_t, std::uint32_t>> expected{{kTypeIcon, 1},
                                                                   {kTypeIcon, 2},
                                                                   {kTypeIcon, 3},
                                                                   {kTypeIcon, 4},
                                                                   {kTypeIcon, 5},
                                                                   {kTypeIcon, 6},
                                                                   {kTypeGroupIcon, kIconGroupId},
                                                                   {kTypeVersion, 1},
                                                                   {kTypeManifest, 1}};
  EXPECT_EQ(found, expected);
  // The set merges equal pairs, so a resource stored twice under one type and id, for example in
  // two languages, shows only in this count.
  EXPECT_EQ(image->resources.size(), expected.size());
}

TEST_F(ExecutableTest, IconImagesAreTheIcoFileImagesInOrder) {
  const auto ico = readFileBytes(sourcePath("icons/icon.ico"));
  auto images = tools::readIco(ico);
  ASSERT_TRUE(images.has_value()) << images.error();
  // The loop below indexes up to element 5, so a wrong count has to end the test here.
  ASSERT_EQ(images->size(), 6u);
  const int sizes[] = {32, 16, 24, 48, 64, 256};
  for (std::uint32_t id = 1; id <= 6; ++id) {
    SCOPED_TRACE("icon " + std::to_string(id));
    const PeResource* icon = find(kTypeIcon, id);
    ASSERT_NE(icon, nullptr);
    // Resource ids start at 1 and the vector at 0: icon 1 is the 32-pixel image at index 0.
    const tools::IcoImage& source = (*images)[id - 1];
    EXPECT_EQ(source.width, sizes[id - 1]);
    EXPECT_EQ(source.bitsPerPixel, 32);
    // Compares length as well as content, so a truncated or padded resource fails too.
    EXPECT_TRUE(std::ranges::equal(icon->bytes, source.bytes));
  }
}

TEST_F(ExecutableTest, IconGroupListsSixImagesWithTheirSizes) {
  const PeResource* group = find(kTypeGroupIcon, kIconGroupId);
  ASSERT_NE(group, nullptr);
  const std::vector<std::uint8_t>& g = group->bytes;
  // A 6-byte header and six 14-byte entries make 90 bytes. An entry in an .ico file has 16 bytes
  // because it ends in a 4-byte file offset; here a 2-byte resource id takes that place.
  ASSERT_EQ(g.size(), 6u + 6 * 14);
  EXPECT_EQ(u16(g, 0), 0u);  // reserved
  EXPECT_EQ(u16(g, 2), 1u);  // icon
  EXPECT_EQ(u16(g, 4), 6u);  // count
  const int sizes[] = {32, 16, 24, 48, 64, 256};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE("entry " + std::to_string(i + 1));
    // The sixth entry, i = 5, starts at 6 + 70 = 76 and has its id at byte 88.
    const std::size_t e = 6 + 14 * static_cast<std::size_t>(i);
    // One byte each: 256 is stored as 0.
    const int stored = sizes[i] == 256 ? 0 : sizes[i];
    EXPECT_EQ(g[e], stored);
    EXPECT_EQ(g[e + 1], stored);
    EXPECT_EQ(g[e + 2], 0);  // colour count
    EXPECT_EQ(g[e + 3], 0);  // reserved
    // Colour planes, then bits per pixel.
    EXPECT_EQ(u16(g, e + 4), 1u);
    EXPECT_EQ(u16(g, e + 6), 32u);
    const auto id = static_cast<std::uint32_t>(i + 1);
    EXPECT_EQ(u16(g, e + 12), id);
    const PeResource* icon = find(kTypeIcon, id);
    ASSERT_NE(icon, nullptr);
    // The size is stored twice, in the entry and by the icon resource itself, and the two must
    // agree.
    EXPECT_EQ(u32(g, e + 8), icon->bytes.size());
  }
}

// What the version block must say, from the compiled-in context.
struct ExpectedVersion {
  std::string version;    // appVersion
  std::string product;    // appName
  std::string publisher;  // second label of appIdentifier
};

ExpectedVersion fromContext() {
  // Kept in a local because id below refers into it; the returned strings are copies.
  const AppContext context = generateContext();
  const std::string& id = context.settings.appIdentifier;
  const std::size_t first = id.find('.');
  // In com.kalmora.desktop the dots are at 3 and 11, so the label starts at 4 and is 11 - 3 - 1 =
  // 7 characters long. With a single dot the rest of the string is taken, and with none the whole
  // of it.
  const std::size_t second = id.find('.', first + 1);
  return {context.settings.appVersion.value_or(""), context.settings.appName.value_or(""),
          id.substr(first + 1, second - first - 1)};
}

TEST_F(ExecutableTest, VersionBlockFollowsTheApplicationContext) {
  const ExpectedVersion expected = fromContext();
  // Pins the context itself to literals. The binary version numbers further down are written for
  // 0.1.0 and must change together with it.
  ASSERT_EQ(expected.version, "0.1.0");
  ASSERT_EQ(expected.product, "Orvex");
  ASSERT_EQ(expected.publisher, "kalmora");

  const PeResource* resource = find(kTypeVersion, 1);
  ASSERT_NE(resource, nullptr);
  auto root = parseVersionBlock(resource->bytes);
  ASSERT_TRUE(root.has_value()) << root.error();
  EXPECT_EQ(root->key, "VS_VERSION_INFO");

  const std::vector<std::uint8_t>& f = root->value;
  // Thirteen fields of four bytes; the last read, at 48, ends exactly at 52.
  ASSERT_EQ(f.size(), 52u);
  EXPECT_EQ(u32(f, 0), 0xFEEF04BDu);
  EXPECT_EQ(u32(f, 4), 0x00010000u);   // structure version 1.0
  EXPECT_EQ(u32(f, 8), 0x00000001u);   // file version 0.1 ...
  EXPECT_EQ(u32(f, 12), 0x00000000u);  // ... .0.0
  EXPECT_EQ(u32(f, 16), 0x00000001u);  // product version 0.1 ...
  EXPECT_EQ(u32(f, 20), 0x00000000u);  // ... .0.0
  EXPECT_EQ(u32(f, 24), 0x3Fu);        // flags mask
  EXPECT_EQ(u32(f, 28), 0u);           // flags
  EXPECT_EQ(u32(f, 32), 0x00040004u);  // Windows NT, 32-bit interface
  EXPECT_EQ(u32(f, 36), 1u);           // application
  EXPECT_EQ(u32(f, 40), 0u);           // subtype
  EXPECT_EQ(u32(f, 44), 0u);           // date
  EXPECT_EQ(u32(f, 48), 0u);

  ASSERT_EQ(root->children.size(), 2u);
  const VersionNode& strings = root->children[0];
  EXPECT_EQ(strings.key, "StringFileInfo");
  ASSERT_EQ(strings.children.size(), 1u);
  const VersionNode& table = strings.children[0];
  // Language 0000 followed by code page 04b0, which is 1200, Unicode. The Translation value below
  // must name the same pair.
  EXPECT_EQ(table.key, "000004b0");
  std::vector<std::pair<std::string, std::string>> entries;
  for (const VersionNode& n : table.children) {
    EXPECT_TRUE(n.text) << n.key;
    entries.emplace_back(n.key, n.textValue());
  }
  const std::vector<std::pair<std::string, std::string>> want{{"CompanyName", expected.publisher},
                                                              {"FileDescription", expected.product},
                                                              {"FileVersion", expected.version},
                                                              {"ProductName", expected.product},
                                                              {"ProductVersion", expected.version}};
  // Vectors compare in order, so a missing, extra or moved entry fails as well as a wrong value.
  EXPECT_EQ(entries, want);

  const VersionNode& vars = root->children[1];
  EXPECT_EQ(vars.key, "VarFileInfo");
  ASSERT_EQ(vars.children.size(), 1u);
  EXPECT_EQ(vars.children[0].key, "Translation");
  // The pair from the table key as two little-endian words: language 0, then 0x04B0 stored as B0
  // 04.
  EXPECT_EQ(vars.children[0].value, (std::vector<std::uint8_t>{0x00, 0x00, 0xB0, 0x04}));
}

TEST_F(ExecutableTest, ManifestIsTheOneLineCommonControlsDependency) {
  const PeResource* manifest = find(kTypeManifest, 1);
  ASSERT_NE(manifest, nullptr);
  EXPECT_EQ(manifest->bytes, readFileBytes(sourcePath("resources/orvex.manifest")));
  const std::string text(manifest->bytes.begin(), manifest->bytes.end());
  // Even a line break at the very end of the file would fail.
  EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
  EXPECT_TRUE(text.starts_with(
      R"(<assembly xmlns="urn:schemas-microsoft-com:asm.v1" manifestVersion="1.0">)"));
  EXPECT_THAT(text, ::testing::HasSubstr(
                        R"(<assemblyIdentity type="win32" name="Microsoft.Windows.Common-Controls")"
                        R"( version="6.0.0.0" processorArchitecture="*")"
                        R"( publicKeyToken="6595b64144ccf1df" language="*")"));
  // Scaling is declared at run time; nothing else is declared.
  for (const char* absent : {"dpiAware", "dpiAwareness", "supportedOS", "requestedExecutionLevel",
                             "longPathAware", "activeCodePage", "<?xml"}) {
    // Plain substring search, so the word may not appear anywhere in the manifest, not even in an
    // XML comment.
    EXPECT_THAT(text, ::testing::Not(::testing::HasSubstr(absent)));
  }
}

}  // namespace
}  // namespace orvex::testing
