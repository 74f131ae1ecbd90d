// The real main window of the sample installer's resources, created as the entry point does and
// driven with mouse messages at the pixels of the elements the frames published.
#include <windows.h>
#include <imm.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "app/config.h"
#include "app/factories.h"
#include "app/hit_rects.h"
#include "app/install_state.h"
#include "app/keyboard_focus.h"
#include "app/notices.h"
#include "app/setup_mode.h"
#include "app/system_settings.h"
#include "app/ui_state.h"
#include "app/window_messages.h"
#include "install/install_options.h"
#include "install/registration.h"
#include "payload/release_manifest.h"
#include "render/canvas.h"
#include "tests/support/message_boxes.h"
#include "tests/support/test_paths.h"
#include "tests/support/test_registry.h"
#include "tests/support/test_window.h"
#include "ui/frame.h"
#include "ui/ime_caret.h"
#include "ui/main_window.h"
#include "ui/options_panel.h"
#include "ui/window_proc.h"

namespace {

POINT Centre(const HitRect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

bool Drawn(const HitRect& r) { return r.right > r.left && r.bottom > r.top; }

// Tick at the start of the last window creation or press.
DWORD ActionStart = 0;

// The expiry of something set `ms` ahead during the last action: between its start and now
// (a loaded machine may take a while over the action itself).
::testing::AssertionResult ExpiresIn(DWORD expiry, DWORD ms) {
  const DWORD set = expiry - ms;
  if (set - ActionStart <= GetTickCount() - ActionStart) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "expires " << static_cast<int>(expiry - GetTickCount())
                                       << " ms from now, not " << ms << " ms after the action";
}

struct MainWindowTest : testing::Test {
  void SetUp() override {
    PrepareMainWindowClass();
    ASSERT_NE(redirected = RedirectCurrentUser(), nullptr);
    SetupMode = false;
    LoadSetupConfig();
    ASSERT_EQ(ConfigGet(L"发布", L"main_exe", L""), L"Lirvox.exe") << "sample resources missing";
    UiState = 0;
    LicenseOpen = OptionsPanelOpen = false;
    LicenseAgreed = true;
    InstallNotice = {};
    Hover = {};
    MouseLeaveArmed = DirFieldFocused = false;
  }
  void TearDown() override {
    if (MainWindow && IsWindow(MainWindow)) DestroyWindow(MainWindow);
    PumpFor(50);
    RestoreCurrentUser(redirected);
  }
  void Create() {
    ActionStart = GetTickCount();
    ASSERT_TRUE(CreateMainWindow(GetModuleHandleW(nullptr)));
    ASSERT_TRUE(Drawn(InstallButtonRect)) << "the first frame publishes the welcome page";
  }
  void Press(POINT p) {
    ActionStart = GetTickCount();
    SendMessageW(MainWindow, WM_LBUTTONDOWN, MK_LBUTTON, PixelOf(p));
    if (IsWindow(MainWindow)) SendMessageW(MainWindow, WM_LBUTTONUP, 0, PixelOf(p));
  }
  void Press(const HitRect& r) { Press(Centre(r)); }
  RECT WindowRect() {
    RECT r = {};
    GetWindowRect(MainWindow, &r);
    return r;
  }

  HKEY redirected = nullptr;
  MessageBoxWatcher boxes;
};

TEST_F(MainWindowTest, CreatedLayeredCentredAndDrawn) {
  Create();
  HDC screen = GetDC(nullptr);
  const float scale = std::max(1.0f, GetDeviceCaps(screen, LOGPIXELSX) / 96.0f);
  ReleaseDC(nullptr, screen);
  EXPECT_FLOAT_EQ(DpiScale, scale);

  wchar_t title[64] = {}, className[32] = {};
  GetWindowTextW(MainWindow, title, 64);
  GetClassNameW(MainWindow, className, 32);
  EXPECT_STREQ(title, L"Lirvox 安装程序");
  EXPECT_STREQ(className, L"ZvSetupWnd");
  EXPECT_TRUE(IsWindowVisible(MainWindow));
  EXPECT_EQ(GetWindowLongW(MainWindow, GWL_STYLE) & (WS_POPUP | WS_CAPTION | WS_THICKFRAME),
            WS_POPUP);
  EXPECT_EQ(GetWindowLongW(MainWindow, GWL_EXSTYLE) & (WS_EX_LAYERED | WS_EX_APPWINDOW),
            WS_EX_LAYERED | WS_EX_APPWINDOW);

  // The pointer's monitor's work area, the 420 x 400 card and its margin.
  POINT cursor;
  GetCursorPos(&cursor);
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof(monitor);
  GetMonitorInfoW(MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST), &monitor);
  const int width = static_cast<int>(scale * 440), height = static_cast<int>(scale * 420);
  const RECT& work = monitor.rcWork;
  const RECT r = WindowRect();
  EXPECT_EQ(r.left, work.left + (work.right - work.left - width) / 2);
  EXPECT_EQ(r.top, work.top + (work.bottom - work.top - height) / 2);
  EXPECT_EQ(r.right - r.left, width);
  EXPECT_EQ(r.bottom - r.top, height);

  DIBSECTION dib = {};
  ASSERT_EQ(GetObjectW(SurfaceBitmap, sizeof(dib), &dib), static_cast<int>(sizeof(dib)));
  EXPECT_EQ(dib.dsBmih.biWidth, static_cast<int>(scale * 440 + 0.5f));
  EXPECT_EQ(std::abs(dib.dsBmih.biHeight), static_cast<int>(scale * 550 + 0.5f));
  EXPECT_EQ(dib.dsBmih.biBitCount, 32);
  SetPixelV(SurfaceDC, 0, 0, RGB(1, 2, 3));
  GdiFlush();
  EXPECT_EQ(static_cast<const BYTE*>(dib.dsBm.bmBits)[0], 3) << "rows run top-down";
  EXPECT_EQ(GetCurrentObject(SurfaceDC, OBJ_BITMAP), SurfaceBitmap);
  EXPECT_NE(FrameTarget, nullptr);
  EXPECT_EQ(Canvas, FrameTarget);

  EXPECT_EQ(InstallDir, L"D:\\沃澜网络\\Lirvox");
  EXPECT_EQ(UiState, 0);
  EXPECT_FALSE(OptionsPanelOpen) << "the prefix has a drive D:";
  EXPECT_TRUE(InstallNotice.text.empty());
  EXPECT_EQ(ContentWidth, 420);
  EXPECT_EQ(ContentHeight, 400);
  EXPECT_LE(GetTickCount() - WindowCreatedTick, 10000u);
}

TEST_F(MainWindowTest, DefaultDirectoryOnAMissingDriveOpensThePanel) {
  const std::wstring from = L"install_root=D:\\沃澜网络";
  const size_t at = SetupConfig.find(from);
  ASSERT_NE(at, std::wstring::npos);
  SetupConfig.replace(at, from.size(), L"install_root=Q:\\Apps\\");
  Create();
  EXPECT_EQ(InstallDir, L"Q:\\Apps\\Lirvox");
  EXPECT_EQ(InstallNotice.text, L"电脑没有Q盘请修改");
  EXPECT_TRUE(ExpiresIn(InstallNotice.expiry, 3500));
  EXPECT_TRUE(OptionsPanelOpen);
  EXPECT_TRUE(ExpiresIn(DirFieldAttentionUntil, 1100)) << "the panel had to be opened";
  EXPECT_EQ(ContentHeight, 530);
  const RECT r = WindowRect();
  EXPECT_EQ(r.bottom - r.top, static_cast<int>(550 * DpiScale + 0.5f)) << "drawn at once";
}

TEST_F(MainWindowTest, InstallerStartsWhereTheProductIsInstalled) {
  const std::wstring scratch = ScratchDir(), installed = scratch + L"\\Apps\\Lirvox";
  ASSERT_EQ(SHCreateDirectoryExW(nullptr, installed.c_str(), nullptr), ERROR_SUCCESS);
  struct Case {
    std::wstring registered;
    std::wstring start;
  } cases[] = {
      {installed, installed},
      {installed + L"\\", installed},
      {scratch + L"\\Gone\\Lirvox", L"D:\\沃澜网络\\Lirvox"},  // removed since
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.registered));
    HKEY key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, UninstallKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, L"InstallLocation", 0, REG_SZ,
                   reinterpret_cast<const BYTE*>(c.registered.c_str()),
                   static_cast<DWORD>((c.registered.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    Create();
    EXPECT_EQ(UiState, 0);
    EXPECT_EQ(InstallDir, c.start);
    DestroyWindow(MainWindow);
    PumpFor(50);
  }
}

TEST_F(MainWindowTest, UninstallerTakesTheRegisteredDirectoryAndItsOwnColours) {
  HKEY key;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, UninstallKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const wchar_t location[] = L"E:\\Apps\\Lirvox";
  RegSetValueExW(key, L"InstallLocation", 0, REG_SZ, reinterpret_cast<const BYTE*>(location),
                 sizeof(location));
  RegCloseKey(key);
  SetupMode = true;
  ASSERT_TRUE(CreateMainWindow(GetModuleHandleW(nullptr)));
  EXPECT_EQ(UiState, 3);
  EXPECT_EQ(InstallDir, location);
  EXPECT_FALSE(OptionsPanelOpen) << "the uninstaller does not check the drive";
  EXPECT_TRUE(InstallNotice.text.empty());
  EXPECT_NEAR(PrimaryColor.r, 230 / 255.0, 1e-6);
  EXPECT_NEAR(PrimaryColor.g, 25 / 255.0, 1e-6);
  EXPECT_NEAR(PrimaryColor.b, 96 / 255.0, 1e-6);
  EXPECT_NEAR(SecondaryColor.g, 179 / 255.0, 1e-6);
  EXPECT_NEAR(SecondaryColor.b, 194 / 255.0, 1e-6);
  EXPECT_EQ(ContentWidth, 540) << "uninstall_window_width of the sample";
  const RECT r = WindowRect();
  EXPECT_EQ(r.right - r.left, static_cast<int>(560 * DpiScale));
}

TEST_F(MainWindowTest, InstallButtonRefusals) {
  Create();
  const std::wstring scratch = ScratchDir();
  ASSERT_TRUE(WriteBytes(scratch + L"\\file", "x"));
  const size_t longest = LongestReleaseEntry();
  ASSERT_GT(longest, 9u);
  // Exactly 260 once the longest release entry is joined to it.
  const std::wstring tooLong = scratch + L"\\" + std::wstring(259 - longest - scratch.size() - 1, L'a');

  struct Case {
    const char* what;
    std::wstring dir;
    bool agreementCleared;
    bool panelOpenBefore;
    std::wstring notice;
    bool panelOpenAfter;
    DWORD attention;  // ms of the field's blink, 0 for none
  } cases[] = {
      {"agreement cleared", scratch, true, false, L"请先勾选安装说明必看协议", false, 1400},
      {"missing drive", L"Q:\\沃澜网络\\Lirvox", false, false, L"电脑没有Q盘请修改", true, 1100},
      {"missing drive, panel open", L"Q:\\沃澜网络\\Lirvox", false, true, L"电脑没有Q盘请修改", true, 1400},
      {"network path", L"\\\\server\\share\\Lirvox", false, false, L"电脑没有\\盘请修改", true, 1100},
      {"below a file", scratch + L"\\file\\Lirvox", false, false, L"无法创建安装目录，请修改", true, 1100},
      {"path of 260", tooLong, false, false, L"安装路径过长，请改选更短的目录", true, 1100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetOptionsPanelOpen(MainWindow, c.panelOpenBefore);
    InstallNotice = {};
    DirFieldAttentionUntil = 0;
    InstallDir = c.dir;
    if (c.agreementCleared) {
      Press(AgreeCheckRect);
      EXPECT_FALSE(LicenseAgreed);
    }
    Press(InstallButtonRect);
    EXPECT_EQ(InstallNotice.text, c.notice);
    EXPECT_TRUE(ExpiresIn(InstallNotice.expiry, 3500));
    EXPECT_EQ(OptionsPanelOpen, c.panelOpenAfter);
    EXPECT_TRUE(ExpiresIn(DirFieldAttentionUntil, c.attention));
    EXPECT_EQ(UiState, 0);
    EXPECT_EQ(PayloadState.load(), 0) << "nothing was installed";
    if (c.agreementCleared) Press(AgreeCheckRect);
    EXPECT_TRUE(LicenseAgreed);
  }
  EXPECT_TRUE(FolderExists(tooLong)) << "the directory is created before its length is judged";
}

TEST_F(MainWindowTest, InstallButtonRefusedWhileTheProductRuns) {
  Create();
  InstallDir = ScratchDir() + L"\\Lirvox";
  ASSERT_EQ(SHCreateDirectoryExW(nullptr, InstallDir.c_str(), nullptr), ERROR_SUCCESS);
  const std::wstring program = InstallDir + L"\\Lirvox.exe";
  ASSERT_TRUE(CopyFileW(BuildPath(L"sample\\release\\Lirvox.exe").c_str(), program.c_str(), TRUE));
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  std::wstring commandLine = L"\"" + program + L"\"";
  ASSERT_TRUE(CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                             nullptr, InstallDir.c_str(), &startup, &process));
  WaitForInputIdle(process.hProcess, 10000);

  Press(InstallButtonRect);
  EXPECT_EQ(InstallNotice.text, L"Lirvox正在运行，请先关闭后再安装");
  EXPECT_FALSE(OptionsPanelOpen) << "nothing is wrong with the directory";
  EXPECT_EQ(UiState, 0);
  EXPECT_EQ(PayloadState.load(), 0);

  TerminateProcess(process.hProcess, 0);
  WaitForSingleObject(process.hProcess, 10000);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

TEST_F(MainWindowTest, CloseCrossAsksOnlyWhileInstalling) {
  Create();
  UiState = 1;  // as if an installation ran
  boxes.answer = IDNO;
  Press(CloseButtonRect);
  ASSERT_EQ(boxes.Texts(), std::vector<std::wstring>{L"退出安装|安装尚未完成，确定要退出吗？"});
  EXPECT_TRUE(IsWindow(MainWindow)) << "No keeps the installation running";

  boxes.answer = IDYES;
  Press(CloseButtonRect);
  EXPECT_FALSE(IsWindow(MainWindow)) << "Yes closes";
}

// A real installation whose install job fails its check of the unpacked files, with the exit
// question open while the jobs move on behind it.
TEST_F(MainWindowTest, ExitQuestionStandsAloneAndIsAnsweredForTheStateAtItsEnd) {
  Create();
  InstallDir = ScratchDir() + L"\\Lirvox";
  // A folder where a release file belongs: unpacking goes on, the install job then fails.
  ASSERT_EQ(SHCreateDirectoryExW(nullptr, (InstallDir + L"\\docs\\LICENSE.txt").c_str(), nullptr),
            ERROR_SUCCESS);
  const std::wstring question = L"退出安装|安装尚未完成，确定要退出吗？";
  const auto failure = [](const std::wstring& text) {
    return text.rfind(L"安装失败|", 0) == 0 && text.find(L"docs\\LICENSE.txt") != std::wstring::npos;
  };

  // Asked while unpacking, held until well after the unpacking ended, answered No: only then
  // does the install job start, and its failure box follows the question instead of covering it.
  Press(InstallButtonRect);
  ASSERT_EQ(UiState, 1);
  UpdateWindow(MainWindow);
  DWORD unpackedAt = 0;
  boxes.HoldWhile([&unpackedAt] {
    if (PayloadState.load() != 1) return true;
    if (!unpackedAt) unpackedAt = GetTickCount();
    return GetTickCount() - unpackedAt < 1500;
  });
  boxes.answer = IDNO;
  Press(CloseButtonRect);
  boxes.HoldWhile(nullptr);
  boxes.answer = IDOK;
  ASSERT_TRUE(IsWindow(MainWindow));
  ASSERT_TRUE(PumpUntil([&] { return boxes.Texts().size() >= 2 && UiState == 0; }, 60000));
  std::vector<std::wstring> texts = boxes.Texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], question);
  EXPECT_TRUE(failure(texts[1])) << Narrow(texts[1]);
  EXPECT_EQ(boxes.MostOpenAtOnce(), 1) << "no box opened over the question";

