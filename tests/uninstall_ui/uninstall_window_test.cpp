// The uninstaller's real window with the sample resources, driven by mouse, key and character
// messages at the elements its frames published.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/config.h"
#include "app/factories.h"
#include "app/hit_rects.h"
#include "app/install_state.h"
#include "app/keyboard_focus.h"
#include "app/notices.h"
#include "app/setup_mode.h"
#include "app/ui_state.h"
#include "app/window_messages.h"
#include "render/canvas.h"
#include "tests/support/local_server.h"
#include "tests/support/message_boxes.h"
#include "tests/support/test_paths.h"
#include "tests/support/test_registry.h"
#include "tests/support/test_window.h"
#include "ui/main_window.h"
#include "ui/window_geometry.h"
#include "ui/window_proc.h"
#include "uninstall/feedback_request.h"
#include "uninstall/removal.h"
#include "uninstall_ui/feedback_page.h"
#include "uninstall_ui/feedback_text.h"

namespace {

// Creates the uninstaller's window and drives it with messages sent straight to its procedure,
// then checks the globals that its handlers change. Each press aims at a rectangle published by
// the last drawn frame, so a page must be painted before its elements can be pressed; the
// fixture's Press and Type therefore end with a repaint. SetUp resets the shared state before
// creating the window, and TearDown destroys the window before the registry redirection ends. Most
// steps finish inside the sent message; the feedback request and the timed removal need an
// explicit wait.
POINT Centre(const HitRect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// Returns a marker text when the clipboard cannot be opened, so that a failure is not taken for an
// empty clipboard; an empty result means that it holds no Unicode text. The characters are copied
// before the clipboard closes, because the memory belongs to it.
std::wstring ClipboardText() {
  std::wstring text;
  if (!OpenClipboard(nullptr)) return L"<no clipboard>";
  if (HANDLE memory = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* data = static_cast<const wchar_t*>(GlobalLock(memory))) {
      text = data;
      GlobalUnlock(memory);
    }
  }
  CloseClipboard();
  return text;
}

void SetClipboardText(const std::wstring& text) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  // Counts the terminating null as well: the nine characters of "untouched" need 10 * 2 = 20
  // bytes.
  const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  memcpy(GlobalLock(memory), text.c_str(), bytes);
  GlobalUnlock(memory);
  // Once this succeeds the system owns the memory, so it is not freed here.
  SetClipboardData(CF_UNICODETEXT, memory);
  CloseClipboard();
}

