// The Windows installer, run silently under this test's Windows: what it installs, what its
// uninstaller removes and keeps, and its decision about the web view runtime.
#include <gtest/gtest.h>
#include <objbase.h>
#include <propsys.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "tests/win/test_files.h"

namespace orvex::testing {
namespace {

namespace fs = std::filesystem;

// Every reader of this key opens it under HKEY_CURRENT_USER, since the installation is per user.
// Its last part is the same id that the shortcut and the profile folder are expected to carry.
constexpr wchar_t kUninstallKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\com.kalmora.desktop";
// The part common to both registry places of the runtime check; RuntimeCheckWin puts a different
// prefix before it for each root.
constexpr wchar_t kRuntimeClient[] =
    L"Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
// Limits each wait by itself, not a whole test: one that installs, uninstalls and polls can take
// several times as long.
constexpr DWORD kWaitMs = 120000;

// A file of the build machine, seen from Windows: the build machine's root is drive Z:.
fs::path buildFile(const char* unixPath) {
  // The path must be absolute, as it is put directly behind the drive: "/build/a.exe" becomes
  // "Z:\build\a.exe". Each byte becomes one wide character, which holds for ASCII paths.
  std::wstring path = L"Z:";
  for (const char* c = unixPath; *c; ++c) path.push_back(*c == '/' ? L'\\' : wchar_t(*c));
  return path;
}

// On failure the result is an empty path, so callers would go on with a relative one. The system
// allocates the string, so it is copied into the path before CoTaskMemFree, which also accepts
// null.
fs::path knownFolder(REFKNOWNFOLDERID id) {
  PWSTR raw = nullptr;
  fs::path folder;
  if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &raw))) folder = raw;
  CoTaskMemFree(raw);
  return folder;
}

fs::path installFolder() { return knownFolder(FOLDERID_LocalAppData) / "Programs" / "Orvex"; }
fs::path shortcut() { return knownFolder(FOLDERID_Programs) / "Orvex.lnk"; }

// Starts `program` with `arguments` and waits for it; its exit code.
std::optional<DWORD> runAndWait(const fs::path& program, const std::wstring& arguments) {
  // The quotes keep a program path with spaces together as the first argument. The line is a
  // local, writable string because CreateProcessW may change the buffer it is given.
  std::wstring line = L"\"" + program.wstring() + L"\" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // A program that can't be started gives no value, just like one that runs past the limit.
  // Callers compare with an optional holding the expected code, so both cases fail there.
  if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return std::nullopt;
  }
  std::optional<DWORD> code;
  // The code is read only once the process has ended; before that GetExitCodeProcess would report
  // STILL_ACTIVE, 259, as if it were a result.
  if (WaitForSingleObject(process.hProcess, kWaitMs) == WAIT_OBJECT_0) {
    DWORD exit = 0;
    GetExitCodeProcess(process.hProcess, &exit);
    code = exit;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return code;
}

// The type filter makes a value of another registry type count as absent. RegGetValueW counts in
// bytes and ends the string with a null, so the buffer can be read as it is; a value too long for
// it also gives nothing.
std::optional<std::wstring> readString(HKEY root, const wchar_t* key, const wchar_t* name) {
  wchar_t buffer[1024];
  DWORD size = sizeof buffer;
  if (RegGetValueW(root, key, name, RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  return std::wstring(buffer);
}

std::optional<DWORD> readDword(const wchar_t* name) {
  DWORD value = 0;
  DWORD size = sizeof value;
  if (RegGetValueW(HKEY_CURRENT_USER, kUninstallKey, name, RRF_RT_REG_DWORD, nullptr, &value,
                   &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  return value;
}

bool uninstallEntryExists() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kUninstallKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return false;
  }
  RegCloseKey(key);
  return true;
}

// What the Start-menu shortcut points at and the AppUserModelID it carries (empty if none).
struct ShortcutFacts {
  std::wstring target;
  std::wstring appId;
};

// The link object must load the file before its path or properties are asked for, hence the
// nesting. A step that fails leaves the facts behind it empty, and each interface is released on
// the way out.
ShortcutFacts readShortcut(const fs::path& file) {
  ShortcutFacts facts;
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IShellLinkW* link = nullptr;
  if (FAILED(
          CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&link)))) {
    return facts;
  }
  IPersistFile* persist = nullptr;
  if (SUCCEEDED(link->QueryInterface(IID_PPV_ARGS(&persist)))) {
    if (SUCCEEDED(persist->Load(file.c_str(), STGM_READ))) {
      wchar_t target[MAX_PATH] = {};
      if (SUCCEEDED(link->GetPath(target, MAX_PATH, nullptr, 0))) facts.target = target;
      IPropertyStore* store = nullptr;
      if (SUCCEEDED(link->QueryInterface(IID_PPV_ARGS(&store)))) {
        // PKEY_AppUserModel_ID.
        const PROPERTYKEY appIdKey{
            {0x9F4C2855, 0x9F79, 0x4B39, {0xA8, 0xD0, 0xE1, 0xD4, 0x2D, 0xE1, 0xD5, 0xF3}}, 5};
        PROPVARIANT value{};
        // A property that isn't there is no error: GetValue succeeds with an empty variant, so the
        // type is checked before the string is used. The string is copied because PropVariantClear
        // frees it.
        if (SUCCEEDED(store->GetValue(appIdKey, &value)) && value.vt == VT_LPWSTR) {
          facts.appId = value.pwszVal;
        }
        PropVariantClear(&value);
        store->Release();
      }
    }
    persist->Release();
  }
  link->Release();
  return facts;
}

