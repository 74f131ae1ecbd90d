/*
 * Covers the uninstall feedback form from the ticked reasons to the bytes that reach a server. The
 * first group of tests checks the pure steps with tables: composing the answer, encoding it,
 * building the body, splitting the base URL and counting days since installation. The fixtures
 * then redirect the current user's registry, so a test decides which install date is found, and
 * run the real submission thread against a local server. Expected strings are compared in full, so
 * a change in field order, version text or encoding shows up in several tests.
 */
#include "uninstall/feedback_request.h"

#include <winsock2.h>
#include <windows.h>

#include <utility>

#include <gtest/gtest.h>

#include "install/registration.h"
#include "tests/support/local_server.h"
#include "tests/support/machine_pace.h"
#include "tests/support/test_paths.h"
#include "tests/support/test_registry.h"

namespace {

// The position matters: a single preset answer is reported as its index plus one, and the last
// entry, index 7, is the one that free text can replace.
const wchar_t* const kReasons[8] = {L"RVC模型数量少",   L"变声延迟较高",   L"变声效果不够逼真",
                                    L"功能不够丰富",     L"语音合成价格偏贵", L"软件占用资源较高",
                                    L"安装或使用不方便", L"其他原因"};

// One preset reason travels as a bare code: {2} gives 3 and no text. Several reasons, or index 7
// in any combination, give code 0 and the labels joined by "；". Free text stands in for the last
// label when it is not empty and is dropped when index 7 is not ticked.
TEST(FeedbackForm, ComposesReasonCodeAndText) {
  struct Case {
    std::vector<int> selected;
    std::wstring freeText;
    int32_t code;
    std::wstring text;
  } cases[] = {
      {{2}, L"", 3, L""},
      {{0}, L"ignored", 1, L""},
      {{6}, L"", 7, L""},
      {{0, 7}, L"", 0, L"RVC模型数量少；其他原因"},
      {{7}, L"太卡了", 0, L"太卡了"},
      {{7}, L"", 0, L"其他原因"},
      {{1, 3}, L"", 0, L"变声延迟较高；功能不够丰富"},
      {{5, 1, 7}, L"x", 0, L"变声延迟较高；软件占用资源较高；x"},
  };
  for (const Case& c : cases) {
    bool selected[8] = {};
    // Flags lose the order of the list, so {5, 1, 7} comes out in index order: 1, 5, then the free
    // text.
    for (int i : c.selected) selected[i] = true;
    const FeedbackSubmission s = ComposeFeedback(selected, c.freeText, kReasons);
    EXPECT_EQ(s.reasonCode, c.code);
    EXPECT_EQ(s.reasonText, c.text);
  }
}

// Encoding works on UTF-8 bytes, so "；" becomes three escapes. A space must become %20, not the
// plus sign that form encoders often use, and a line break stays a single %0A.
TEST(FeedbackForm, PercentEncodesUtf8WithTheUnreservedSet) {
  EXPECT_EQ(PercentEncode(L"AZaz09-._~"), "AZaz09-._~");
  EXPECT_EQ(PercentEncode(L"a b&c=d+e/f?%"), "a%20b%26c%3Dd%2Be%2Ff%3F%25");
  EXPECT_EQ(PercentEncode(L"第一行\n二"), "%E7%AC%AC%E4%B8%80%E8%A1%8C%0A%E4%BA%8C");
  EXPECT_EQ(PercentEncode(L"；"), "%EF%BC%9B");
  EXPECT_EQ(PercentEncode(L"\U0001F600"), "%F0%9F%98%80");  // a surrogate pair as one character
  EXPECT_EQ(PercentEncode(L""), "");
}

TEST(FeedbackForm, BodyFieldsInOrder) {
  // An empty text drops the reason field altogether, while days is written even when it is 0.
  EXPECT_EQ(FeedbackBody({3, 4, L"", L""}, L"Win10 19045 x64", 0),
            "reason_type=3&rating=4&ver=5.51&os=Win10%2019045%20x64&days=0");
  EXPECT_EQ(FeedbackBody({0, 5, L"其他原因", L""}, L"Win11 22631 x64", 12),
            "reason_type=0&rating=5&reason=%E5%85%B6%E4%BB%96%E5%8E%9F%E5%9B%A0&ver=5.51"
            "&os=Win11%2022631%20x64&days=12");
}

// Windows 11 still reports version 10.0, so the build number decides: 22000 is Win11 and 21999 is
// Win10. Versions outside the known ones, including a major version of 11, fall back to plain
// "Win".
TEST(FeedbackForm, OperatingSystemNames) {
  struct Case {
    DWORD major, minor, build;
    const wchar_t* name;
  } cases[] = {
      {10, 0, 22000, L"Win11"}, {10, 0, 26100, L"Win11"}, {10, 0, 21999, L"Win10"},
      {6, 3, 9600, L"Win8.1"},  {6, 4, 0, L"Win8.1"},     {6, 2, 9200, L"Win8"},
      {6, 1, 7601, L"Win7"},    {6, 0, 6002, L"Vista"},   {5, 1, 2600, L"XP"},
      {5, 2, 3790, L"XP"},      {0, 0, 0, L"Win"},        {11, 0, 30000, L"Win"},
  };
  for (const Case& c : cases) EXPECT_STREQ(OsName(c.major, c.minor, c.build), c.name);

  const std::wstring os = OperatingSystemText();
  // The length test comes first because size() - 4 would wrap around on a shorter string and make
  // compare throw.
  EXPECT_TRUE(os.size() > 8 && os.compare(os.size() - 4, 4, L" x64") == 0) << Narrow(os);
}

// The scheme is matched without regard to case, and a missing one means http. The port defaults to
// 80 or 443, and a base path goes in front of the fixed one as it stands, so a trailing slash
// yields "//api.php".
TEST(FeedbackForm, SplitsTheBaseUrl) {
  struct Case {
    const wchar_t* url;
    bool send, secure;
    const wchar_t* host;
    INTERNET_PORT port;
    const wchar_t* path;
  } cases[] = {
      {L"", false, false, L"", 80, L""},
      {L"http://api.example", true, false, L"api.example", 80,
       L"/api.php?act=app_uninstall&app=10032"},
      {L"HTTP://api.example:8080", true, false, L"api.example", 8080,
       L"/api.php?act=app_uninstall&app=10032"},
      {L"https://api.example", true, true, L"api.example", 443,
       L"/api.php?act=app_uninstall&app=10032"},
      {L"HTTPS://api.example:8443/v2", true, true, L"api.example", 8443,
       L"/v2/api.php?act=app_uninstall&app=10032"},
      {L"api.example/base", true, false, L"api.example", 80,
       L"/base/api.php?act=app_uninstall&app=10032"},
      {L"http://127.0.0.1:5000/", true, false, L"127.0.0.1", 5000,
       L"//api.php?act=app_uninstall&app=10032"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.url));
    const FeedbackEndpoint e = SplitFeedbackUrl(c.url);
    EXPECT_EQ(e.send, c.send);
    // An empty base only promises that nothing is sent; the other columns of that row are fillers.
    if (!c.send) continue;
    EXPECT_EQ(e.secure, c.secure);
    EXPECT_EQ(e.host, c.host);
    EXPECT_EQ(e.port, c.port);
    EXPECT_EQ(e.path, c.path);
  }
}

