// Starts the built sample installer and checks what the entry point decides and shows.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>

#include "app/resources.h"
#include "tests/support/machine_pace.h"
#include "tests/support/test_paths.h"

namespace {

struct Started {
  PROCESS_INFORMATION process{};
  HWND window = nullptr;
};

struct FindState {
  DWORD processId;
  HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM param) {
  auto* state = reinterpret_cast<FindState*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  wchar_t className[64] = {};
  GetClassNameW(window, className, 64);
  if (owner == state->processId && wcscmp(className, L"ZvSetupWnd") == 0) {
    state->found = window;
    return FALSE;
  }
  return TRUE;
}

Started Start(const std::wstring& exe, const std::wstring& arguments) {
  Started started;
  std::wstring commandLine = L"\"" + exe + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &started.process))
    return started;
  FindState state = {started.process.dwProcessId, nullptr};
  WaitUntil(
      [&] {
        EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&state));
        return state.found != nullptr;
      },
      10000, 50);
  started.window = state.found;
  return started;
}

// The exit code once the process has ended, or 12345 when it was still running after `waitMs`.
DWORD WaitForEnd(Started& started, DWORD waitMs) {
  DWORD code = 12345;
  if (WaitForObject(started.process.hProcess, waitMs))
    GetExitCodeProcess(started.process.hProcess, &code);
  else
    TerminateProcess(started.process.hProcess, 99);
  CloseHandle(started.process.hThread);
  CloseHandle(started.process.hProcess);
  return code;
}

DWORD CloseAndWait(Started& started) {
  PostMessageW(started.window, WM_CLOSE, 0, 0);
  return WaitForEnd(started, 20000);
}

int OuterWidth(HWND window) {
  RECT r = {};
  GetWindowRect(window, &r);
  return r.right - r.left;
}

float Scale() {
  HDC screen = GetDC(nullptr);
  float dpi = static_cast<float>(GetDeviceCaps(screen, LOGPIXELSX));
  ReleaseDC(nullptr, screen);
  return dpi < 96 ? 1.0f : dpi / 96.0f;
}

const std::wstring kInstaller = BuildPath(L"sample\\LirvoxSetup.exe");

// Closed before its last page, a run was cancelled by the user.
TEST(Entry, ModeDecidesTheWindowAndClosingEndsAsCancelled) {
  const int installerWidth = static_cast<int>(Scale() * (420 + 20));
  const int uninstallerWidth = static_cast<int>(Scale() * (540 + 20));
  std::wstring dir = ScratchDir();
  std::wstring renamed = dir + L"\\UnInstall.EXE";
  ASSERT_TRUE(CopyFileW(kInstaller.c_str(), renamed.c_str(), FALSE));
  std::wstring prefixed = dir + L"\\myuninstall.exe";
  ASSERT_TRUE(CopyFileW(kInstaller.c_str(), prefixed.c_str(), FALSE));
  // The embedded uninstaller has no installer in it, whatever its name.
  const std::string uninstaller = RcDataOfFile(kInstaller, 6);
  ASSERT_FALSE(uninstaller.empty());
  std::wstring uninstallerRenamed = dir + L"\\LirvoxSetup.exe";
  ASSERT_TRUE(WriteBytes(uninstallerRenamed, uninstaller));

  struct Case {
    std::wstring exe, arguments;
    int width;
  } cases[] = {
      {kInstaller, L"", installerWidth},
      {kInstaller, L"/uninstall /elevated", uninstallerWidth},
      {kInstaller, L"/UNINSTALL", installerWidth},
      {renamed, L"", uninstallerWidth},
      {prefixed, L"", installerWidth},
      {uninstallerRenamed, L"", uninstallerWidth},
      {uninstallerRenamed, L"/NORESTART", uninstallerWidth},
  };
  for (const Case& c : cases) {
    Started started = Start(c.exe, c.arguments);
    ASSERT_NE(started.window, nullptr) << Narrow(c.exe);
    EXPECT_EQ(OuterWidth(started.window), c.width) << Narrow(c.exe + L" " + c.arguments);
    wchar_t title[64] = {};
    GetWindowTextW(started.window, title, 64);
    EXPECT_STREQ(title, L"Lirvox 安装程序");
    EXPECT_EQ(CloseAndWait(started), 1602u);
  }
}

