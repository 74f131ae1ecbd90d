/*
 * Pins how the options panel behaves: editing the directory field and pasting into it, adding the
 * product folder to a chosen directory, the timed border blink, and which address the support link
 * opens. Functions that take plain values get tables of inputs and results, while tests that need
 * a window create a message-only one. Much of the state lives in globals such as SetupConfig,
 * InstallDir, ContentHeight and InstallNotice, so a test sets what it depends on before calling
 * in. Control keys arrive as character codes: 8 is Backspace, 22 is Ctrl+V.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/config.h"
#include "app/hit_rects.h"
#include "app/install_state.h"
#include "app/notices.h"
#include "app/ui_state.h"
#include "ui/browse_folder.h"
#include "ui/dir_field.h"
#include "ui/options_panel.h"
#include "ui/options_panel_draw.h"

namespace {

// The insertion point: moved by the arrows, Home and End (Shift selecting), typed into, deleted at.
TEST(DirFieldEditing, AtTheInsertionPoint) {
  // One edit runs through the whole sequence, so a step starts from the caret the last one left:
  // after Home and E it is 1, two Rights make it 3, and Shift+End selects from there.
  TextEdit edit = {L"D:\\Lirvox", 10, 10};
  DirFieldEditKey(&edit, VK_HOME, false);
  DirFieldEditChar(&edit, L'E');
  EXPECT_EQ(edit.text, L"ED:\\Lirvox");
  EXPECT_EQ(edit.caret, 1);
  DirFieldEditKey(&edit, VK_RIGHT, false);
  DirFieldEditKey(&edit, VK_RIGHT, false);
  DirFieldEditKey(&edit, VK_END, true);  // selects "\Lirvox"
  EXPECT_EQ(SelectedText(edit), L"\\Lirvox");
  DirFieldEditChar(&edit, L'\\');
  EXPECT_EQ(edit.text, L"ED:\\");
  DirFieldEditKey(&edit, VK_LEFT, false);
  DirFieldEditChar(&edit, 8);  // Backspace before the insertion point
  EXPECT_EQ(edit.text, L"ED\\");
  DirFieldEditKey(&edit, VK_DELETE, false);  // Delete after it
  EXPECT_EQ(edit.text, L"ED");
  DirFieldEditChar(&edit, 1);  // Ctrl+A
  DirFieldEditChar(&edit, L'F');
  EXPECT_EQ(edit.text, L"F");
  EXPECT_FALSE(DirFieldEditKey(&edit, VK_F5, false));
  // At the limit a typed character replaces nothing and adds nothing.
  TextEdit full = {std::wstring(kDirFieldLimit, L'a'), 3, 3};
  DirFieldEditChar(&full, L'b');
  EXPECT_EQ(full.text, std::wstring(kDirFieldLimit, L'a'));
}

// The limit counts UTF-16 code units and binds insertion only: a full field still takes a
// Backspace, giving 199. Code 22 leaves the text alone here; the paste is done through
// DirFieldChar.
TEST(DirField, Typing) {
  const std::wstring full(200, L'a');
  const struct {
    const char* what;
    std::wstring before;
    wchar_t c;
    std::wstring after;
  } cases[] = {
      {"appended at the end", L"D:\\Ap", L'p', L"D:\\App"},
      {"a Chinese character", L"D:\\", L'沃', L"D:\\沃"},
      {"characters unfit for a path are kept", L"D:", L'*', L"D:*"},
      {"the 200th code unit", std::wstring(199, L'a'), L'b', std::wstring(199, L'a') + L"b"},
      {"the 201st is refused", full, L'b', full},
      {"Backspace removes the last", L"D:\\x", 8, L"D:\\"},
      {"Backspace on an empty field", L"", 8, L""},
      {"Backspace works at the limit", full, 8, std::wstring(199, L'a')},
      {"Return", L"D:", 13, L"D:"},
      {"Escape", L"D:", 27, L"D:"},
      {"Tab", L"D:", 9, L"D:"},
      {"Delete (127)", L"D:", 127, L"D:"},
      {"Ctrl+V is not a character", L"D:", 22, L"D:"},
  };
  for (const auto& c : cases) EXPECT_EQ(DirFieldAfterChar(c.before, c.c), c.after) << c.what;
}

// Trimming comes before the length check: two spaces, 200 characters and a line feed are 203
// units, yet the 200 left are accepted. A refused paste returns the old text whole; nothing is cut
// to fit.
TEST(DirField, Paste) {
  const std::wstring before = L"D:\\沃澜网络\\Lirvox";
  const struct {
    const char* what;
    std::wstring pasted;
    std::wstring after;
  } cases[] = {
      {"replaces the whole field", L"E:\\Apps", L"E:\\Apps"},
      {"trimmed of spaces and line breaks", L" \t E:\\My Apps\\Lirvox \r\n", L"E:\\My Apps\\Lirvox"},
      {"300 characters are ignored", std::wstring(300, L'x'), before},
      {"exactly 200 after trimming", L"  " + std::wstring(200, L'x') + L"\n",
       std::wstring(200, L'x')},
      {"201 are ignored", std::wstring(201, L'x'), before},
      {"only white space is ignored", L" \r\n\t ", before},
      {"empty is ignored", L"", before},
      {"a line break inside stays", L"a\nb", L"a\nb"},
  };
  for (const auto& c : cases) EXPECT_EQ(DirFieldAfterPaste(before, c.pasted), c.after) << c.what;
}

// Replaces the clipboard's content, terminator included: 19 characters take (19 + 1) * 2 = 40
// bytes. Once SetClipboardData succeeds the system owns the block, so it is freed here only on
// failure. Returns false if the clipboard cannot be opened, the allocation fails or the data is
// refused.
bool PutClipboardText(const std::wstring& text) {
  if (!OpenClipboard(nullptr)) return false;
  EmptyClipboard();
  const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  bool ok = false;
  if (memory) {
    memcpy(GlobalLock(memory), text.c_str(), bytes);
    GlobalUnlock(memory);
    ok = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    if (!ok) GlobalFree(memory);
  }
  CloseClipboard();
  return ok;
}

// Characters as the window procedure hands them over, paste from the real clipboard included.
TEST(DirField, CharactersAndClipboard) {
  HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr,
                                nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  InstallDir = L"D:\\Lirvo";
  DirFieldChar(window, L'x');
  EXPECT_EQ(InstallDir, L"D:\\Lirvox");
  DirFieldChar(window, 8);
  EXPECT_EQ(InstallDir, L"D:\\Lirvo");

  ASSERT_TRUE(PutClipboardText(L"  E:\\Games\\Lirvox\r\n"));
  DirFieldChar(window, 22);
  EXPECT_EQ(InstallDir, L"E:\\Games\\Lirvox");
  ASSERT_TRUE(PutClipboardText(std::wstring(300, L'y')));
  DirFieldChar(window, 22);
  EXPECT_EQ(InstallDir, L"E:\\Games\\Lirvox") << "too long to paste";

  // A clipboard without text changes nothing.
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  CloseClipboard();
  DirFieldChar(window, 22);
  EXPECT_EQ(InstallDir, L"E:\\Games\\Lirvox");
  DestroyWindow(window);
}

TEST(FolderPicker, TheProductFolderIsAlwaysAdded) {
  const struct {
    std::wstring chosen, dir;
  } cases[] = {
      {L"E:\\Games", L"E:\\Games\\Lirvox"},
      {L"E:\\", L"E:\\Lirvox"},
      {L"E:\\Games\\Lirvox", L"E:\\Games\\Lirvox\\Lirvox"},
      {L"\\\\server\\share", L"\\\\server\\share\\Lirvox"},
      {L"", L"Lirvox"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(InstallDirForChosenFolder(c.chosen, L"Lirvox"), c.dir) << c.chosen.size();
}

// Set `ms` ahead at some moment between `since` and now.
bool ExpiresIn(DWORD expiry, DWORD ms, DWORD since) {
  // Unsigned subtraction rejects a value set before `since` and stays right when the tick count
  // wraps. With since 5000, now 5010 and ms 1100, expiry 6103 gives 3 <= 10 and passes; 6099 gives
  // -1, which wraps to 4294967295 and fails.
  return expiry - ms - since <= GetTickCount() - since;
}

// Starts a test with a closed panel at base height and no blink or notice pending, so that a
// change seen afterwards comes from the calls under test. InstallDir is not reset.
struct PanelState : testing::Test {
  void SetUp() override {
    window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr, nullptr,
                             nullptr);
    ASSERT_NE(window, nullptr);
    SetupConfig = L"[基本信息]\r\nname=Vox Pro\r\n";
    DeriveAppearanceValues();
    OptionsPanelOpen = false;
    ContentHeight = WindowHeight;
    DirFieldAttentionUntil = 0;
    InstallNotice = {};
  }
  void TearDown() override {
    DestroyWindow(window);
    OptionsPanelOpen = false;
  }
  HWND window = nullptr;
};

TEST_F(PanelState, BlinkDurations) {
  DWORD since = GetTickCount();
  SetOptionsPanelOpen(window, true);
  EXPECT_TRUE(ExpiresIn(DirFieldAttentionUntil, 1100, since)) << "opened by the toggle";
  EXPECT_EQ(ContentHeight, WindowHeight + 130);
  // Cleared so that a second write by the repeated call would show.
  DirFieldAttentionUntil = 0;
  SetOptionsPanelOpen(window, true);
  EXPECT_EQ(DirFieldAttentionUntil, 0u) << "already open: nothing happens";

  since = GetTickCount();
  ShowDirectoryNotice(window, L"无法创建安装目录，请修改");
  EXPECT_TRUE(ExpiresIn(DirFieldAttentionUntil, 1400, since)) << "refused while open";
  EXPECT_EQ(InstallNotice.text, L"无法创建安装目录，请修改");
  EXPECT_TRUE(ExpiresIn(InstallNotice.expiry, 3500, since));

  // Closing first makes the next refusal open the panel itself, which brings the 1100 ms of an
  // opening instead of the 1400 ms used while it is already open.
  SetOptionsPanelOpen(window, false);
  EXPECT_EQ(ContentHeight, WindowHeight);
  since = GetTickCount();
  ShowDirectoryNotice(window, L"电脑没有Q盘请修改");
  EXPECT_TRUE(OptionsPanelOpen);
  EXPECT_TRUE(ExpiresIn(DirFieldAttentionUntil, 1100, since)) << "refused while closed";

  since = GetTickCount();
  AcceptChosenFolder(window, L"E:\\Games");
  EXPECT_EQ(InstallDir, L"E:\\Games\\Vox Pro") << "the configured name";
  EXPECT_TRUE(ExpiresIn(DirFieldAttentionUntil, 700, since)) << "a folder was chosen";
}

// The phase is tick / 280, strong when even: 999600 / 280 = 3570 is strong, 999880 / 280 = 3571 is
// not. At the expiry itself the blink is already over, and a stored 0 means no blink although tick
// 0 is an even phase.
TEST(DirFieldLook, BorderBlinksUntilTheStoredExpiry) {
  const DWORD until = 1000000 + 1100;
  const struct {
    DWORD tick;
    bool focused, strong;
  } cases[] = {
      {1000000 - 1000000 % 560, false, true},         // even 280 ms phase
      {1000000 - 1000000 % 560 + 280, true, false},   // odd phase, focus notwithstanding
      {until - 1, false, ((until - 1) / 280) % 2 == 0},
      {until, false, false},  // the blink is over: the focus decides
      {until, true, true},
      {until + 5000, true, true},
      {0, false, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DirFieldBorderStrong(c.tick, c.tick == 0 ? 0 : until, c.focused), c.strong) << c.tick;
  EXPECT_TRUE(DirFieldCaretOn(1060));
  EXPECT_FALSE(DirFieldCaretOn(530));
}

// The text has 420 - 74 - 44 = 302 of room. Up to that width it starts at 44; a wider one moves
// left by the excess, so 402 starts at 44 - 100 = -56.
TEST(DirFieldLook, ALongPathShowsItsEnd) {
  EXPECT_EQ(DirFieldTextLeft(420, 0), 44) << "the caret of an empty field at 45";
  EXPECT_EQ(DirFieldTextLeft(420, 302), 44) << "fits exactly";
  EXPECT_EQ(DirFieldTextLeft(420, 402), -56);
  EXPECT_EQ(DirFieldTextLeft(420, 402) + 402, 420 - 74) << "the end stays at W - 74";
}

// chat_url comes first, then support_url, then website from the other section. An empty value
// counts as a missing one, and with none of them the result is empty.
TEST(SupportLink, FallsBackThroughTheConfiguredAddresses) {
  const struct {
    const char* what;
    std::wstring config, url;
  } cases[] = {
      {"chat", L"[基本信息]\nwebsite=w\n[文案]\nsupport_url=s\nchat_url=c\n", L"c"},
      {"empty chat", L"[基本信息]\nwebsite=w\n[文案]\nsupport_url=s\nchat_url=\n", L"s"},
      {"no chat", L"[基本信息]\nwebsite=w\n[文案]\nsupport_url=s\n", L"s"},
      {"website", L"[基本信息]\nwebsite=w\n[文案]\nchat_url=\nsupport_url=\n", L"w"},
      {"nothing", L"[文案]\nsupport_text=客服\n", L""},
  };
  for (const auto& c : cases) {
    SetupConfig = c.config;
    EXPECT_EQ(SupportLinkUrl(), c.url) << c.what;
  }
  SetupConfig.clear();
}

struct Opened {
  HWND window;
  std::wstring verb, file;
  bool noParameters, noFolder;
  INT show;
};
std::vector<Opened> OpenedAddresses;

// Records the call and opens nothing. A null string is kept as "?" to tell it from an empty one,
// and 33 is returned because ShellExecute reports success by a value above 32.
HINSTANCE WINAPI RecordOpen(HWND window, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters,
                            LPCWSTR folder, INT show) {
  OpenedAddresses.push_back({window, verb ? verb : L"?", file ? file : L"?", parameters == nullptr,
                             folder == nullptr, show});
  return reinterpret_cast<HINSTANCE>(33);
}

TEST(SupportLink, OpensTheAddressInTheBrowserOrNothingWithoutOne) {
  const auto real = OpenSupportAddress;
  OpenSupportAddress = RecordOpen;
  OpenedAddresses.clear();
  SetupConfig = L"[文案]\nsupport_text=客服\n";
  OpenSupportLink(nullptr);
  EXPECT_TRUE(OpenedAddresses.empty()) << "no address configured: nothing is opened";
  const HWND owner = reinterpret_cast<HWND>(0x1234);
  SetupConfig = L"[文案]\nchat_url=https://lirvox.example/chat\n";
  OpenSupportLink(owner);
  // Restored before the first ASSERT, which returns from the test on failure and would otherwise
  // leave the recorder in place for later tests.
  OpenSupportAddress = real;
  SetupConfig.clear();
  ASSERT_EQ(OpenedAddresses.size(), 1u);
  const Opened& o = OpenedAddresses[0];
  EXPECT_EQ(o.window, owner);
  EXPECT_EQ(o.verb, L"open");
  EXPECT_EQ(o.file, L"https://lirvox.example/chat");
  EXPECT_TRUE(o.noParameters);
  EXPECT_TRUE(o.noFolder);
  EXPECT_EQ(o.show, SW_SHOWNORMAL);
}

}  // namespace