TEST(FeedbackForm, BaseUrlOfTheBuildsApiHost) {
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"", L""},
      {L"api.example", L"http://api.example"},
      {L"127.0.0.1:8080", L"http://127.0.0.1:8080"},
      {L"https://api.example", L"https://api.example"},
      {L"HTTPS://api.example:8443", L"HTTPS://api.example:8443"},
      {L"http://api.example", L"http://api.example"},
  };
  for (const auto& [host, url] : cases) EXPECT_EQ(FeedbackBaseUrl(host), url) << Narrow(host);
  const FeedbackEndpoint secure = SplitFeedbackUrl(FeedbackBaseUrl(L"https://api.example"));
  EXPECT_TRUE(secure.secure);
  EXPECT_EQ(secure.port, 443);
  EXPECT_EQ(secure.host, L"api.example");
}

TEST(FeedbackForm, DaysFromTheInstallDate) {
  SYSTEMTIME now = {};
  now.wYear = 2025;
  now.wMonth = 3;
  now.wDay = 1;
  // Late in the evening on purpose: the count goes by calendar dates, so today's date must still
  // give 0 and not be rounded up to 1.
  now.wHour = 23;
  now.wMinute = 59;
  struct Case {
    const wchar_t* value;
    DWORD type;
    int days;
  } cases[] = {
      {L"20250301", REG_SZ, 0},      {L"20250228", REG_SZ, 1},   {L"20240301", REG_SZ, 365},
      {L"20240229", REG_SZ, 366},    {L"20250302", REG_SZ, 0},   // future
      {L"20250230", REG_SZ, 0},      {L"20251301", REG_SZ, 0},   // impossible dates
      {L"2025031", REG_SZ, 0},       {L"202503010", REG_SZ, 0},  {L"20250301", REG_EXPAND_SZ, 0},
      {L"2025-3-1", REG_SZ, 0},      {L"", REG_SZ, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.value));
    EXPECT_EQ(DaysFromInstallDate(c.value, c.type, now), c.days);
  }
}