// Runs `arguments` to the end (a generous bound) and answers the exit code.
DWORD RunToEnd(const std::wstring& exe, const std::wstring& arguments) {
  Started started;
  std::wstring commandLine = L"\"" + exe + L"\" " + arguments;
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &started.process))
    return 12345;
  return WaitForEnd(started, 60000);
}

// Quiet runs answer without a box: nothing is shown, nothing installed.
TEST(Entry, CommandLineRefusedOrAnsweredWithoutABox) {
  struct Case {
    const wchar_t* arguments;
    DWORD code;
  } cases[] = {
      {L"/S /BOGUS", 1639},
      {L"/VERYSILENT /DIR=", 1639},
      {L"/S /?", 0},
      {L"/uninstall /S /NOVST3", 1639},  // the uninstaller takes no install options
  };
  for (const Case& c : cases) EXPECT_EQ(RunToEnd(kInstaller, c.arguments), c.code) << Narrow(c.arguments);
  // The embedded uninstaller, whatever its name, refuses what only the installer takes.
  const std::wstring uninstaller = ScratchDir() + L"\\LirvoxSetup.exe";
  ASSERT_TRUE(WriteBytes(uninstaller, RcDataOfFile(kInstaller, 6)));
  EXPECT_EQ(RunToEnd(uninstaller, L"/S /DIR=C:\\x"), 1639u);
  EXPECT_EQ(RunToEnd(uninstaller, L"/S /install"), 1639u);
}

// A second setup of the product while one runs: refused, a quiet one with 1618, an interactive
// one after bringing the first window to the front; the elevated copy a setup starts is let in.
TEST(Entry, OneSetupOfTheProductAtATime) {
  Started first = Start(kInstaller, L"");
  ASSERT_NE(first.window, nullptr);
  EXPECT_EQ(RunToEnd(kInstaller, L"/S"), 1618u);
  EXPECT_EQ(RunToEnd(kInstaller, L""), 1618u);
  Started elevated = Start(kInstaller, L"/uninstall /elevated");
  EXPECT_NE(elevated.window, nullptr) << "the elevated copy was refused";
  if (elevated.window) {
    EXPECT_EQ(CloseAndWait(elevated), 1602u);
  }
  EXPECT_EQ(CloseAndWait(first), 1602u);
  // The lock goes with its process.
  Started again = Start(kInstaller, L"");
  ASSERT_NE(again.window, nullptr);
  EXPECT_EQ(CloseAndWait(again), 1602u);
}

// A window of the test's own in front of everything, as another program's would be.
HWND ShowOwnWindow() {
  HWND own = CreateWindowExW(0, L"Static", L"entry test", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100,
                             nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (own) SetForegroundWindow(own);
  return own;
}

// Messages of the test's own window, so that the system can hand the foreground on.
bool PumpedUntil(const std::function<bool()>& done) {
  return WaitUntil(
      [&] {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        return done();
      },
      20000, 50);
}

// The second start of an interactive setup while one runs shows the running one instead,
// covered by another window or minimised, and ends with 1618.
TEST(Entry, ASecondInteractiveStartBringsTheFirstWindowToTheFront) {
  Started first = Start(kInstaller, L"");
  ASSERT_NE(first.window, nullptr);
  for (const bool minimised : {false, true}) {
    HWND own = ShowOwnWindow();
    ASSERT_NE(own, nullptr);
    ASSERT_TRUE(PumpedUntil([&] { return GetForegroundWindow() == own; }))
        << "the test's own window did not come to the front";
    if (minimised) {
      ShowWindow(first.window, SW_MINIMIZE);
      ASSERT_TRUE(PumpedUntil([&] { return IsIconic(first.window) != FALSE; }));
    }
    EXPECT_EQ(RunToEnd(kInstaller, L""), 1618u) << minimised;
    EXPECT_TRUE(PumpedUntil([&] {
      return GetForegroundWindow() == first.window && !IsIconic(first.window);
    })) << "minimised: " << minimised;
    DestroyWindow(own);
  }
  EXPECT_EQ(CloseAndWait(first), 1602u);
}

}  // namespace