  // Asked while the retried install job runs, answered Yes after the job failed: the premise
  // is gone, so the window stays and shows the failure, again after the question.
  Press(InstallButtonRect);
  ASSERT_EQ(UiState, 1);
  UpdateWindow(MainWindow);
  boxes.HoldWhile([] { return InstallFailed.load() == 0; });
  boxes.answer = IDYES;
  Press(CloseButtonRect);
  boxes.HoldWhile(nullptr);
  boxes.answer = IDOK;
  ASSERT_TRUE(IsWindow(MainWindow)) << "Yes to a question the failure had made stale";
  ASSERT_TRUE(PumpUntil([&] { return boxes.Texts().size() >= 4 && UiState == 0; }, 60000));
  texts = boxes.Texts();
  ASSERT_EQ(texts.size(), 4u) << Narrow(texts.back());
  EXPECT_EQ(texts[2], question);
  EXPECT_TRUE(failure(texts[3])) << Narrow(texts[3]);
  EXPECT_EQ(boxes.MostOpenAtOnce(), 1);
  EXPECT_TRUE(IsWindow(MainWindow));
}

TEST_F(MainWindowTest, CloseCrossClosesAtOnceOnTheWelcomeAndFinishPages) {
  for (int state : {0, 2}) {
    Create();
    UiState = state;
    Press(CloseButtonRect);
    EXPECT_FALSE(IsWindow(MainWindow)) << state;
  }
  EXPECT_TRUE(boxes.Texts().empty());
}

void DrainMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
  }
}

// A bare WM_CLOSE from another program does not ask; Alt+F4 (the system menu's close) asks what
// the close cross asks.
TEST_F(MainWindowTest, SystemCloseNeverAsksButAltF4AsksLikeTheCross) {
  Create();
  UiState = 1;
  SendMessageW(MainWindow, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(MainWindow));
  EXPECT_TRUE(boxes.Texts().empty());
  DrainMessages();  // the destroyed window's WM_QUIT would end the next box at once

  Create();
  UiState = 1;
  boxes.answer = IDNO;
  SendMessageW(MainWindow, WM_SYSCOMMAND, SC_CLOSE, 0);
  ASSERT_EQ(boxes.Texts(), std::vector<std::wstring>{L"退出安装|安装尚未完成，确定要退出吗？"});
  EXPECT_TRUE(IsWindow(MainWindow));
  boxes.answer = IDYES;
  SendMessageW(MainWindow, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_FALSE(IsWindow(MainWindow));
  DrainMessages();

  Create();
  SendMessageW(MainWindow, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_FALSE(IsWindow(MainWindow)) << "on the welcome page it closes at once";
  EXPECT_EQ(boxes.Texts().size(), 1u);
}

// Sends one key press as the keyboard would, with Shift held when asked.
void Key(WPARAM key, bool shift = false) {
  BYTE state[256] = {};
  GetKeyboardState(state);
  state[VK_SHIFT] = shift ? 0x80 : 0;
  SetKeyboardState(state);
  SendMessageW(MainWindow, WM_KEYDOWN, key, 0);
  state[VK_SHIFT] = 0;
  SetKeyboardState(state);
  if (IsWindow(MainWindow)) UpdateWindow(MainWindow);
}

TEST_F(MainWindowTest, KeyboardAloneReachesAndUsesEveryElementOfTheWelcomePage) {
  LicenseAgreed = false;
  CreateDesktopShortcut = true;
  Create();
  EXPECT_TRUE(GetForegroundWindow() == MainWindow || GetActiveWindow() == MainWindow)
      << "shown active, so that the keys reach it";
  EXPECT_FALSE(FocusVisible) << "no focus cue before the keyboard is used";

  using F = FocusItem;
  const std::vector<F> closed = {F::kAgree, F::kNotesLink, F::kOptionsToggle, F::kClose, F::kInstall};
  for (F expected : closed) {
    Key(VK_TAB);
    EXPECT_EQ(FocusedItem, expected);
  }
  EXPECT_TRUE(FocusVisible);
  Key(VK_TAB, true);
  EXPECT_EQ(FocusedItem, F::kClose) << "Shift+Tab goes back";
  Key(VK_TAB);

  // Space and Enter act as a click would: the agreement, then the options panel.
  Key(VK_TAB);
  ASSERT_EQ(FocusedItem, F::kAgree);
  Key(VK_SPACE);
  EXPECT_TRUE(LicenseAgreed);
  Key(VK_TAB);
  Key(VK_TAB);
  ASSERT_EQ(FocusedItem, F::kOptionsToggle);
  Key(VK_RETURN);
  ASSERT_TRUE(OptionsPanelOpen);
  EXPECT_EQ(FocusedItem, F::kOptionsToggle) << "the panel opening keeps the focus";

  // Into the directory field, whose keys are its own, and on to the desktop option.
  Key(VK_TAB);
  EXPECT_EQ(FocusedItem, F::kDirField);
  EXPECT_TRUE(DirFieldFocused);
  const std::wstring before = InstallDir;
  SendMessageW(MainWindow, WM_CHAR, L'x', 0);
  Key(VK_SPACE);  // typed, not pressed: the WM_CHAR of a space goes to the field
  EXPECT_EQ(InstallDir, before + L"x");
  // Home and the arrows move the insertion point; what is typed goes there.
  Key(VK_HOME);
  SendMessageW(MainWindow, WM_CHAR, L'E', 0);
  EXPECT_EQ(InstallDir, L"E" + before + L"x");
  Key(VK_END);
  SendMessageW(MainWindow, WM_CHAR, 8, 0);
  EXPECT_EQ(InstallDir, L"E" + before);
  SendMessageW(MainWindow, WM_CHAR, 1, 0);  // Ctrl+A, then the original back
  for (wchar_t c : before) SendMessageW(MainWindow, WM_CHAR, c, 0);
  EXPECT_EQ(InstallDir, before);
  Key(VK_TAB);
  EXPECT_FALSE(DirFieldFocused) << "Tab leaves the field";
  Key(VK_TAB);
  ASSERT_EQ(FocusedItem, F::kDesktopOption);
  Key(VK_SPACE);
  EXPECT_FALSE(CreateDesktopShortcut);

  // The notes: opened from their link, scrolled with the keys, closed with Esc.
  for (int i = 0; i < 6 && FocusedItem != F::kNotesLink; ++i) Key(VK_TAB);
  ASSERT_EQ(FocusedItem, F::kNotesLink);
  Key(VK_RETURN);
  ASSERT_TRUE(LicenseOpen);
  EXPECT_EQ(FocusedItem, F::kNotesRead);
  if (LicenseScrollMax > 0) {
    Key(VK_NEXT);
    EXPECT_GT(LicenseScroll, 0);
    Key(VK_END);
    EXPECT_EQ(LicenseScroll, LicenseScrollMax);
    Key(VK_HOME);
    EXPECT_EQ(LicenseScroll, 0);
  }
  Key(VK_ESCAPE);
  EXPECT_FALSE(LicenseOpen);
  EXPECT_TRUE(IsWindow(MainWindow));

  // Esc on the welcome page does what the cross does.
  Key(VK_ESCAPE);
  EXPECT_FALSE(IsWindow(MainWindow));
  EXPECT_TRUE(boxes.Texts().empty());
  CreateDesktopShortcut = true;
  FocusVisible = false;
  FocusedItem = F::kNone;
}

// Magnifiers and screen readers follow the system caret, kept hidden at the drawn one.
TEST_F(MainWindowTest, AHiddenSystemCaretFollowsTheDirectoryFieldsCaret) {
  Create();
  SetOptionsPanelOpen(MainWindow, true);
  UpdateWindow(MainWindow);
  Press(DirFieldRect);
  ASSERT_TRUE(DirFieldFocused);
  SendMessageW(MainWindow, WM_CHAR, L'x', 0);
  UpdateWindow(MainWindow);
  POINT at = {};
  ASSERT_TRUE(GetCaretPos(&at));
  const ImePlacement expected = ImePlacementAt(DirFieldCaretPlace, DpiScale);
  EXPECT_EQ(at.x, expected.composition.x);
  EXPECT_EQ(at.y, expected.composition.y);
}

// "Show animations" off: two frames a second apart on the welcome page are the same picture
// (they differ with animations on: the bubbles float, the picture breathes).
TEST_F(MainWindowTest, ReducedMotionKeepsTheWelcomePageStill) {
  static BOOL animation;
  ClientAreaAnimationQuery = [](BOOL* enabled) {
    *enabled = animation;
    return TRUE;
  };
  const auto frame = [](DWORD tick) {
    DIBSECTION dib = {};
    GetObjectW(SurfaceBitmap, sizeof(dib), &dib);
    DrawFrameContent(tick);
    GdiFlush();
    const BYTE* bits = static_cast<const BYTE*>(dib.dsBm.bmBits);
    return std::string(reinterpret_cast<const char*>(bits), dib.dsBm.bmWidthBytes * dib.dsBm.bmHeight);
  };
  for (BOOL on : {TRUE, FALSE}) {
    animation = on;
    Create();
    EXPECT_EQ(ReducedMotion, !on);
    const DWORD tick = GetTickCount();
    const std::string first = frame(tick), second = frame(tick + 1000);
    EXPECT_EQ(first == second, !on) << (on ? "animations on" : "animations off");
    DestroyWindow(MainWindow);
    DrainMessages();
  }
  // The setting is read again when the system says it changed.
  animation = TRUE;
  Create();
  animation = FALSE;
  SendMessageW(MainWindow, WM_SETTINGCHANGE, SPI_SETCLIENTAREAANIMATION, 0);
  EXPECT_TRUE(ReducedMotion);
  ClientAreaAnimationQuery = [](BOOL* enabled) { return SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, enabled, 0); };
  ReducedMotion = false;
}

// A high-contrast theme: the page drawn in the system's colours, with no gradient behind text.
TEST_F(MainWindowTest, HighContrastDrawsWithTheSystemColours) {
  static BOOL on;
  HighContrastQuery = [](HIGHCONTRASTW* settings) {
    settings->dwFlags = on ? HCF_HIGHCONTRASTON : 0;
    return TRUE;
  };
  const auto pixelAt = [](int x, int y) {  // content DIPs to the surface's colour
    DIBSECTION dib = {};
    GetObjectW(SurfaceBitmap, sizeof(dib), &dib);
    GdiFlush();
    const int px = static_cast<int>(10 + x * DpiScale), py = static_cast<int>(10 + y * DpiScale);
    const BYTE* p = static_cast<const BYTE*>(dib.dsBm.bmBits) + py * dib.dsBm.bmWidthBytes + px * 4;
    return RGB(p[2], p[1], p[0]);
  };
  // How many pixels of the card have exactly the given colour.
  const auto count = [&](COLORREF colour) {
    int n = 0;
    for (int y = 0; y < 400; y += 2)
      for (int x = 0; x < 420; x += 2) n += pixelAt(x, y) == colour ? 1 : 0;
    return n;
  };
  const COLORREF window = GetSysColor(COLOR_WINDOW), text = GetSysColor(COLOR_WINDOWTEXT);
  for (BOOL state : {FALSE, TRUE}) {
    on = state;
    Create();
    ASSERT_EQ(HighContrast, state != FALSE);
    RenderFrame();
    // The empty left margin, top to bottom, in the window colour alone: no glow, no bubble.
    bool plain = true;
    for (int y = 40; y < 380; y += 4) plain = plain && pixelAt(14, y) == window;
    if (state) {
      EXPECT_TRUE(plain);
    }
    // Text, the cross and the borders in the text colour (the normal look has no pure one).
    EXPECT_EQ(count(text) > 100, state != FALSE) << count(text);
    DestroyWindow(MainWindow);
    DrainMessages();
  }
  HighContrastQuery = [](HIGHCONTRASTW* settings) {
    return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof(*settings), settings, 0);
  };
  HighContrast = false;
}