struct UninstallWindow : testing::Test {
  void SetUp() override {
    PrepareMainWindowClass();
    ASSERT_NE(redirected = RedirectCurrentUser(), nullptr);
    SetupMode = true;
    LoadSetupConfig();
    // The tests build on the sample configuration, so another or absent one stops them here
    // instead of in later checks.
    ASSERT_EQ(ConfigGet(L"基本信息", L"name", L""), L"Lirvox") << "sample resources missing";
    // Starts from a different state, so the 3 asserted after creation must have been set by
    // creating the window.
    UiState = 0;
    UninstallPage = 0;
    FeedbackEditorOpen = FeedbackFocused = FeedbackSelecting = false;
    for (bool& r : ReasonSelected) r = false;
    StarRating = 0;
    FeedbackText.clear();
    FeedbackCaret = FeedbackAnchor = 0;
    FeedbackError.clear();
    UninstallNotice = {};
    Hover = {};
    CloseButtonRect = {};
    ASSERT_TRUE(CreateMainWindow(GetModuleHandleW(nullptr)));
    ASSERT_EQ(UiState, 3);
    ASSERT_GT(SubmitButtonRect.right, 0) << "the first frame shows the feedback page";
  }
  void TearDown() override {
    // Several tests end with the window already closed by a press or by Esc.
    if (MainWindow && IsWindow(MainWindow)) DestroyWindow(MainWindow);
    PumpFor(50);
    RestoreCurrentUser(redirected);
    SetupMode = false;
  }
  // A press and release, then the frame that publishes what the press showed.
  void Press(POINT p) {
    SendMessageW(MainWindow, WM_LBUTTONDOWN, MK_LBUTTON, PixelOf(p));
    // The press alone can close the window, as "继续使用" does; then there is nothing left to release
    // on or to paint.
    if (!IsWindow(MainWindow)) return;
    SendMessageW(MainWindow, WM_LBUTTONUP, 0, PixelOf(p));
    // Paints at once if anything was invalidated, so the rectangles of the new state are published
    // before the caller's next press.
    UpdateWindow(MainWindow);
  }
  // The centre is worked out before the first message is sent, so it stays the same even if a
  // frame rewrites the rectangle r refers to.
  void Press(const HitRect& r) { Press(Centre(r)); }
  // Sends characters without key presses. Control characters stand for their Ctrl combinations:
  // \x01 is Ctrl+A, \x03 Ctrl+C and \x16 Ctrl+V.
  void Type(const std::wstring& text) {
    for (wchar_t c : text) SendMessageW(MainWindow, WM_CHAR, c, 1);
    UpdateWindow(MainWindow);
  }
  // A sent WM_KEYDOWN does not change the thread's key state, so Shift is put there by hand, 0x80
  // being the bit for a held key, and taken out again so that later keys are not shifted. Nothing
  // is repainted here; callers that need the new frame call UpdateWindow.
  void Key(WPARAM key, bool shift = false) {
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(keys);
    SendMessageW(MainWindow, WM_KEYDOWN, key, 1);
    keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
  }
  HKEY redirected = nullptr;
  MessageBoxWatcher boxes;
};

TEST_F(UninstallWindow, SubmitAsksForAReasonThenARating) {
  Press(SubmitButtonRect);
  EXPECT_EQ(UninstallNotice.text, L"请先选择卸载原因");
  // The subtraction is unsigned, so an expiry already past would wrap to a huge number and fail
  // too: the notice must still be showing and have at most 2400 ms left.
  EXPECT_LE(UninstallNotice.expiry - GetTickCount(), 2400u);
  Press(ReasonRects[1]);
  EXPECT_TRUE(ReasonSelected[1]);
  Press(SubmitButtonRect);
  EXPECT_EQ(UninstallNotice.text, L"请先点亮星级评价");
  // Index 2 gives a rating of 3. Pressing the star that equals the current rating clears it, while
  // a different star sets a new one.
  Press(StarRects[2]);
  EXPECT_EQ(StarRating, 3);
  Press(StarRects[2]);
  EXPECT_EQ(StarRating, 0) << "the lit third star clears the rating";
  Press(StarRects[4]);
  EXPECT_EQ(StarRating, 5);
  Press(SubmitButtonRect);
  EXPECT_EQ(UninstallPage, 1);
  EXPECT_GT(KeepUsingRect.right, 0) << "the retention page is drawn";
  Press(KeepUsingRect);
  EXPECT_FALSE(IsWindow(MainWindow)) << "继续使用 ends the uninstaller";
  EXPECT_FALSE(CleanupPending);
}

TEST_F(UninstallWindow, OtherReasonTextIsKeptByCancelAndDiscardedByDeselecting) {
  // Selecting reason 7 is what opens the text editor; the other reasons only toggle.
  Press(ReasonRects[7]);
  ASSERT_TRUE(FeedbackEditorOpen);
  EXPECT_TRUE(FeedbackFocused);
  Type(L"希望更好");
  EXPECT_EQ(FeedbackText, L"希望更好");
  // Index 0 is the cancel button and index 1 the editor's cross; both close the editor without
  // checking the text.
  Press(EditorCloseRects[0]);
  EXPECT_FALSE(FeedbackEditorOpen);
  EXPECT_FALSE(FeedbackFocused);
  EXPECT_EQ(FeedbackText, L"希望更好");
  EXPECT_TRUE(ReasonSelected[7]);
  Press(ReasonRects[0]);  // another reason leaves the text alone
  EXPECT_EQ(FeedbackText, L"希望更好");
  Press(ReasonRects[7]);
  EXPECT_FALSE(ReasonSelected[7]);
  EXPECT_EQ(FeedbackText, L"");
  Press(ReasonRects[7]);
  EXPECT_TRUE(FeedbackEditorOpen);
  EXPECT_EQ(FeedbackText, L"") << "the editor opens empty again";
}

