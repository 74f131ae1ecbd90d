/*
 * Sends the answers given at uninstallation as one form POST through WinHTTP, on a background
 * thread. ComposeFeedback turns the choice among eight reasons into a code or a text.
 * StartFeedbackThread derives the base URL from ApiHost and passes a heap record to
 * SubmitFeedback, which owns it from then on and calls Send. Send splits the URL, adds the Windows
 * version and the days since installation, and makes the request. Failures are silent: the caller
 * can learn whether the thread started, but not whether anything arrived.
 */
#include "uninstall/feedback_request.h"

#include <cwchar>
#include <memory>

#include "app/build_settings.h"
#include "app/decimal_text.h"
#include "app/system_library.h"
#include "install/registration.h"

namespace {

constexpr wchar_t kApplicationId[] = L"10032";
constexpr wchar_t kVersion[] = L"5.51";
constexpr wchar_t kUserAgent[] = L"ZvSetup/1.0";
constexpr wchar_t kApiPath[] = L"/api.php?act=app_uninstall&app=";
constexpr wchar_t kHeader[] = L"Content-Type: application/x-www-form-urlencoded\r\n";
// Applies to each phase of the request separately, so the whole exchange can take longer than
// three seconds.
constexpr int kTimeoutMs = 3000;
// One day in FILETIME units of 100 nanoseconds: 86,400 seconds times 10,000,000.
constexpr ULONGLONG kFileTimeDay = 864000000000ULL;

bool StartsWithIgnoringCase(const std::wstring& text, const wchar_t* prefix) {
  const size_t n = wcslen(prefix);
  return text.size() >= n && _wcsnicmp(text.c_str(), prefix, n) == 0;
}

// Fails for dates that do not exist, such as month 13 or 30 February; DaysFromInstallDate relies
// on this for its range check.
bool ToFileTime(const SYSTEMTIME& time, ULONGLONG* ticks) {
  FILETIME file;
  if (!SystemTimeToFileTime(&time, &file)) return false;
  *ticks = (static_cast<ULONGLONG>(file.dwHighDateTime) << 32) | file.dwLowDateTime;
  return true;
}

// WinHTTP's calls, from the system folder's winhttp.dll; all null when it cannot be loaded.
struct HttpCalls {
  decltype(&WinHttpOpen) open;
  decltype(&WinHttpSetTimeouts) setTimeouts;
  decltype(&WinHttpConnect) connect;
  decltype(&WinHttpOpenRequest) openRequest;
  decltype(&WinHttpSetOption) setOption;
  decltype(&WinHttpSendRequest) sendRequest;
  decltype(&WinHttpReceiveResponse) receiveResponse;
  decltype(&WinHttpCloseHandle) closeHandle;
};

HttpCalls LoadHttp() {
  constexpr wchar_t kDll[] = L"winhttp.dll";
  HttpCalls calls = {
      ZV_SYSTEM_FUNCTION(kDll, WinHttpOpen),
      ZV_SYSTEM_FUNCTION(kDll, WinHttpSetTimeouts),
      ZV_SYSTEM_FUNCTION(kDll, WinHttpConnect),
      ZV_SYSTEM_FUNCTION(kDll, WinHttpOpenRequest),
      ZV_SYSTEM_FUNCTION(kDll, WinHttpSetOption),
      ZV_SYSTEM_FUNCTION(kDll, WinHttpSendRequest),
      ZV_SYSTEM_FUNCTION(kDll, WinHttpReceiveResponse),
      ZV_SYSTEM_FUNCTION(kDll, WinHttpCloseHandle),
  };
  const bool complete = calls.open && calls.setTimeouts && calls.connect && calls.openRequest &&
                        calls.setOption && calls.sendRequest && calls.receiveResponse &&
                        calls.closeHandle;
  // All or nothing: if one function is missing, the whole table is null, so Send needs to test
  // just one pointer before using the others.
  return complete ? calls : HttpCalls{};
}

// Points to the function table without owning it, so the table must outlive the handles; in Send
// it is declared before them. A unique_ptr does not call its deleter for null, so failed opens
// need no test here.
struct InternetCloser {
  const HttpCalls* http;
  void operator()(HINTERNET handle) const { http->closeHandle(handle); }
};
using Internet = std::unique_ptr<void, InternetCloser>;

void Send(const FeedbackSubmission& record) {
  const FeedbackEndpoint endpoint = SplitFeedbackUrl(record.baseUrl);
  // An empty base URL switches feedback off before any system information is gathered.
  if (!endpoint.send) return;
  const std::string body = FeedbackBody(record, OperatingSystemText(), DaysSinceInstall());

  // Without WinHTTP the feedback is dropped, like any failed request.
  const HttpCalls http = LoadHttp();
  if (!http.open) return;
  const InternetCloser closer = {&http};
  // Declared in this order so they close request, connection, root.
  Internet root(http.open(kUserAgent, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                          WINHTTP_NO_PROXY_BYPASS, 0),
                closer);
  if (!root) return;
  http.setTimeouts(root.get(), kTimeoutMs, kTimeoutMs, kTimeoutMs, kTimeoutMs);
  Internet connection(http.connect(root.get(), endpoint.host.c_str(), endpoint.port, 0), closer);
  if (!connection) return;
  Internet request(http.openRequest(connection.get(), L"POST", endpoint.path.c_str(), nullptr,
                                    WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                    endpoint.secure ? WINHTTP_FLAG_SECURE : 0),
                   closer);
  if (!request) return;
  // The receive time-out alone does not bound the wait for a server that accepts and never
  // answers; this option does.
  DWORD responseTimeout = kTimeoutMs;
  http.setOption(request.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &responseTimeout,
                 sizeof(responseTimeout));
  const DWORD length = static_cast<DWORD>(body.size());
  // Headers and body go out in this one call: the length is given both as the size of the data
  // passed and as the total, so no separate write follows. The cast is needed because the
  // parameter is not const. Waiting for the response keeps the handles open until the server has
  // answered or the time-out ends it.
  if (http.sendRequest(request.get(), kHeader, static_cast<DWORD>(wcslen(kHeader)),
                       const_cast<char*>(body.data()), length, length, 0))
    http.receiveResponse(request.get(), nullptr);  // status and body are of no interest
}

}  // namespace

