// The context-building thread on Windows: an 8 MiB reservation, its name, and refusals.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "shell/context_thread.h"

namespace orvex {
namespace {

using ::testing::EndsWith;
using ::testing::MatchesRegex;

TEST(ContextThreadWin, ReservesExactlyEightMebibytes) {
  ULONG_PTR low = 0, high = 0;
  // The body has to ask for the limits itself, since the call reports those of the calling thread.
  auto started = spawnAndJoin(kContextThreadName, kContextThreadStackBytes,
                              [&] { GetCurrentThreadStackLimits(&low, &high); });
  ASSERT_TRUE(started.has_value()) << started.error();
  // The limits span the whole reserved range, not just the committed pages, so the difference must
  // match the requested size exactly.
  EXPECT_EQ(high - low, kContextThreadStackBytes);
}

TEST(ContextThreadWin, RunsTheBodyOnAnotherThreadAndWaitsForIt) {
  DWORD bodyThread = 0;
  bool finished = false;
  // Plain variables are enough here: the body's writes happen before spawnAndJoin returns, because
  // it waits for the thread to end.
  auto started = spawnAndJoin(kContextThreadName, kContextThreadStackBytes, [&] {
    bodyThread = GetCurrentThreadId();
    finished = true;
  });
  ASSERT_TRUE(started.has_value()) << started.error();
  EXPECT_TRUE(finished);
  EXPECT_NE(bodyThread, GetCurrentThreadId());
}

TEST(ContextThreadWin, DescribesTheThreadByItsName) {
  using GetThreadDescriptionFn = HRESULT(WINAPI*)(HANDLE, PWSTR*);
  // Looked up at run time because older Windows lacks the function, and a direct import would keep
  // the test program from starting there. kernel32 is already loaded, so its handle needs no
  // release.
  auto getDescription = reinterpret_cast<GetThreadDescriptionFn>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription")));
  if (getDescription == nullptr) GTEST_SKIP() << "the system keeps no thread names";
  std::wstring name;
  auto started = spawnAndJoin(kContextThreadName, kContextThreadStackBytes, [&] {
    PWSTR description = nullptr;
    // The text is copied before the system's buffer is freed; on failure the pointer stays null,
    // which LocalFree accepts.
    if (SUCCEEDED(getDescription(GetCurrentThread(), &description))) name = description;
    LocalFree(description);
  });
  ASSERT_TRUE(started.has_value()) << started.error();
  // Widens character by character, which is right only while the name is plain ASCII.
  EXPECT_EQ(name, std::wstring(kContextThreadName.begin(), kContextThreadName.end()));
}

TEST(ContextThreadWin, RefusedReservationReportsTheSystemsReason) {
  // More address space than a process has: the system refuses the thread.
  constexpr std::size_t kImpossible = std::size_t{1} << 62;
  bool ran = false;
  auto started = spawnAndJoin(kContextThreadName, kImpossible, [&] { ran = true; });
  ASSERT_FALSE(started.has_value());
  // The body must not run on the calling thread as a substitute when no thread could be made.
  EXPECT_FALSE(ran);
  // The system's text, then the code (Windows' simple regular expressions have no classes).
  EXPECT_THAT(started.error(), MatchesRegex(".+ \\(os error \\d+\\)"));
}

TEST(OsErrorTextWin, IsTheSystemTextWithTheCodeAndNoLineBreak) {
  const std::string text = osErrorText(ERROR_FILE_NOT_FOUND);
  EXPECT_THAT(text, EndsWith(" (os error 2)"));
  // The text must be longer than the suffix alone, so a message has to stand before the code.
  EXPECT_GT(text.size(), std::string(" (os error 2)").size());
  EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
}

TEST(OsErrorTextWin, UnknownCodeStillNamesTheCode) {
  // 0x7fff0001 is 2147418113 in decimal. The expected ending has no leading space, so the code may
  // stand alone when the system has no text for it.
  EXPECT_THAT(osErrorText(0x7fff0001), EndsWith("(os error 2147418113)"));
}

}  // namespace
}  // namespace orvex