TEST_F(UninstallWindow, DigitsOnlyTextReopensTheEditorAndEmptyTextIsAccepted) {
  Press(ReasonRects[7]);
  Type(L"12345");
  Press(EditorConfirmRect);
  EXPECT_TRUE(FeedbackEditorOpen) << "确定 validates";
  EXPECT_EQ(FeedbackError, L"请输入文字描述，不要只填数字或字母");
  // Sends no character at all, so the digits stay in the box; the caret at 5 further down depends
  // on that.
  Type(L"");
  Press(EditorCloseRects[1]);
  EXPECT_FALSE(FeedbackEditorOpen);
  EXPECT_TRUE(IsWindow(MainWindow)) << "the editor's cross closes only the editor";
  Press(StarRects[3]);
  // Cleared so that the same message appearing again can only come from the submission. The star
  // pressed before it gets the submission past the missing-rating notice.
  FeedbackError.clear();
  Press(SubmitButtonRect);
  EXPECT_TRUE(FeedbackEditorOpen);
  EXPECT_EQ(FeedbackError, L"请输入文字描述，不要只填数字或字母");
  // The caret is put behind the last of the five digits, with nothing selected.
  EXPECT_EQ(FeedbackCaret, 5);
  EXPECT_EQ(FeedbackAnchor, 5);
  EXPECT_EQ(UninstallPage, 0);
  // Emptied, the text is no longer checked. The reopened editor takes keys after a press.
  Press(FeedbackBoxRect);
  EXPECT_TRUE(FeedbackFocused);
  // Character 8 is Backspace. The press in the middle of the box lands beyond the short text, so
  // the caret is at its end and five strokes remove all five digits.
  for (int i = 0; i < 5; ++i) SendMessageW(MainWindow, WM_CHAR, 8, 1);
  EXPECT_EQ(FeedbackText, L"");
  Press(EditorCloseRects[0]);
  Press(SubmitButtonRect);
  EXPECT_EQ(UninstallPage, 1);
}

TEST_F(UninstallWindow, WindowCrossOutsideTheEditorCrossEnds) {
  Press(ReasonRects[7]);
  ASSERT_TRUE(FeedbackEditorOpen);
  // The two crosses overlap. In a 540 by 400 frame the window's reaches to 526, 44 and the
  // editor's only to 520, 40, so this corner point belongs to the window's alone.
  const POINT inClose = {CloseButtonRect.right - 1, CloseButtonRect.bottom - 1};
  ASSERT_FALSE(HitRectContains(EditorCloseRects[1], inClose));
  Press(inClose);
  EXPECT_FALSE(IsWindow(MainWindow));
}

TEST_F(UninstallWindow, KeysAndTheRealClipboard) {
  Press(ReasonRects[7]);
  Type(L"hello");
  // Shift+Left moves the caret and leaves the anchor: from 5 two steps give 3, and the selection
  // between them is "lo".
  Key(VK_LEFT, true);
  Key(VK_LEFT, true);
  EXPECT_EQ(FeedbackCaret, 3);
  EXPECT_EQ(FeedbackAnchor, 5);
  Type(L"\x03");
  EXPECT_EQ(ClipboardText(), L"lo");
  Key(VK_LEFT);
  EXPECT_EQ(FeedbackCaret, 3) << "Left collapses to the start";
  EXPECT_EQ(FeedbackAnchor, 3);
  // A known text is placed first, so a copy made without a selection would show as a change.
  SetClipboardText(L"untouched");
  Type(L"\x03");
  EXPECT_EQ(ClipboardText(), L"untouched") << "nothing selected, nothing copied";
  SetClipboardText(L"  world \r\n");
  // Selects everything, then pastes over it. The spaces and the line break around the word are
  // trimmed.
  Type(L"\x01\x16");
  EXPECT_EQ(FeedbackText, L"world");
  SetClipboardText(std::wstring(150, L'p'));
  Type(L"\x01\x16");
  // A paste that is too long is cut to the limit of 100 characters and not refused as a whole.
  EXPECT_EQ(FeedbackText, std::wstring(100, L'p'));
  Type(L"q");
  EXPECT_EQ(FeedbackText.size(), 100u) << "the 101st character is refused";
}

