#include "host/win/single_instance.h"

#include <sddl.h>

#include <utility>
#include <vector>

#include "host/win/app_identity.h"

namespace orvex::host::win {
namespace {

// The running instance creates its window right after claiming the instance; this is how long a
// later start looks for it.
constexpr int kSearchRounds = 100;
constexpr DWORD kSearchPauseMs = 100;

std::wstring userSid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return L"unknown";
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<BYTE> buffer(size);
  std::wstring sid = L"unknown";
  if (size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
    wchar_t* text = nullptr;
    if (ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) {
      sid = text;
      LocalFree(text);
    }
  }
  CloseHandle(token);
  return sid;
}

struct Search {
  std::wstring_view appId;
  HWND found = nullptr;
};

BOOL CALLBACK inspect(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<Search*>(data);
  if (!isApplicationWindow(window, search->appId)) return TRUE;
  search->found = window;
  return FALSE;
}

}  // namespace

std::wstring instanceMutexName(std::wstring_view appId) {
  return L"Local\\" + std::wstring(appId) + L"." + userSid();
}

std::optional<InstanceLock> InstanceLock::claim(std::wstring_view appId) {
  HANDLE mutex = CreateMutexW(nullptr, FALSE, instanceMutexName(appId).c_str());
  if (mutex == nullptr) return InstanceLock(nullptr);  // no lock to be had: run on its own
  if (GetLastError() != ERROR_ALREADY_EXISTS) return InstanceLock(mutex);
  CloseHandle(mutex);
  activateRunningInstance(appId);
  return std::nullopt;
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept
    : mutex_(std::exchange(other.mutex_, nullptr)) {}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
  std::swap(mutex_, other.mutex_);
  return *this;
}

InstanceLock::~InstanceLock() {
  if (mutex_ != nullptr) CloseHandle(mutex_);
}

bool activateRunningInstance(std::wstring_view appId) {
  for (int round = 0; round < kSearchRounds; ++round) {
    Search search{appId};
    EnumWindows(inspect, reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr) {
      if (IsIconic(search.found)) ShowWindow(search.found, SW_RESTORE);
      // This process was just started by the user, so the system lets it pass the foreground on.
      SetForegroundWindow(search.found);
      return true;
    }
    Sleep(kSearchPauseMs);
  }
  return false;
}

}  // namespace orvex::host::win
