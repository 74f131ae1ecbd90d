/*
 * Strips blanks from the text, then runs a chain of checks on what is left and returns the message
 * of the first that fails. The matching against the pattern table comes last, on an ASCII
 * lower-cased copy, so the table's Latin entries must be written in lower case to match at all.
 */
#include "uninstall/feedback_validation.h"

namespace {

constexpr const wchar_t* kBlockedPatterns[] = {
    L"http://", L"https://", L"www.", L".com", L".cn",  L".net", L".top",
    L".vip",    L".xyz",     L"加微信", L"加qq", L"加群", L"威信", L"薇信",
    L"刷单",     L"兼职",      L"招商", L"代理", L"fuck", L"shit", L"傻逼"};

bool Ignored(wchar_t c) { return c == L'\t' || c == L'\n' || c == L'\r' || c == L' '; }
bool AsciiDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
bool AsciiLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

FeedbackCheck Invalid(const wchar_t* message) { return {false, message}; }

}  // namespace

FeedbackCheck ValidateFeedbackText(const std::wstring& text) {
  std::wstring compact;
  for (wchar_t c : text)
    if (!Ignored(c)) compact += c;
  // Must come before the loop below: with no characters the three flags would stay true and the
  // wrong message would be returned.
  if (compact.empty()) return Invalid(L"请填写卸载原因");

  bool allDigits = true, allLetters = true, allSame = true;
  for (wchar_t c : compact) {
    allDigits = allDigits && AsciiDigit(c);
    allLetters = allLetters && AsciiLetter(c);
    allSame = allSame && c == compact[0];
  }
  // Mixed input passes: "abc123" clears both flags, while "12 34" becomes "1234" and is refused.
  if (allDigits || allLetters) return Invalid(L"请输入文字描述，不要只填数字或字母");
  // Up to five repeats are accepted: five times "好" passes, six times is refused.
  if (allSame && compact.size() > 5) return Invalid(L"内容过于简单，请补充具体描述");

  for (wchar_t& c : compact)
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  for (const wchar_t* pattern : kBlockedPatterns)
    if (compact.find(pattern) != std::wstring::npos)
      return Invalid(L"内容包含违规信息，请修改后提交");
  return {true, L""};
}