// The feedback, the editor and the retention page with the keyboard alone.
TEST_F(UninstallWindow, KeyboardAloneGoesThroughTheFeedbackAndRetentionPages) {
  using F = FocusItem;
  // Key does not paint, so each Tab is followed by a frame.
  const auto tab = [&](bool back = false) {
    Key(VK_TAB, back);
    UpdateWindow(MainWindow);
  };
  // Tab lands on index 1, and Shift+Tab then steps back to index 0, which Space selects.
  tab();
  EXPECT_EQ(FocusedItem, F::kReason1);
  tab(true);
  Key(VK_SPACE);
  EXPECT_TRUE(ReasonSelected[0]);
  // Seven steps from index 0 reach index 7; each reason is a tab stop of its own.
  for (int i = 0; i < 7; ++i) tab();
  ASSERT_EQ(FocusedItem, F::kReason7);
  Key(VK_RETURN);
  UpdateWindow(MainWindow);
  ASSERT_TRUE(FeedbackEditorOpen);
  EXPECT_EQ(FocusedItem, F::kFeedbackBox);
  EXPECT_TRUE(FeedbackFocused) << "the editor takes the keys";
  // A digit is allowed as long as the text has more than digits and letters, so confirming accepts
  // this one.
  Type(L"声卡不兼容 2");
  tab();
  EXPECT_EQ(FocusedItem, F::kEditorCancel);
  EXPECT_FALSE(FeedbackFocused);
  tab();
  ASSERT_EQ(FocusedItem, F::kEditorConfirm);
  Key(VK_SPACE);
  UpdateWindow(MainWindow);
  EXPECT_FALSE(FeedbackEditorOpen);
  EXPECT_EQ(FeedbackText, L"声卡不兼容 2");
  EXPECT_EQ(FocusedItem, F::kReason7) << "back on the reason that opened the editor";

  tab();
  ASSERT_EQ(FocusedItem, F::kStars);
  // The five stars share one tab stop and the arrow keys change the rating by one: five times
  // Right from 0 gives 5, then Left gives 4.
  for (int i = 0; i < 5; ++i) Key(VK_RIGHT);
  EXPECT_EQ(StarRating, 5);
  Key(VK_LEFT);
  EXPECT_EQ(StarRating, 4);
  tab();
  ASSERT_EQ(FocusedItem, F::kSubmit);
  Key(VK_RETURN);
  UpdateWindow(MainWindow);
  ASSERT_EQ(UninstallPage, 1);
  EXPECT_EQ(FocusedItem, F::kKeepUsing);
  tab();
  ASSERT_EQ(FocusedItem, F::kContinueUninstall);
  Key(VK_RETURN);
  // The same handler as a click: this test program is not the directory's uninstaller.
  EXPECT_EQ(UninstallNotice.text, L"无法验证安装目录，已取消卸载");
  EXPECT_EQ(UninstallPage, 1);
  // With no editor open, Esc ends the window; in the editor it would only close that.
  Key(VK_ESCAPE);
  EXPECT_FALSE(IsWindow(MainWindow)) << "Esc does what the close cross does";
  // SetUp does not reset the keyboard focus, so it is cleared here for the tests that follow.
  FocusVisible = false;
  FocusedItem = F::kNone;
}

