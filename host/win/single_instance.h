#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace orvex::host::win {

// The user's one running instance of the program: a named mutex of the user's session, named
// after the application id and the user, held while the program runs.
class InstanceLock {
 public:
  // Claims the instance for this process. When another process of the same user holds it, that
  // process's window is brought to the front (restored and focused) and nothing is returned.
  static std::optional<InstanceLock> claim(std::wstring_view appId);

  InstanceLock(InstanceLock&& other) noexcept;
  InstanceLock& operator=(InstanceLock&& other) noexcept;
  ~InstanceLock();

 private:
  explicit InstanceLock(HANDLE mutex) : mutex_(mutex) {}
  HANDLE mutex_ = nullptr;
};

// The name of the mutex: "Local\<app id>.<user's SID>".
std::wstring instanceMutexName(std::wstring_view appId);

// Brings the window of the running instance to the front. It may still be being created, so the
// search goes on for a few seconds; whether a window was found.
bool activateRunningInstance(std::wstring_view appId);

}  // namespace orvex::host::win
