// The check of the free text a user writes for the reason "其他原因".
#pragma once

#include <string>

struct FeedbackCheck {
  bool valid;
  std::wstring message;  // empty when valid
};

// Pure; any thread.
FeedbackCheck ValidateFeedbackText(const std::wstring& text);