// A single reason among the first seven is sent as its number, index 2 as code 3. Everything else
// gets code 0 and a text: indexes 0 and 3 give their two texts joined by "；", and index 7 alone
// gives the free text, or its own label when that is empty. With nothing selected the text is
// empty too, and FeedbackBody then leaves it out.
FeedbackSubmission ComposeFeedback(const bool selected[8], const std::wstring& freeText,
                                   const wchar_t* const reasonTexts[8]) {
  // "only" ends up as the last selected index, so it means something just when the count is 1.
  int count = 0, only = -1;
  for (int i = 0; i < 8; ++i)
    if (selected[i]) {
      ++count;
      only = i;
    }
  if (count == 1 && only < 7) return {only + 1, 0, L"", L""};

  std::wstring text;
  auto append = [&text](const std::wstring& part) {
    if (!text.empty()) text += L"；";
    text += part;
  };
  for (int i = 0; i < 7; ++i)
    if (selected[i]) append(reasonTexts[i]);
  if (selected[7]) append(freeText.empty() ? std::wstring(reasonTexts[7]) : freeText);
  return {0, 0, text, L""};
}

std::string PercentEncode(const std::wstring& text) {
  std::string utf8;
  // WideCharToMultiByte treats a length of 0 as an error, so empty text skips the conversion.
  if (!text.empty()) {
    const int length = static_cast<int>(text.size());
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    utf8.resize(size > 0 ? size : 0);
    if (size > 0)
      WideCharToMultiByte(CP_UTF8, 0, text.data(), length, utf8.data(), size, nullptr, nullptr);
  }
  static const char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  // The bytes must be unsigned: a negative char shifted right would index kHex out of range.
  // Unreserved characters pass unchanged; a blank, byte 0x20, becomes "%20", and "中" becomes its
  // three UTF-8 bytes, "%E4%B8%AD".
  for (unsigned char c : utf8) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '.' || c == '_' || c == '~') {
      encoded += static_cast<char>(c);
    } else {
      encoded += '%';
      encoded += kHex[c >> 4];
      encoded += kHex[c & 15];
    }
  }
  return encoded;
}

