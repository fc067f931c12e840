// Started by the launcher tests through ShellExecuteExW. Writes the arguments after its own name,
// as the usual command-line parsing splits them, to the file named by ORVEX_PROBE_OUT (UTF-16,
// each argument followed by a NUL), then sets the event named by ORVEX_PROBE_EVENT.
#include <windows.h>
// After the base types.
#include <shellapi.h>

#include <string>

namespace {

std::wstring variable(const wchar_t* name) {
  wchar_t value[1024] = {};
  const DWORD length = GetEnvironmentVariableW(name, value, 1024);
  return length < 1024 ? std::wstring(value, length) : std::wstring{};
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  std::wstring record;
  for (int i = 1; arguments != nullptr && i < count; ++i) {
    record.append(arguments[i]);
    record.push_back(L'\0');
  }
  LocalFree(arguments);

  const HANDLE out = CreateFileW(variable(L"ORVEX_PROBE_OUT").c_str(), GENERIC_WRITE, 0, nullptr,
                                 CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  WriteFile(out, record.data(), static_cast<DWORD>(record.size() * sizeof(wchar_t)), &written,
            nullptr);
  CloseHandle(out);

  const HANDLE done = OpenEventW(EVENT_MODIFY_STATE, FALSE, variable(L"ORVEX_PROBE_EVENT").c_str());
  if (done == nullptr) return 1;
  SetEvent(done);
  CloseHandle(done);
  return 0;
}