// The registered value as the installer writes it, or as anything else.
struct RegisteredDateFixture : testing::Test {
  void SetUp() override {
    redirected = RedirectCurrentUser();
    ASSERT_NE(redirected, nullptr);
  }
  void TearDown() override { RestoreCurrentUser(redirected); }
  // The size is stored as given, in bytes, which lets a test register a string without its
  // terminator. A failed assertion leaves only this helper, not the calling test.
  void Write(DWORD type, const void* data, DWORD size) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, UninstallKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, L"InstallDate", 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
  }
  void WriteDaysAgo(int days) {
    SYSTEMTIME today;
    GetLocalTime(&today);
    FILETIME file;
    SystemTimeToFileTime(&today, &file);
    ULARGE_INTEGER ticks = {{file.dwLowDateTime, file.dwHighDateTime}};
    // FILETIME counts units of 100 ns, so one day is 86400 × 10,000,000 of them. No time zone is
    // applied in either direction, so the result stays a local date.
    ticks.QuadPart -= static_cast<ULONGLONG>(days) * 864000000000ULL;
    file = {ticks.LowPart, ticks.HighPart};
    SYSTEMTIME then;
    FileTimeToSystemTime(&file, &then);
    const std::wstring text = InstallDateText(then);
    Write(REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  }
  HKEY redirected = nullptr;
};

TEST_F(RegisteredDateFixture, DaysSinceInstall) {
  EXPECT_EQ(DaysSinceInstall(), 0);  // no key
  WriteDaysAgo(0);
  EXPECT_EQ(DaysSinceInstall(), 0);
  WriteDaysAgo(40);
  EXPECT_EQ(DaysSinceInstall(), 40);
  Write(REG_SZ, L"20200101", 16);  // no terminating zero stored
  // The date is fixed, so the exact count grows daily; only a lower bound can be checked.
  EXPECT_GT(DaysSinceInstall(), 365);
  const DWORD number = 20200101;
  // The digits are right but the type is not, so the value counts as absent.
  Write(REG_DWORD, &number, sizeof(number));
  EXPECT_EQ(DaysSinceInstall(), 0);
  // Also 16 bytes, but here seven digits and the terminator, so the length of the text decides,
  // not that of the data.
  Write(REG_SZ, L"2020010", 16);
  EXPECT_EQ(DaysSinceInstall(), 0);
}

struct FeedbackPostFixture : RegisteredDateFixture {};