// The uninstaller hands its work to a copy of itself and returns at once; the copy is done when
// the entry and the uninstaller are gone.
bool waitForUninstall() {
  // Polls up to 1200 times, 100 ms apart. Both signs are needed because the entry and the file may
  // vanish in either order.
  for (DWORD waited = 0; waited < kWaitMs; waited += 100) {
    if (!uninstallEntryExists() && !fs::exists(installFolder() / "uninstall.exe")) return true;
    Sleep(100);
  }
  return false;
}

// Each test starts from a fresh silent installation. If that fails, the assertion in SetUp skips
// the test's body, but TearDown still runs.
class InstallerWin : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(runAndWait(buildFile(ORVEX_INSTALLER), L"/S"), std::optional<DWORD>(0));
  }
  void TearDown() override {
    // The uninstalling test has already removed the program, so there is nothing to do then.
    // Otherwise the wait matters: without it the next installation could start while the copy is
    // still deleting files.
    if (fs::exists(installFolder() / "uninstall.exe")) {
      runAndWait(installFolder() / "uninstall.exe", L"/S");
      waitForUninstall();
    }
  }
};

TEST_F(InstallerWin, InstallsTheBuiltProgramPerUserWithItsUninstallEntry) {
  const fs::path folder = installFolder();
  EXPECT_EQ(readFileBytes(folder / "orvex.exe"), readFileBytes(buildFile(ORVEX_EXE)));
  EXPECT_TRUE(fs::is_regular_file(folder / "uninstall.exe"));
  // Every file that the program needs beside it comes along.
  const fs::path loader = buildFile(ORVEX_EXE).parent_path() / "WebView2Loader.dll";
  // The loader is compared only if the build put one beside the executable.
  if (fs::exists(loader)) {
    EXPECT_EQ(readFileBytes(folder / "WebView2Loader.dll"), readFileBytes(loader));
  }

  const std::wstring location = folder.wstring();
  const struct {
    const wchar_t* name;
    std::wstring value;
  } strings[] = {
      {L"DisplayName", L"Orvex"},     {L"DisplayVersion", L"" ORVEX_VERSION},
      {L"Publisher", L"kalmora"},     {L"DisplayIcon", location + L"\\orvex.exe,0"},
      {L"InstallLocation", location}, {L"UninstallString", L"\"" + location + L"\\uninstall.exe\""},
  };
  for (const auto& [name, value] : strings) {
    EXPECT_EQ(readString(HKEY_CURRENT_USER, kUninstallKey, name), value) << name;
  }
  EXPECT_EQ(readDword(L"NoModify"), std::optional<DWORD>(1));
  EXPECT_EQ(readDword(L"NoRepair"), std::optional<DWORD>(1));
  // In KiB: at least the executable's size.
  const auto exeKiB = static_cast<DWORD>(fs::file_size(folder / "orvex.exe") / 1024);
  // A missing value counts as 0 and so fails. An executable of 2,500,000 bytes, for example, asks
  // for at least 2441.
  EXPECT_GE(readDword(L"EstimatedSize").value_or(0), exeKiB);
}