// Code 3, rating 0, no text, "Win10 19045 x64" and 12 days give
// "reason_type=3&rating=0&ver=5.51&os=Win10%2019045%20x64&days=12".
std::string FeedbackBody(const FeedbackSubmission& submission, const std::wstring& os, int days) {
  std::string body = "reason_type=" + std::to_string(submission.reasonCode) +
                     "&rating=" + std::to_string(submission.rating);
  if (!submission.reasonText.empty()) body += "&reason=" + PercentEncode(submission.reasonText);
  body += "&ver=" + PercentEncode(kVersion) + "&os=" + PercentEncode(os) +
          "&days=" + std::to_string(days);
  return body;
}

const wchar_t* OsName(DWORD major, DWORD minor, DWORD build) {
  // Windows 11 still reports major version 10, so the build number decides: 22000 and above is
  // Win11, 19045 is Win10.
  if (major == 10) return build >= 22000 ? L"Win11" : L"Win10";
  if (major == 6) {
    if (minor >= 3) return L"Win8.1";
    if (minor == 2) return L"Win8";
    if (minor == 1) return L"Win7";
    return L"Vista";
  }
  if (major == 5) return L"XP";
  return L"Win";
}

std::wstring OperatingSystemText() {
  // GetVersionEx answers what the manifest claims; the kernel's own call tells the truth.
  RTL_OSVERSIONINFOW version = {};
  version.dwOSVersionInfoSize = sizeof(version);
  using GetVersionCall = LONG(WINAPI*)(PRTL_OSVERSIONINFOW);
  auto getVersion = reinterpret_cast<GetVersionCall>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
  // If the call cannot be found, the version stays all zero and OsName falls through to plain
  // "Win".
  if (getVersion) getVersion(&version);

  SYSTEM_INFO system = {};
  // The native variant describes the machine itself; GetSystemInfo would report x86 to a 32-bit
  // process on 64-bit Windows.
  GetNativeSystemInfo(&system);
  const wchar_t* architecture =
      system.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64 ? L"x64" : L"x86";
  return std::wstring(OsName(version.dwMajorVersion, version.dwMinorVersion,
                             version.dwBuildNumber)) +
         L" " + DecimalText(version.dwBuildNumber) + L" " + architecture;
}

// After an https scheme, "host:8443/base" gives a secure endpoint with host "host", port 8443 and
// path "/base/api.php?act=app_uninstall&app=10032". Without a scheme the URL is taken as plain
// http.
FeedbackEndpoint SplitFeedbackUrl(const std::wstring& baseUrl) {
  FeedbackEndpoint endpoint = {false, false, L"", INTERNET_DEFAULT_HTTP_PORT, L""};
  if (baseUrl.empty()) return endpoint;
  endpoint.send = true;
  std::wstring rest = baseUrl;
  if (StartsWithIgnoringCase(rest, L"https://")) {
    endpoint.secure = true;
    endpoint.port = INTERNET_DEFAULT_HTTPS_PORT;
    rest.erase(0, 8);
  } else if (StartsWithIgnoringCase(rest, L"http://")) {
    rest.erase(0, 7);
  }
  // Searched once the scheme is gone, or its own slashes would be found. Without a slash the
  // position is npos and the substr below takes the whole rest as the host.
  const size_t slash = rest.find(L'/');
  std::wstring prefix = slash == std::wstring::npos ? L"" : rest.substr(slash);
  endpoint.host = rest.substr(0, slash);
  // Looked for in the host part alone, so a colon in the path is not taken for a port. A port
  // given here replaces the scheme's default.
  const size_t colon = endpoint.host.find(L':');
  if (colon != std::wstring::npos) {
    endpoint.port = static_cast<INTERNET_PORT>(wcstoul(endpoint.host.c_str() + colon + 1,
                                                       nullptr, 10));
    endpoint.host.resize(colon);
  }
  endpoint.path = prefix + kApiPath + kApplicationId;
  return endpoint;
}