// Esc in the editor cancels it as "取消" does, keeping the text.
TEST_F(UninstallWindow, EscapeClosesTheEditorAsCancel) {
  Press(ReasonRects[7]);
  Type(L"kept");
  Key(VK_ESCAPE);
  UpdateWindow(MainWindow);
  EXPECT_FALSE(FeedbackEditorOpen);
  EXPECT_TRUE(IsWindow(MainWindow));
  EXPECT_EQ(FeedbackText, L"kept");
  FocusVisible = false;
  FocusedItem = FocusItem::kNone;
}

TEST_F(UninstallWindow, PressInTheBoxFocusesAndDragSelects) {
  Press(ReasonRects[7]);
  Type(L"hello");
  // Unfocused, with a message showing, as after a refused submission.
  FeedbackFocused = false;
  FeedbackError = L"x";
  // 18 below the top of the box is on the first line of text. The two points lie just inside the
  // left and right edges, so the drag runs across the whole word.
  const POINT start = {FeedbackBoxRect.left + 2, FeedbackBoxRect.top + 18};
  const POINT end = {FeedbackBoxRect.right - 4, FeedbackBoxRect.top + 18};
  // Sent singly instead of through Press, whose release would end the selection before the move.
  SendMessageW(MainWindow, WM_LBUTTONDOWN, MK_LBUTTON, PixelOf(start));
  EXPECT_TRUE(FeedbackFocused);
  EXPECT_TRUE(FeedbackSelecting);
  EXPECT_EQ(FeedbackError, L"");
  // With the mouse captured, the drag goes on receiving moves when the pointer leaves the window.
  EXPECT_EQ(GetCapture(), MainWindow);
  SendMessageW(MainWindow, WM_MOUSEMOVE, MK_LBUTTON, PixelOf(end));
  SendMessageW(MainWindow, WM_LBUTTONUP, 0, PixelOf(end));
  EXPECT_FALSE(FeedbackSelecting);
  EXPECT_NE(GetCapture(), MainWindow);
  EXPECT_EQ(FeedbackCaret, 5) << "dragged to the end of the line";
  // Where the press lands depends on hit-testing (which Wine 8 lacks: the line's end then).
  EXPECT_TRUE(FeedbackAnchor == 0 || FeedbackAnchor == 5) << FeedbackAnchor;
}

TEST_F(UninstallWindow, ProgressPageIgnoresTheTopRight) {
  // Set directly, without a removal timer, so the page is shown and nothing is deleted.
  UninstallPage = 3;
  RemovalProgress = 0.5f;
  // The globals were changed outside the window's handlers, so the window must be invalidated
  // before UpdateWindow has anything to paint.
  InvalidateRect(MainWindow, nullptr, FALSE);
  UpdateWindow(MainWindow);
  EXPECT_EQ(CloseButtonRect.right, 0);
  // The middle of the place where the cross is on other pages: in a width of 540 this is 511, 29,
  // inside 496 to 526 by 14 to 44.
  Press(POINT{static_cast<LONG>(ContentWidth) - 29, 29});
  EXPECT_TRUE(IsWindow(MainWindow));
}