TEST_F(InstallerWin, PutsAStartMenuShortcutToTheProgram) {
  ASSERT_TRUE(fs::is_regular_file(shortcut()));
  ShortcutFacts facts = readShortcut(shortcut());
  // Compares the files themselves, not the spelling of their paths. It comes before the skip, so
  // the target is checked even where the id can't be read.
  EXPECT_TRUE(fs::equivalent(facts.target, installFolder() / "orvex.exe"));
  // Wine's shell links keep no property store; Windows returns the id the installer set.
  if (facts.appId.empty()) GTEST_SKIP() << "the shell link keeps no properties here";
  EXPECT_EQ(facts.appId, L"com.kalmora.desktop");
}

TEST_F(InstallerWin, UninstallingRemovesWhatWasInstalledAndKeepsTheProfile) {
  const fs::path profile = knownFolder(FOLDERID_LocalAppData) / "com.kalmora.desktop";
  fs::create_directories(profile);
  // Stands for data the program wrote after installation. The profile lies beside the installation
  // folder's parent, not inside it, and the test removes it itself because TearDown doesn't.
  std::ofstream(profile / "Cookies") << "the user's data";

  ASSERT_EQ(runAndWait(installFolder() / "uninstall.exe", L"/S"), std::optional<DWORD>(0));
  ASSERT_TRUE(waitForUninstall());
  EXPECT_FALSE(fs::exists(installFolder()));
  EXPECT_FALSE(fs::exists(shortcut()));
  EXPECT_FALSE(uninstallEntryExists());
  EXPECT_TRUE(fs::is_regular_file(profile / "Cookies"));
  fs::remove_all(profile);
}

// The runtime check, alone, for each state of the two registry values it reads.
struct RuntimeCase {
  // Becomes the end of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  std::optional<std::wstring> machine;  // per-machine pv; none: absent
  std::optional<std::wstring> user;     // per-user pv
  // Expected answer: true if at least one of the two values is a version other than empty or
  // 0.0.0.0.
  bool present;
};

class RuntimeCheckWin : public ::testing::TestWithParam<RuntimeCase> {
 protected:
  // Deleting first makes "absent" a real state, whatever an earlier case left. The size counts
  // bytes including the final null: "120.0.2210.91" has 13 characters, so 28 bytes.
  static void set(HKEY root, const std::wstring& key, const std::optional<std::wstring>& pv) {
    RegDeleteKeyValueW(root, key.c_str(), L"pv");
    if (!pv) return;
    RegSetKeyValueW(root, key.c_str(), L"pv", REG_SZ, pv->c_str(),
                    static_cast<DWORD>((pv->size() + 1) * sizeof(wchar_t)));
  }
  void TearDown() override {
    set(HKEY_LOCAL_MACHINE, machineKey, std::nullopt);
    set(HKEY_CURRENT_USER, userKey, std::nullopt);
  }
  // On 64-bit Windows the machine's 32-bit software keys lie under WOW6432Node; the per-user path
  // has no such part.
  const std::wstring machineKey = std::wstring(L"SOFTWARE\\WOW6432Node\\") + kRuntimeClient;
  const std::wstring userKey = std::wstring(L"Software\\") + kRuntimeClient;
};

TEST_P(RuntimeCheckWin, DecidesFromTheRuntimesVersionValues) {
  set(HKEY_LOCAL_MACHINE, machineKey, GetParam().machine);
  set(HKEY_CURRENT_USER, userKey, GetParam().user);
  // The probe answers 11 for present and 10 for absent. A probe that doesn't start or hangs gives
  // no value and matches neither.
  EXPECT_EQ(runAndWait(buildFile(ORVEX_RUNTIME_PROBE), L""),
            std::optional<DWORD>(GetParam().present ? 11 : 10));
}

const std::wstring kVersion = L"120.0.2210.91";

// The case with a zero machine value and a real user version shows that an unusable first value
// must not end the search.
INSTANTIATE_TEST_SUITE_P(
    Cases, RuntimeCheckWin,
    ::testing::Values(RuntimeCase{"neither", std::nullopt, std::nullopt, false},
                      RuntimeCase{"machine_empty", L"", std::nullopt, false},
                      RuntimeCase{"machine_zero", L"0.0.0.0", std::nullopt, false},
                      RuntimeCase{"machine_version", kVersion, std::nullopt, true},
                      RuntimeCase{"user_empty", std::nullopt, L"", false},
                      RuntimeCase{"user_zero", std::nullopt, L"0.0.0.0", false},
                      RuntimeCase{"user_version", std::nullopt, kVersion, true},
                      RuntimeCase{"machine_zero_user_version", L"0.0.0.0", kVersion, true},
                      RuntimeCase{"both_zero", L"0.0.0.0", L"0.0.0.0", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvex::testing