TEST_F(MainWindowTest, TheFocusRingIsDrawnOnlyForKeyboardUsers) {
  Create();
  FocusVisible = false;
  RenderFrame();
  const HitRect r = InstallButtonRect;
  // A point of the ring, just outside the button's left edge, in surface pixels.
  const int x = static_cast<int>(10 + (r.left - 3) * DpiScale), y = static_cast<int>(10 + ((r.top + r.bottom) / 2) * DpiScale);
  DIBSECTION dib = {};
  ASSERT_EQ(GetObjectW(SurfaceBitmap, sizeof(dib), &dib), static_cast<int>(sizeof(dib)));
  const auto pixel = [&] {
    GdiFlush();
    const BYTE* p = static_cast<const BYTE*>(dib.dsBm.bmBits) + y * dib.dsBm.bmWidthBytes + x * 4;
    return (p[0] << 16) | (p[1] << 8) | p[2];
  };
  const int without = pixel();
  FocusedItem = FocusItem::kInstall;
  FocusedScene = CurrentFocusScene();
  FocusVisible = true;
  RenderFrame();
  const int with = pixel();
  FocusVisible = false;
  RenderFrame();
  EXPECT_NE(with, without);
  EXPECT_EQ(pixel(), without) << "without the cue the page is drawn as before";
  FocusedItem = FocusItem::kNone;
}