// "提交并继续" on the real page sends the chosen feedback to the build's API host, here a test
// server on this build tree's own port, without waiting for it.
TEST_F(UninstallWindow, SubmitSendsTheChosenFeedbackToTheBuildsApiHost) {
#ifndef ZV_FEEDBACK_PORT
  GTEST_SKIP() << "this build has no test API host";
#else
  // Must be listening before the submission, because the page does not wait for the request or its
  // answer.
  LocalServer server(false, ZV_FEEDBACK_PORT);
  ASSERT_TRUE(server.listening) << "port " << ZV_FEEDBACK_PORT << " is taken";
  Press(ReasonRects[1]);
  Press(ReasonRects[7]);
  ASSERT_TRUE(FeedbackEditorOpen);
  Type(L"太卡了");
  Press(EditorConfirmRect);
  ASSERT_FALSE(FeedbackEditorOpen);
  Press(StarRects[3]);
  Press(SubmitButtonRect);
  EXPECT_EQ(UninstallPage, 1) << "the page moves on at once";
  // The request travels while the page has already moved on, so its content can be read only after
  // this wait.
  ASSERT_TRUE(server.WaitFinished(15000)) << "no request came";
  const std::string request = server.Request();
  // A reverse search limited to position 0 can match only at the very start, which makes this a
  // test of the request line.
  EXPECT_EQ(request.rfind("POST /api.php?act=app_uninstall&app=10032 HTTP/1.1\r\n", 0), 0u)
      << request;
  // The line breaks on both sides make the whole header line match, not just the beginning of its
  // value.
  EXPECT_NE(request.find("\r\nHost: 127.0.0.1:" + std::to_string(ZV_FEEDBACK_PORT) + "\r\n"),
            std::string::npos)
      << request;
  EXPECT_NE(request.find("\r\nUser-Agent: ZvSetup/1.0\r\n"), std::string::npos);
  // Reasons 1 and 7 with a free text: code 0, the reason's text and the free text.
  EXPECT_EQ(server.Body(), "reason_type=0&rating=4&reason=" +
                               PercentEncode(L"变声延迟较高；太卡了") + "&ver=5.51&os=" +
                               PercentEncode(OperatingSystemText()) + "&days=0");
#endif
}