int DaysFromInstallDate(const std::wstring& value, DWORD type, const SYSTEMTIME& now) {
  if (type != REG_SZ || value.size() != 8) return 0;
  // Digits are checked first because std::stoi throws on text that is no number. The eight digits
  // are four for the year, then two each for month and day.
  for (wchar_t c : value)
    if (c < L'0' || c > L'9') return 0;
  SYSTEMTIME installed = {};
  installed.wYear = static_cast<WORD>(std::stoi(value.substr(0, 4)));
  installed.wMonth = static_cast<WORD>(std::stoi(value.substr(4, 2)));
  installed.wDay = static_cast<WORD>(std::stoi(value.substr(6, 2)));
  ULONGLONG from = 0, to = 0;
  // The installation counts from midnight of its day and the division drops the remainder, so 47
  // hours after that midnight is 1 day. A date that does not exist or lies in the future gives 0.
  if (!ToFileTime(installed, &from) || !ToFileTime(now, &to) || to < from) return 0;
  return static_cast<int>((to - from) / kFileTimeDay);
}

int DaysSinceInstall() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, UninstallKeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return 0;
  // Room for eight digits and a terminator. A longer value makes the query fail, and the answer is
  // then 0 days.
  wchar_t buffer[16] = {};  // 32 bytes
  DWORD type = 0, size = sizeof(buffer);
  const LONG read = RegQueryValueExW(key, L"InstallDate", nullptr, &type,
                                     reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(key);
  if (read != ERROR_SUCCESS) return 0;
  // The stored size may or may not count a terminating zero.
  std::wstring value(buffer, wcsnlen(buffer, size / sizeof(wchar_t)));
  SYSTEMTIME now;
  GetLocalTime(&now);
  return DaysFromInstallDate(value, type, now);
}

// Takes ownership of the record, which must be a FeedbackSubmission made with new; it is freed
// when the thread function returns.
DWORD WINAPI SubmitFeedback(LPVOID record) {
  std::unique_ptr<FeedbackSubmission> submission(static_cast<FeedbackSubmission*>(record));
  Send(*submission);
  return 0;
}

bool StartFeedbackThreadTo(const std::wstring& baseUrl, int32_t reasonCode, int32_t rating,
                           const std::wstring& reasonText) {
  // The record holds its own copies of the strings, so the caller's may go while the thread runs.
  // It belongs to the thread once CreateThread succeeds; if that fails, it is deleted here.
  auto* record = new FeedbackSubmission{reasonCode, rating, reasonText, baseUrl};
  HANDLE thread = CreateThread(nullptr, 0, SubmitFeedback, record, 0, nullptr);
  if (!thread) {
    delete record;
    return false;
  }
  // Closing the handle does not stop the thread, but nobody can wait for it any more: if the
  // process ends first, the request is cut off.
  CloseHandle(thread);
  return true;
}

std::wstring FeedbackBaseUrl(const std::wstring& apiHost) {
  if (apiHost.empty() || StartsWithIgnoringCase(apiHost, L"http://") ||
      StartsWithIgnoringCase(apiHost, L"https://"))
    return apiHost;
  return L"http://" + apiHost;
}

// The thread starts even when ApiHost is empty; Send then returns at once.
void StartFeedbackThread(int32_t reasonCode, int32_t rating, const std::wstring& reasonText) {
  StartFeedbackThreadTo(FeedbackBaseUrl(ApiHost), reasonCode, rating, reasonText);
}