TEST_F(FeedbackPostFixture, FormsCapturedByTheServer) {
  // The system text differs between machines, so the expected bodies are built from the same
  // functions.
  const std::string os = PercentEncode(OperatingSystemText());
  struct Case {
    int32_t code, rating;
    std::wstring text;
    int daysAgo;
    std::string body;
  } cases[] = {
      {3, 4, L"", 0, "reason_type=3&rating=4&ver=5.51&os=" + os + "&days=0"},
      {0, 2, L"RVC模型数量少；其他原因", 0,
       "reason_type=0&rating=2&reason=RVC%E6%A8%A1%E5%9E%8B%E6%95%B0%E9%87%8F%E5%B0%91"
       "%EF%BC%9B%E5%85%B6%E4%BB%96%E5%8E%9F%E5%9B%A0&ver=5.51&os=" + os + "&days=0"},
      {0, 5, L"第一行\n第二行", 0,
       "reason_type=0&rating=5&reason=%E7%AC%AC%E4%B8%80%E8%A1%8C%0A%E7%AC%AC%E4%BA%8C%E8%A1%8C"
       "&ver=5.51&os=" + os + "&days=0"},
      {1, 1, L"", 9, "reason_type=1&rating=1&ver=5.51&os=" + os + "&days=9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    // Registered before the thread starts, so the date is in place whenever the thread reads it.
    WriteDaysAgo(c.daysAgo);
    LocalServer server(false);
    ASSERT_TRUE(StartFeedbackThreadTo(server.Url(), c.code, c.rating, c.text));
    // The start call hands back no thread handle, so the server's side tells when the request is
    // over.
    ASSERT_TRUE(server.WaitFinished(15000));
    const std::string request = server.Request();
    // Searching backwards from position 0 can only match at the very start, so this tests a
    // prefix.
    EXPECT_EQ(request.rfind("POST /api.php?act=app_uninstall&app=10032 HTTP/1.1\r\n", 0), 0u)
        << request;
    EXPECT_NE(request.find("\r\nContent-Type: application/x-www-form-urlencoded\r\n"),
              std::string::npos);
    EXPECT_NE(request.find("\r\nUser-Agent: ZvSetup/1.0\r\n"), std::string::npos);
    EXPECT_NE(request.find("\r\nContent-Length: " + std::to_string(c.body.size()) + "\r\n"),
              std::string::npos);
    EXPECT_EQ(server.Body(), c.body);
  }
}

TEST_F(FeedbackPostFixture, ServerThatNeverAnswersIsGivenUpOnWithinSeconds) {
  LocalServer server(true);
  // The record is handed over to the thread and not deleted here, so it has to come from the heap.
  auto* record = new FeedbackSubmission{3, 4, L"", server.Url()};
  HANDLE thread = CreateThread(nullptr, 0, SubmitFeedback, record, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  // Three seconds per phase; a hang would be minutes.
  EXPECT_TRUE(WaitForObject(thread, 15000));
  CloseHandle(thread);
  EXPECT_TRUE(server.WaitFinished(5000));
  // The client must be the side that hung up, and the next check shows that it had sent its form
  // before doing so.
  EXPECT_TRUE(server.closedByClient);
  EXPECT_NE(server.Request().find("reason_type=3&rating=4"), std::string::npos);
}

TEST_F(FeedbackPostFixture, StartingNeverWaitsForTheRequest) {
  LocalServer server(true);
  ASSERT_TRUE(StartFeedbackThreadTo(server.Url(), 1, 5, L""));
  // Back at once although the server holds the request; the thread lets go by itself.
  EXPECT_FALSE(server.finished);
  // Also keeps the server object alive until the request has ended.
  EXPECT_TRUE(server.WaitFinished(15000));
}

TEST_F(FeedbackPostFixture, ClosedPortAndNoHostEndQuietly) {
  LocalServer server(false);
  const std::wstring url = server.Url();
  // The server was only needed for a port number; with its listener closed, a connection to that
  // URL finds nobody there. The second round uses an empty base, where there is no host to connect
  // to. In both the thread simply has to end.
  closesocket(server.listener);
  server.listener = INVALID_SOCKET;
  for (const std::wstring& base : {url, std::wstring()}) {
    auto* record = new FeedbackSubmission{2, 3, L"", base};
    HANDLE thread = CreateThread(nullptr, 0, SubmitFeedback, record, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_TRUE(WaitForObject(thread, 15000));
    CloseHandle(thread);
  }
}

}  // namespace