// The alpha of surface pixel (x, y) of the last frame.
BYTE SurfaceAlpha(int x, int y) {
  DIBSECTION dib = {};
  if (GetObjectW(SurfaceBitmap, sizeof(dib), &dib) != static_cast<int>(sizeof(dib))) return 0;
  if (x < 0 || y < 0 || x >= dib.dsBm.bmWidth || y >= dib.dsBm.bmHeight) return 0;
  GdiFlush();
  return static_cast<const BYTE*>(dib.dsBm.bmBits)[y * dib.dsBm.bmWidthBytes + x * 4 + 3];
}

// The window moved to a monitor of 1.5 times the scale, as the system announces it.
TEST_F(MainWindowTest, DpiChangeRedrawsTheCardAtTheNewScale) {
  Create();
  const float before = DpiScale;
  const UINT dpi = static_cast<UINT>(before * 144 + 0.5f);  // 96 -> 144
  const float scale = dpi / 96.0f;
  const int width = static_cast<int>(440 * scale + 0.5f), height = static_cast<int>(420 * scale + 0.5f);

  SIZE asked = {};
  EXPECT_TRUE(SendMessageW(MainWindow, 0x02E4 /* WM_GETDPISCALEDSIZE */, dpi,
                           reinterpret_cast<LPARAM>(&asked)));
  EXPECT_EQ(asked.cx, width);
  EXPECT_EQ(asked.cy, height);

  const RECT old = WindowRect();
  RECT suggested = {old.left + 7, old.top + 5, old.left + 7 + width, old.top + 5 + height};
  SendMessageW(MainWindow, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
  EXPECT_FLOAT_EQ(DpiScale, scale);
  RECT r = WindowRect();
  EXPECT_EQ(r.left, suggested.left);
  EXPECT_EQ(r.top, suggested.top);
  EXPECT_EQ(r.right - r.left, width);
  EXPECT_EQ(r.bottom - r.top, height);

  // A surface for the new scale, tall enough for the open panel, drawn into at once.
  DIBSECTION dib = {};
  ASSERT_EQ(GetObjectW(SurfaceBitmap, sizeof(dib), &dib), static_cast<int>(sizeof(dib)));
  EXPECT_EQ(dib.dsBmih.biWidth, width);
  EXPECT_EQ(std::abs(dib.dsBmih.biHeight), static_cast<int>(550 * scale + 0.5f));
  EXPECT_EQ(GetCurrentObject(SurfaceDC, OBJ_BITMAP), SurfaceBitmap);
  ASSERT_NE(FrameTarget, nullptr);
  EXPECT_EQ(Canvas, FrameTarget);
  EXPECT_EQ(SurfaceAlpha(static_cast<int>(10 + 400 * scale), static_cast<int>(10 + 380 * scale)), 255)
      << "the card's lower right reaches the new size";
  EXPECT_LT(SurfaceAlpha(static_cast<int>(10 + 425 * scale), static_cast<int>(10 + 200 * scale)), 255)
      << "the shadow lies beyond it";

  // The pointer is mapped with the new scale against the rectangles the new frame published.
  const POINT agree = Centre(AgreeCheckRect);
  EXPECT_EQ(SendMessageW(MainWindow, WM_NCHITTEST, 0,
                         MAKELPARAM(r.left + static_cast<int>(10 + agree.x * scale + 0.5f),
                                    r.top + static_cast<int>(10 + agree.y * scale + 0.5f))),
            HTCLIENT);
  Press(AgreeCheckRect);
  EXPECT_FALSE(LicenseAgreed);
  Press(AgreeCheckRect);
  Press(CustomToggleRect);
  ASSERT_TRUE(OptionsPanelOpen);
  r = WindowRect();
  EXPECT_EQ(r.bottom - r.top, static_cast<int>(550 * scale + 0.5f));

  // And back: the panel stays open at the old scale.
  suggested = {r.left, r.top, r.left + static_cast<int>(440 * before + 0.5f),
               r.top + static_cast<int>(550 * before + 0.5f)};
  SendMessageW(MainWindow, WM_DPICHANGED, MAKEWPARAM(static_cast<UINT>(before * 96 + 0.5f), 0),
               reinterpret_cast<LPARAM>(&suggested));
  EXPECT_FLOAT_EQ(DpiScale, before);
  r = WindowRect();
  EXPECT_EQ(r.right - r.left, static_cast<int>(440 * before + 0.5f));
  EXPECT_EQ(r.bottom - r.top, static_cast<int>(550 * before + 0.5f));
  ASSERT_EQ(GetObjectW(SurfaceBitmap, sizeof(dib), &dib), static_cast<int>(sizeof(dib)));
  EXPECT_EQ(dib.dsBmih.biWidth, static_cast<int>(440 * before + 0.5f));
}

TEST_F(MainWindowTest, HoverTrackingAndDragAreas) {
  Create();
  SendMessageW(MainWindow, WM_MOUSEMOVE, 0, PixelOf(Centre(InstallButtonRect)));
  EXPECT_TRUE(Hover.install);
  EXPECT_TRUE(MouseLeaveArmed);
  SendMessageW(MainWindow, WM_MOUSEMOVE, 0, PixelOf(Centre(CloseButtonRect)));
  EXPECT_FALSE(Hover.install);
  EXPECT_TRUE(Hover.close);
  SendMessageW(MainWindow, WM_MOUSELEAVE, 0, 0);
  EXPECT_FALSE(Hover.close);
  EXPECT_FALSE(MouseLeaveArmed);

  Press(AgreeCheckRect);
  ASSERT_FALSE(LicenseAgreed);
  SendMessageW(MainWindow, WM_MOUSEMOVE, 0, PixelOf(Centre(InstallButtonRect)));
  EXPECT_FALSE(Hover.install) << "no hover look while the agreement is cleared";

  const RECT r = WindowRect();
  auto hitCode = [&](int px, int py) {
    return SendMessageW(MainWindow, WM_NCHITTEST, 0, MAKELPARAM(r.left + px, r.top + py));
  };
  const LPARAM button = PixelOf(Centre(InstallButtonRect));
  EXPECT_EQ(hitCode(LOWORD(button), HIWORD(button)), HTCLIENT);
  const LPARAM picture = PixelOf({210, 112});
  EXPECT_EQ(hitCode(LOWORD(picture), HIWORD(picture)), HTCAPTION);
  EXPECT_EQ(hitCode(3, 3), HTNOWHERE) << "the shadow margin";
}

TEST_F(MainWindowTest, WelcomePageToggles) {
  Create();
  Press(CustomToggleRect);
  EXPECT_TRUE(OptionsPanelOpen);
  EXPECT_EQ(ContentHeight, 530);
  EXPECT_TRUE(ExpiresIn(DirFieldAttentionUntil, 1100));
  RECT r = WindowRect();
  EXPECT_EQ(r.bottom - r.top, static_cast<int>(550 * DpiScale + 0.5f)) << "drawn at once";

  // Panel elements where a panel of this card puts them (the folder button inside the field).
  DirFieldRect = {30, 431, 390, 471};
  BrowseButtonRect = {348, 435, 380, 467};
  DesktopOptionRect = {30, 482, 160, 503};
  Vst3OptionRect = {180, 482, 290, 503};
  Press(POINT{100, 450});
  EXPECT_TRUE(DirFieldFocused);
  // The folder picker opens; cancelled, it leaves the directory as it was.
  const std::wstring dir = InstallDir;
  boxes.answer = IDCANCEL;
  Press(BrowseButtonRect);
  boxes.answer = IDOK;
  EXPECT_FALSE(DirFieldFocused) << "the folder button is not the field";
  ASSERT_EQ(boxes.Texts().size(), 1u);
  EXPECT_NE(boxes.Texts()[0].find(L"选择安装目录"), std::wstring::npos) << Narrow(boxes.Texts()[0]);
  EXPECT_EQ(InstallDir, dir);
  Press(DirFieldRect);
  Press(DesktopOptionRect);
  EXPECT_FALSE(DirFieldFocused) << "a press elsewhere takes the focus away";
  EXPECT_FALSE(CreateDesktopShortcut);
  Press(Vst3OptionRect);
  EXPECT_FALSE(InstallVst3);
  Press(DesktopOptionRect);
  Press(Vst3OptionRect);
  EXPECT_TRUE(CreateDesktopShortcut && InstallVst3);

  Press(CustomToggleRect);
  EXPECT_FALSE(OptionsPanelOpen);
  EXPECT_EQ(ContentHeight, 400);
  r = WindowRect();
  EXPECT_EQ(r.bottom - r.top, static_cast<int>(420 * DpiScale + 0.5f));
}

TEST_F(MainWindowTest, LicensePageOpensScrollsAndCloses) {
  Create();
  Press(LicenseLinkRect);
  ASSERT_TRUE(LicenseOpen);
  EXPECT_EQ(LicenseScroll, 0);

  // The wheel moves by 40 DIPs per message, whatever its delta; the page clamps when it draws.
  SendMessageW(MainWindow, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA * 3), 0);
  EXPECT_EQ(LicenseScroll, -40);
  SendMessageW(MainWindow, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
  SendMessageW(MainWindow, WM_MOUSEWHEEL, MAKEWPARAM(0, 0), 0);
  EXPECT_EQ(LicenseScroll, 40) << "a zero delta scrolls down";
  EXPECT_EQ(HoveredLicenseLink, -1);

  // Elements where the license page of this card puts them; no frame is drawn in between.
  LicensePanelRect = {1, 1, 419, 399};
  LicenseReadButtonRect = {130, 340, 290, 380};
  LicenseCloseRect = {380, 14, 404, 38};
  LicenseTrackRect = {404, 70, 410, 330};
  LicenseThumbRect = {404, 70, 410, 150};
  LicenseScrollMax = 520;
  Press(POINT{210, 63});  // the body, below the title bar
  EXPECT_TRUE(LicenseOpen);

  // A press beside the thumb centres it under the pointer, then the thumb follows the pointer.
  SendMessageW(MainWindow, WM_LBUTTONDOWN, MK_LBUTTON, PixelOf({407, 250}));
  EXPECT_TRUE(LicenseThumbDragging);
  EXPECT_EQ(GetCapture(), MainWindow);
  EXPECT_FLOAT_EQ(LicenseScroll, (250 - 70 - 40) / 180.0f * 520);
  SendMessageW(MainWindow, WM_MOUSEMOVE, MK_LBUTTON, PixelOf({407, 100}));
  EXPECT_FLOAT_EQ(LicenseScroll, 0) << "clamped at the top";
  SendMessageW(MainWindow, WM_MOUSEMOVE, MK_LBUTTON, PixelOf({407, 390}));
  EXPECT_FLOAT_EQ(LicenseScroll, 520) << "clamped at the end";
  SendMessageW(MainWindow, WM_LBUTTONUP, 0, PixelOf({407, 390}));
  EXPECT_FALSE(LicenseThumbDragging);
  EXPECT_EQ(GetCapture(), nullptr);

  // A press on the thumb keeps the position and grabs it where it was pressed.
  LicenseThumbRect = {404, 250, 410, 330};
  SendMessageW(MainWindow, WM_LBUTTONDOWN, MK_LBUTTON, PixelOf({407, 260}));
  EXPECT_FLOAT_EQ(LicenseScroll, 520);
  EXPECT_FLOAT_EQ(LicenseGrabOffset, 10);
  SendMessageW(MainWindow, WM_LBUTTONUP, 0, PixelOf({407, 260}));

  // The license cross lies inside the window's: only the page closes.
  Press(LicenseCloseRect);
  EXPECT_FALSE(LicenseOpen);
  EXPECT_TRUE(IsWindow(MainWindow));
  Press(LicenseLinkRect);
  Press(LicenseReadButtonRect);
  EXPECT_FALSE(LicenseOpen);
  const float scroll = LicenseScroll;
  SendMessageW(MainWindow, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
  EXPECT_EQ(LicenseScroll, scroll) << "no scrolling while the page is closed";
}

TEST_F(MainWindowTest, DirectoryFieldTakesTypedCharactersWhileFocused) {
  Create();
  Press(CustomToggleRect);
  ASSERT_EQ(DirFieldRect.top, 431) << "the drawn panel published its field";
  InstallDir = L"E:\\Lirvo";
  SendMessageW(MainWindow, WM_CHAR, L'x', 0);
  EXPECT_EQ(InstallDir, L"E:\\Lirvo") << "not focused";
  Press(POINT{100, 450});
  ASSERT_TRUE(DirFieldFocused);
  SendMessageW(MainWindow, WM_CHAR, L'x', 0);
  EXPECT_EQ(InstallDir, L"E:\\Lirvox");
  SendMessageW(MainWindow, WM_CHAR, 8, 0);
  SendMessageW(MainWindow, WM_CHAR, 8, 0);
  EXPECT_EQ(InstallDir, L"E:\\Lirv");
  LicenseOpen = true;
  SendMessageW(MainWindow, WM_CHAR, L'y', 0);
  EXPECT_EQ(InstallDir, L"E:\\Lirv") << "the license page takes no typing";
}

// Pinyin typed into the field is composed at its caret, which moves with the text.
TEST_F(MainWindowTest, InputMethodFollowsTheDirectoryFieldsCaret) {
  // Wine's DirectWrite finds "Microsoft YaHei" through a replacement under the real
  // HKEY_CURRENT_USER; without it no text is measured and the caret never moves. This case
  // touches no registration.
  RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
  Create();
  Press(CustomToggleRect);
  Press(POINT{100, 450});
  ASSERT_TRUE(DirFieldFocused);
  InstallDir = L"E:\\Lirvo";
  SendMessageW(MainWindow, WM_CHAR, L'x', 0);
  UpdateWindow(MainWindow);  // the repaint it asked for
  HIMC context = ImmGetContext(MainWindow);
  if (!context) GTEST_SKIP() << "no input context for the window";
  COMPOSITIONFORM form = {};
  ASSERT_TRUE(ImmGetCompositionWindow(context, &form));
  EXPECT_EQ(form.dwStyle, static_cast<DWORD>(CFS_POINT));
  ASSERT_TRUE(DirFieldCaretPlace.placed);
  EXPECT_EQ(form.ptCurrentPos.y, std::lround(10 + 440 * DpiScale)) << "the field's text line";
  EXPECT_EQ(form.ptCurrentPos.x, std::lround(10 + DirFieldCaretPlace.x * DpiScale));
  EXPECT_GT(DirFieldCaretPlace.x, 45 + 30) << "behind the text";
  CANDIDATEFORM candidate = {};
  ASSERT_TRUE(ImmGetCandidateWindow(context, 0, &candidate));
  EXPECT_EQ(candidate.dwStyle, static_cast<DWORD>(CFS_EXCLUDE));
  EXPECT_EQ(candidate.ptCurrentPos.x, form.ptCurrentPos.x);
  EXPECT_EQ(candidate.ptCurrentPos.y, std::lround(10 + 462 * DpiScale)) << "below the caret";

  const LONG before = form.ptCurrentPos.x;
  for (wchar_t c : std::wstring(L"沃澜网络")) SendMessageW(MainWindow, WM_CHAR, c, 0);
  UpdateWindow(MainWindow);
  ASSERT_TRUE(ImmGetCompositionWindow(context, &form));
  EXPECT_GT(form.ptCurrentPos.x, before + 30) << "moved with the caret";
  ImmReleaseContext(MainWindow, context);
}

TEST_F(MainWindowTest, LicensePageDrawnInTheWindow) {
  Create();
  Press(LicenseLinkRect);
  ASSERT_TRUE(LicenseOpen);
  RenderFrame();
  ASSERT_GT(LicenseScrollMax, 0) << "the sample's notes scroll";
  EXPECT_EQ(LicenseTrackRect.top, 84);
  for (int i = 0; i < 40; ++i)
    SendMessageW(MainWindow, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
  RenderFrame();
  EXPECT_EQ(LicenseScroll, LicenseScrollMax) << "clamped by the frame";
  EXPECT_EQ(LicenseThumbRect.bottom, LicenseTrackRect.bottom);
  ASSERT_FALSE(LicenseLinks.empty());

  const RECT r = WindowRect();
  auto hitCode = [&](POINT p) {
    const LPARAM pixel = PixelOf(p);
    return SendMessageW(MainWindow, WM_NCHITTEST, 0,
                        MAKELPARAM(r.left + LOWORD(pixel), r.top + HIWORD(pixel)));
  };
  EXPECT_EQ(hitCode({200, 40}), HTCAPTION) << "the title bar drags";
  EXPECT_EQ(hitCode({200, 200}), HTCLIENT) << "the body does not";
  EXPECT_EQ(hitCode(Centre(LicenseTrackRect)), HTCLIENT);

  Press(POINT{200, 200});
  EXPECT_TRUE(LicenseOpen) << "a press in the body";
  Press(POINT{0, 200});
  EXPECT_FALSE(LicenseOpen) << "a press outside the panel closes it";
}

TEST_F(MainWindowTest, UseNowStartsTheInstalledProgramAndCloses) {
  Create();
  InstallDir = ScratchDir() + L"\\沃澜 网络";
  ASSERT_EQ(SHCreateDirectoryExW(nullptr, InstallDir.c_str(), nullptr), ERROR_SUCCESS);
  const std::wstring program = InstallDir + L"\\Lirvox.exe";
  ASSERT_TRUE(CopyFileW(BuildPath(L"sample\\release\\Lirvox.exe").c_str(), program.c_str(), TRUE));
  UiState = 2;
  RenderFrame();
  ASSERT_TRUE(Drawn(UseNowButtonRect));

  Press(UseNowButtonRect);
  EXPECT_FALSE(IsWindow(MainWindow));
  HWND product = nullptr;
  PumpUntil([&] { return (product = FindWindowW(L"LirvoxSampleWnd", L"Lirvox")) != nullptr; },
            20000);
  ASSERT_NE(product, nullptr) << "the installed program did not start";
  DWORD pid = 0;
  GetWindowThreadProcessId(product, &pid);
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE, pid);
  ASSERT_NE(process, nullptr);
  wchar_t image[MAX_PATH] = {};
  DWORD size = MAX_PATH;
  QueryFullProcessImageNameW(process, 0, image, &size);
  EXPECT_EQ(_wcsicmp(image, program.c_str()), 0) << Narrow(image);
  TerminateProcess(process, 0);
  WaitForSingleObject(process, 10000);
  CloseHandle(process);
}

}  // namespace
