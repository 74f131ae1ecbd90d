// Starts the built sample installer and checks what the entry point decides and shows.
#include <windows.h>

#include <gtest/gtest.h>

#include "app/resources.h"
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
  for (int i = 0; i < 200 && !state.found; ++i) {
    EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&state));
    if (!state.found) Sleep(50);
  }
  started.window = state.found;
  return started;
}

DWORD CloseAndWait(Started& started) {
  PostMessageW(started.window, WM_CLOSE, 0, 0);
  DWORD code = 12345;
  if (WaitForSingleObject(started.process.hProcess, 20000) == WAIT_OBJECT_0)
    GetExitCodeProcess(started.process.hProcess, &code);
  else
    TerminateProcess(started.process.hProcess, 99);
  CloseHandle(started.process.hThread);
  CloseHandle(started.process.hProcess);
  return code;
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

TEST(Entry, ModeDecidesTheWindowAndEndsWithCodeZero) {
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
      {uninstallerRenamed, L"/install", uninstallerWidth},
  };
  for (const Case& c : cases) {
    Started started = Start(c.exe, c.arguments);
    ASSERT_NE(started.window, nullptr) << Narrow(c.exe);
    EXPECT_EQ(OuterWidth(started.window), c.width) << Narrow(c.exe + L" " + c.arguments);
    wchar_t title[64] = {};
    GetWindowTextW(started.window, title, 64);
    EXPECT_STREQ(title, L"Lirvox 安装程序");
    EXPECT_EQ(CloseAndWait(started), 0u);
  }
}

}  // namespace