// A product name other than the default in the running-product notice of "继续卸载": the
// product here is this very test program, run from its own folder.
TEST_F(UninstallWindow, RunningNoticeNamesTheConfiguredProduct) {
  wchar_t own[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(nullptr, own, MAX_PATH);
  // A result of MAX_PATH would mean that the path was cut off.
  ASSERT_TRUE(length > 0 && length < MAX_PATH);
  const std::wstring path(own, length);
  const size_t slash = path.rfind(L'\\');
  // Changes one value in the loaded configuration text. The search includes the line feed before
  // the key, so "name" does not match the end of a longer key, and the replacement writes that
  // line feed back. The old value ends at the carriage return, which stays in place.
  auto set = [](const std::wstring& key, const std::wstring& value) {
    const size_t line = SetupConfig.find(L"\n" + key + L"=");
    ASSERT_NE(line, std::wstring::npos) << Narrow(key);
    const size_t end = SetupConfig.find(L'\r', line);
    SetupConfig.replace(line, end - line, L"\n" + key + L"=" + value);
  };
  set(L"name", L"声澜 Pro");
  set(L"main_exe", path.substr(slash + 1));
  // The last backslash divides the path: the folder without it goes here, the file name into
  // main_exe.
  InstallDir = path.substr(0, slash);

  Press(ReasonRects[0]);
  Press(StarRects[4]);
  Press(SubmitButtonRect);
  ASSERT_EQ(UninstallPage, 1);
  // Taken before the press, so the time the handler needs can only lengthen the difference: at
  // least 3000 ms, with 500 to spare.
  const DWORD pressed = GetTickCount();
  Press(ContinueUninstallRect);
  EXPECT_EQ(UninstallNotice.text, L"声澜 Pro 正在运行，请先退出后卸载");
  EXPECT_GE(UninstallNotice.expiry - pressed, 3000u);
  EXPECT_LE(UninstallNotice.expiry - pressed, 3500u);
  EXPECT_EQ(UninstallPage, 1) << "nothing is removed while it runs";
  EXPECT_TRUE(IsWindow(MainWindow));
}

// The content's top-left point lies in every all-zero rectangle an inclusive test would accept;
// the removal page clears the close cross to exactly that. Pressed at 100 % (pixel 10) and at
// 150 %, where pixels 9 to 11 all truncate to content point 0.
TEST_F(UninstallWindow, TopLeftCornerNeitherClosesNorStopsTheRemoval) {
  InstallDir = ScratchDir() + L"\\Lirvox";
  // Only two of the files named in the configuration exist, one of them in a subfolder; the
  // removal has to get past the others being absent.
  const std::vector<std::wstring> present = {L"Lirvox.exe", L"docs\\LICENSE.txt"};
  ASSERT_EQ(SHCreateDirectoryExW(nullptr, (InstallDir + L"\\docs").c_str(), nullptr), ERROR_SUCCESS);
  for (const std::wstring& file : present) ASSERT_TRUE(WriteBytes(InstallDir + L"\\" + file, "x"));
  // What BeginRemoval sets up, without the shortcuts of the shared test desktop.
  RemovalList = BuildRemovalList(ConfigGet(L"发布", L"files", L""));
  // With a single batch the first tick could finish the list, and no removal would be left to go
  // on after the presses.
  ASSERT_GT(RemovalList.size(), kRemovalBatch) << "the removal takes more than one tick";
  RemovalPosition = 0;
  RemovalProgress = 0;
  UninstallPage = 3;
  // Timer ticks are delivered only when messages are pumped. The messages sent below go directly
  // to the window, so the removal stays at its start until PumpUntil.
  SetTimer(MainWindow, kRemovalTimer, kRemovalPeriodMs, nullptr);
  InvalidateRect(MainWindow, nullptr, FALSE);
  UpdateWindow(MainWindow);
  // The combined bits are zero only if all four edges are zero.
  ASSERT_EQ(CloseButtonRect.left | CloseButtonRect.top | CloseButtonRect.right |
                CloseButtonRect.bottom,
            0)
      << "the removal page clears the close cross";

  const float drawnScale = DpiScale;
  const struct {
    float scale;
    std::vector<int> pixels;
  } scales[] = {{1.0f, {10}}, {1.5f, {9, 10, 11}}};
  for (const auto& s : scales) {
    DpiScale = s.scale;  // the mapping of pointer pixels only; nothing is drawn meanwhile
    for (int px : s.pixels) {
      for (int py : s.pixels) {
        SCOPED_TRACE(testing::Message() << "scale " << s.scale << ", pixel " << px << "," << py);
        const POINT content = ContentPointFromPixel(px, py, DpiScale);
        ASSERT_TRUE(content.x == 0 && content.y == 0);
        // WM_NCHITTEST carries screen coordinates, whereas the mouse messages below take the
        // client pixel itself.
        POINT screen = {px, py};
        ClientToScreen(MainWindow, &screen);
        EXPECT_EQ(SendMessageW(MainWindow, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)),
                  HTCAPTION)
            << "the corner drags the window like the rest of the card";
        SendMessageW(MainWindow, WM_MOUSEMOVE, 0, MAKELPARAM(px, py));
        EXPECT_FALSE(Hover.close);
        // Sends the raw pixel instead of using Press, which starts from a content point and could
        // not tell pixels 9, 10 and 11 apart.
        SendMessageW(MainWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(px, py));
        ASSERT_TRUE(IsWindow(MainWindow)) << "a press mid-removal closed the uninstaller";
        SendMessageW(MainWindow, WM_LBUTTONUP, 0, MAKELPARAM(px, py));
      }
    }
  }
  // Put back before the pumping starts, since frames are drawn again from then on.
  DpiScale = drawnScale;

  EXPECT_EQ(UninstallPage, 3);
  // Page 4 is the done page, so reaching it shows that the presses neither stopped the timer nor
  // changed the page.
  ASSERT_TRUE(PumpUntil([] { return UninstallPage == 4; }, 30000)) << "the removal goes on";
  EXPECT_TRUE(IsWindow(MainWindow));
  for (const std::wstring& file : present)
    EXPECT_FALSE(FileExists(InstallDir + L"\\" + file)) << Narrow(file);
  CleanupPending = false;  // the window's end must not start the cleanup script here
}

}  // namespace
