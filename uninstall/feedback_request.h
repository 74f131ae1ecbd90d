// The uninstall feedback: one form POST to the maker's web API on a thread of its own, whose
// outcome nobody waits for.
#pragma once

#include <windows.h>
#include <winhttp.h>

#include <cstdint>
#include <string>

// Owned, and freed, by the thread that sends it.
struct FeedbackSubmission {
  int32_t reasonCode;       // 0 several or free-text reasons, 1..7 exactly one of the first seven
  int32_t rating;           // 1..5
  std::wstring reasonText;  // empty for reason codes 1..7
  std::wstring baseUrl;     // "http://" or "https://" + API host; empty sends nothing
};

// The reason code and text for the selected reasons (index 0..7, 7 is "其他原因") and the free
// text, from the reasons' texts in index order. The rating is left 0.
FeedbackSubmission ComposeFeedback(const bool selected[8], const std::wstring& freeText,
                                   const wchar_t* const reasonTexts[8]);

// UTF-8, with every byte outside A-Z a-z 0-9 "-" "." "_" "~" as "%" and two upper-case hex digits.
std::string PercentEncode(const std::wstring& text);

// The form body, one ASCII line, fields in their fixed order.
std::string FeedbackBody(const FeedbackSubmission& submission, const std::wstring& os, int days);

// "Win11", "Win10", "Win8.1", "Win8", "Win7", "Vista", "XP" or "Win".
const wchar_t* OsName(DWORD major, DWORD minor, DWORD build);
// Name, build number and "x64" or "x86", separated by blanks, of the running system.
std::wstring OperatingSystemText();

struct FeedbackEndpoint {
  bool send;     // false for an empty base URL
  bool secure;   // "https://"
  std::wstring host;
  INTERNET_PORT port;
  std::wstring path;  // prefix of the base URL + "/api.php?act=app_uninstall&app=" + id
};
FeedbackEndpoint SplitFeedbackUrl(const std::wstring& baseUrl);

// Whole days from an InstallDate value ("YYYYMMDD", REG_SZ) to `now`; 0 for any other value,
// an impossible date or a date in the future.
int DaysFromInstallDate(const std::wstring& value, DWORD type, const SYSTEMTIME& now);
// The same for the registered InstallDate and the local time now.
int DaysSinceInstall();

// The thread body: sends `record` (a FeedbackSubmission*) and frees it. Returns 0.
DWORD WINAPI SubmitFeedback(LPVOID record);

// Starts one detached thread sending to `baseUrl`; false when no thread could be started.
bool StartFeedbackThreadTo(const std::wstring& baseUrl, int32_t reasonCode, int32_t rating,
                           const std::wstring& reasonText);
// The base URL of a build's API host: empty stays empty (no request), a host given with
// "http://" or "https://" keeps its scheme, a bare host is plain HTTP.
std::wstring FeedbackBaseUrl(const std::wstring& apiHost);
// The same to the API host of this build.
void StartFeedbackThread(int32_t reasonCode, int32_t rating, const std::wstring& reasonText);
