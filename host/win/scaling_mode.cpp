/*
 * Declares how the process deals with monitor scaling, using the newest of three system calls that
 * is present. The calls are looked up at run time and handed over as a set of functions, an absent
 * one staying empty, so the choice between them works on any set given. The declaration has to be
 * made before the process creates windows.
 */
#include "host/win/scaling_mode.h"

#include <windows.h>

namespace orvex::host::win {
namespace {

// Windows takes these contexts as special handle values, hence pointer-sized integers that are
// later cast to HANDLE.
constexpr std::intptr_t kPerMonitorAwareV2 = -4;
constexpr std::intptr_t kPerMonitorAware = -3;
constexpr int kProcessPerMonitorDpiAware = 2;

// GetProcAddress returns a generic pointer; the cast to the real signature is the lookup's point.
template <typename Fn>
Fn lookUp(const wchar_t* library, const char* name) {
  HMODULE module = GetModuleHandleW(library);
  // The library is not freed, since the returned pointer is kept and called later.
  if (module == nullptr) module = LoadLibraryW(library);
  if (module == nullptr) return nullptr;
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

ScalingFunctions systemScalingFunctions() {
  using SetContext = BOOL(WINAPI*)(HANDLE);
  using SetAwareness = HRESULT(WINAPI*)(int);
  using SetAware = BOOL(WINAPI*)();
  ScalingFunctions functions;
  if (auto fn = lookUp<SetContext>(L"user32.dll", "SetProcessDpiAwarenessContext")) {
    functions.setProcessDpiAwarenessContext = [fn](std::intptr_t context) {
      return fn(reinterpret_cast<HANDLE>(context)) != FALSE;
    };
  }
  if (auto fn = lookUp<SetAwareness>(L"shcore.dll", "SetProcessDpiAwareness")) {
    functions.setProcessDpiAwareness = [fn](int awareness) { return SUCCEEDED(fn(awareness)); };
  }
  if (auto fn = lookUp<SetAware>(L"user32.dll", "SetProcessDPIAware")) {
    functions.setProcessDpiAware = [fn] { return fn() != FALSE; };
  }
  return functions;
}

ScalingMode declareScalingMode(const ScalingFunctions& f) {
  // The first function present decides alone. If it refuses, as Windows does when the awareness
  // was already set, the older ones are not tried and the mode is reported as unchanged.
  if (f.setProcessDpiAwarenessContext) {
    if (f.setProcessDpiAwarenessContext(kPerMonitorAwareV2)) return ScalingMode::PerMonitorV2;
    if (f.setProcessDpiAwarenessContext(kPerMonitorAware)) return ScalingMode::PerMonitor;
    return ScalingMode::Unchanged;
  }
  if (f.setProcessDpiAwareness) {
    return f.setProcessDpiAwareness(kProcessPerMonitorDpiAware) ? ScalingMode::ShcorePerMonitor
                                                                : ScalingMode::Unchanged;
  }
  if (f.setProcessDpiAware) {
    return f.setProcessDpiAware() ? ScalingMode::SystemAware : ScalingMode::Unchanged;
  }
  return ScalingMode::Unchanged;
}

}  // namespace orvex::host::win
