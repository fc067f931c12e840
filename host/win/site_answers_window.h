#pragma once

#include <windows.h>

#include <memory>

#include "host/win/profile_answers.h"

namespace orvex::host::win {

// The dialog's controls, for the tests that drive it.
inline constexpr int kSiteAnswersList = 201;
inline constexpr int kSiteAnswersReset = 202;
// What the dialog says beside the list: while it reads the answers, when there are none, and
// what went wrong.
inline constexpr int kSiteAnswersNote = 203;

// The answers the runtime keeps, as a modal dialog of the program over `owner`: each origin and
// what it was allowed or refused, with Reset for the selected answer and Close. Returns when the
// person closes it or its owner goes; what is still pending then settles into nothing.
void showSiteAnswers(HWND owner, std::shared_ptr<ProfileAnswers> answers);

}  // namespace orvex::host::win
