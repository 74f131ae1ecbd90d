// The main window's UI Automation provider: its tree read through the core's client functions on
// another thread, as a screen reader reads it (tests/support/uia_read.h; from another process
// Wine 8 now and then never answers UiaNodeFromHandle), and its patterns, rectangles and events
// through the provider objects themselves (Wine 8's client aborts on patterns).
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/config.h"
#include "app/hit_rects.h"
#include "app/install_state.h"
#include "app/keyboard_focus.h"
#include "app/notices.h"
#include "app/setup_mode.h"
#include "app/ui_state.h"
#include "app/window_messages.h"
#include "install/install_options.h"
#include "render/canvas.h"
#include "tests/support/message_boxes.h"
#include "tests/support/test_paths.h"
#include "tests/support/test_registry.h"
#include "tests/support/test_window.h"
#include "tests/support/uia_read.h"
#include "ui/main_window.h"
#include "ui/uia_provider.h"
#include "uninstall_ui/feedback_page.h"
#include "uninstall_ui/feedback_text.h"

namespace {

struct Recorded {
  int kind;  // 0 event, 1 property change, 2 structure change
  int id;    // event or property id
  std::wstring name;  // of the element it was raised on
};
std::vector<Recorded> Raised;

std::wstring NameOf(IRawElementProviderSimple* node) {
  VARIANT v = {};
  node->GetPropertyValue(uia::kNameProperty, &v);
  std::wstring name = v.vt == VT_BSTR ? v.bstrVal : L"";
  VariantClear(&v);
  return name;
}

// Stand-ins for the core's event functions: Wine 8's stop the window's thread once a reader has
// connected, and these let the test see what was raised.
const UiaEventCalls kRecorders = {
    []() -> BOOL { return TRUE; },
    [](IRawElementProviderSimple* node, int id) -> HRESULT {
      Raised.push_back({0, id, NameOf(node)});
      return S_OK;
    },
    [](IRawElementProviderSimple* node, int id, VARIANT, VARIANT) -> HRESULT {
      Raised.push_back({1, id, NameOf(node)});
      return S_OK;
    },
    [](IRawElementProviderSimple* node, int, int*, int) -> HRESULT {
      Raised.push_back({2, 0, NameOf(node)});
      return S_OK;
    }};

GUID IidOf(int pattern) {
  switch (pattern) {
    case uia::kInvokePattern: return kIidInvokeProvider;
    case uia::kTogglePattern: return kIidToggleProvider;
    case uia::kValuePattern: return kIidValueProvider;
    default: return kIidRangeValueProvider;
  }
}

bool RaisedOn(int kind, int id, const std::wstring& name) {
  for (const Recorded& r : Raised)
    if (r.kind == kind && r.id == id && r.name == name) return true;
  return false;
}

// One element as the reader prints it: control type and name.
struct Line {
  int type;
  std::wstring name;
};

struct UiaWindow : testing::Test {
  void SetUp() override {
    PrepareMainWindowClass();
    ASSERT_NE(redirected = RedirectCurrentUser(), nullptr);
    UiaEvents = kRecorders;
    Raised.clear();
  }
  void TearDown() override {
    if (MainWindow && IsWindow(MainWindow)) DestroyWindow(MainWindow);
    PumpFor(50);
    RestoreCurrentUser(redirected);
    SetupMode = false;
  }
  void Create(bool uninstaller) {
    SetupMode = uninstaller;
    LoadSetupConfig();
    UiState = UninstallPage = 0;
    LicenseOpen = OptionsPanelOpen = FeedbackEditorOpen = false;
    LicenseAgreed = true;
    InstallNotice = UninstallNotice = {};
    for (bool& r : ReasonSelected) r = false;
    StarRating = 0;
    FeedbackText.clear();
    FocusedItem = FocusItem::kNone;
    ASSERT_TRUE(CreateMainWindow(GetModuleHandleW(nullptr)));
    root = NewUiaRoot(MainWindow);
    Frame();  // what the reader has been told from now on
  }
  void Frame() { UpdateWindow(MainWindow), InvalidateRect(MainWindow, nullptr, FALSE), UpdateWindow(MainWindow); }

  // The tree as a reader on a thread of its own reads it through WM_GETOBJECT, while this thread
  // runs the window.
  std::vector<Line> ReadTree() {
    struct Read {
      std::atomic<bool> done{false};
      HRESULT found = E_FAIL;
      std::string text;
    };
    auto read = std::make_shared<Read>();
    HWND window = MainWindow;
    std::thread([read, window] {
      CoInitializeEx(nullptr, COINIT_MULTITHREADED);
      read->text = ReadUiaTree(window, &read->found);
      CoUninitialize();
      read->done = true;
    }).detach();  // a reader stuck in the core must not take the test program with it
    EXPECT_TRUE(PumpUntil([&] { return read->done.load(); }, 60000)) << "the reader did not finish";
    if (!read->done) return {};
    EXPECT_EQ(read->found, S_OK) << "the reader found no node for the window";
    return Lines(Widen(read->text));
  }

  static std::vector<Line> Lines(const std::wstring& text) {
    std::vector<Line> lines;
    size_t at = 0;
    while (at < text.size()) {
      const size_t end = text.find(L'\n', at);
      const std::wstring line = text.substr(at, end - at);
      const size_t tab = line.find(L'\t'), tab2 = line.find(L'\t', tab + 1);
      lines.push_back({_wtoi(line.substr(0, tab).c_str()), line.substr(tab + 1, tab2 - tab - 1)});
      at = end == std::wstring::npos ? text.size() : end + 1;
    }
    return lines;
  }

  // The child of the root named `name`, as a new reference, or null.
  IRawElementProviderFragment* Child(const std::wstring& name) {
    IRawElementProviderFragment* fragment = nullptr;
    root->QueryInterface(kIidRawElementProviderFragment, reinterpret_cast<void**>(&fragment));
    IRawElementProviderFragment* child = nullptr;
    fragment->Navigate(NavigateDirection_FirstChild, &child);
    fragment->Release();
    while (child) {
      IRawElementProviderSimple* simple = nullptr;
      child->QueryInterface(kIidRawElementProviderSimple, reinterpret_cast<void**>(&simple));
      const bool found = NameOf(simple) == name;
      simple->Release();
      if (found) return child;
      IRawElementProviderFragment* next = nullptr;
      child->Navigate(NavigateDirection_NextSibling, &next);
      child->Release();
      child = next;
    }
    return nullptr;
  }
  // The LiveSetting the child named `name` answers, or -1 when there is no such child.
  int LiveSettingOf(const std::wstring& name) {
    IRawElementProviderFragment* child = Child(name);
    if (!child) return -1;
    IRawElementProviderSimple* simple = nullptr;
    child->QueryInterface(kIidRawElementProviderSimple, reinterpret_cast<void**>(&simple));
    child->Release();
    VARIANT v = {};
    simple->GetPropertyValue(uia::kLiveSettingProperty, &v);
    simple->Release();
    return v.vt == VT_I4 ? v.lVal : -1;
  }
  // The pattern object GetPatternProvider hands out for the child named `name`, or null.
  template <typename Pattern>
  Pattern* PatternOf(const std::wstring& name, int pattern) {
    IRawElementProviderFragment* child = Child(name);
    if (!child) return nullptr;
    IRawElementProviderSimple* simple = nullptr;
    child->QueryInterface(kIidRawElementProviderSimple, reinterpret_cast<void**>(&simple));
    child->Release();
    IUnknown* unknown = nullptr;
    simple->GetPatternProvider(pattern, &unknown);
    simple->Release();
    if (!unknown) return nullptr;
    Pattern* typed = nullptr;
    unknown->QueryInterface(IidOf(pattern), reinterpret_cast<void**>(&typed));
    unknown->Release();
    return typed;
  }

  HKEY redirected = nullptr;
  IRawElementProviderSimple* root = nullptr;
  MessageBoxWatcher boxes;
};

::testing::AssertionResult SameTree(const std::vector<Line>& read, const std::vector<Line>& expected) {
  std::wstring a, b;
  for (const Line& l : read) a += std::to_wstring(l.type) + L" " + l.name + L"\n";
  for (const Line& l : expected) b += std::to_wstring(l.type) + L" " + l.name + L"\n";
  if (a == b) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "read:\n" << Narrow(a) << "expected:\n" << Narrow(b);
}

constexpr int W = uia::kWindowType, T = uia::kTextType, B = uia::kButtonType,
              C = uia::kCheckBoxType, L_ = uia::kHyperlinkType, E = uia::kEditType;

TEST_F(UiaWindow, AReaderHearsEveryControlOfTheInstallersPages) {
  Create(false);
  EXPECT_TRUE(SameTree(ReadTree(), {{W, L"Lirvox 安装程序"}, {T, L"Lirvox"}, {B, L"立即安装"},
                                    {C, L"同意安装说明必看"}, {L_, L"安装说明必看"},
                                    {B, L"自定义设置"}, {B, L"关闭"}}));
  // The options panel adds its controls, the notes overlay replaces the page's.
  OptionsPanelOpen = true;
  ContentHeight += 130;
  Frame();
  EXPECT_TRUE(SameTree(ReadTree(), {{W, L"Lirvox 安装程序"}, {T, L"Lirvox"}, {B, L"立即安装"},
                                    {C, L"同意安装说明必看"}, {L_, L"安装说明必看"},
                                    {B, L"自定义设置"}, {E, L"安装目录"}, {B, L"选择安装目录"},
                                    {C, L"创建桌面快捷方式"}, {C, L"安装 VST3 版本"},
                                    {L_, L"在线客服"}, {B, L"关闭"}}));
  LicenseOpen = true;
  Frame();
  EXPECT_TRUE(SameTree(ReadTree(), {{W, L"Lirvox 安装程序"}, {T, L"安装说明"}, {B, L"我已阅读"},
                                    {B, L"关闭"}}));
}

TEST_F(UiaWindow, TheUninstallersRootIsNamedForTheProductAndItsPagesChange) {
  Create(true);
  std::vector<Line> feedback = {{W, L"Lirvox 卸载程序"}, {T, L"请告诉我们卸载的原因"}};
  for (const wchar_t* reason : ReasonTexts) feedback.push_back({C, reason});
  feedback.insert(feedback.end(), {{uia::kSliderType, L"评价"}, {B, L"提交并继续"}, {B, L"关闭"}});
  EXPECT_TRUE(SameTree(ReadTree(), feedback));
  UninstallPage = 1;
  Frame();
  EXPECT_TRUE(SameTree(ReadTree(), {{W, L"Lirvox 卸载程序"}, {T, L"感谢您的反馈"},
                                    {B, L"继续使用"}, {B, L"继续卸载"}, {B, L"关闭"}}));
  EXPECT_TRUE(RaisedOn(2, 0, L"Lirvox 卸载程序")) << "the page change invalidates the children";
  EXPECT_TRUE(RaisedOn(0, uia::kLiveRegionChangedEvent, L"感谢您的反馈")) << "the new title is announced";
  EXPECT_FALSE(RaisedOn(0, uia::kLiveRegionChangedEvent, L"请告诉我们卸载的原因"))
      << "the first page's title is not: the window's appearance is";
}

TEST_F(UiaWindow, PatternsActAsTheirClicksDo) {
  Create(false);
  // Toggle is the agreement box's click; with it off the install button refuses with a notice.
  IToggleProvider* agree = PatternOf<IToggleProvider>(L"同意安装说明必看", uia::kTogglePattern);
  ASSERT_NE(agree, nullptr);
  int state = -1;
  agree->get_ToggleState(&state);
  EXPECT_EQ(state, kToggleOn);
  EXPECT_EQ(agree->Toggle(), S_OK);
  ASSERT_TRUE(PumpUntil([] { return !LicenseAgreed; }, 10000));
  agree->get_ToggleState(&state);
  EXPECT_EQ(state, kToggleOff);
  Frame();
  EXPECT_TRUE(RaisedOn(1, uia::kToggleStateProperty, L"同意安装说明必看"));
  agree->Release();

  IInvokeProvider* install = PatternOf<IInvokeProvider>(L"立即安装", uia::kInvokePattern);
  ASSERT_NE(install, nullptr);
  EXPECT_EQ(install->Invoke(), S_OK);
  ASSERT_TRUE(PumpUntil([] { return NoticeVisible(InstallNotice, GetTickCount()); }, 10000));
  EXPECT_EQ(UiState, 0);
  install->Release();
  Frame();
  // The refusal is a live text the reader announces.
  EXPECT_TRUE(RaisedOn(0, uia::kLiveRegionChangedEvent, InstallNotice.text));
  EXPECT_EQ(LiveSettingOf(InstallNotice.text), 2) << "assertive";
  EXPECT_EQ(LiveSettingOf(L"Lirvox"), 1) << "the page title: polite";
  EXPECT_EQ(LiveSettingOf(L"立即安装"), 0) << "a button: off";

  // Invoke on the options toggle opens the panel; Value sets the directory as a paste does.
  IInvokeProvider* options = PatternOf<IInvokeProvider>(L"自定义设置", uia::kInvokePattern);
  ASSERT_NE(options, nullptr);
  options->Invoke();
  options->Release();
  ASSERT_TRUE(PumpUntil([] { return OptionsPanelOpen; }, 10000));
  Frame();
  IValueProvider* dir = PatternOf<IValueProvider>(L"安装目录", uia::kValuePattern);
  ASSERT_NE(dir, nullptr);
  EXPECT_EQ(dir->SetValue(L"  C:\\Apps\\Lirvox  "), S_OK);
  EXPECT_EQ(InstallDir, L"C:\\Apps\\Lirvox");
  EXPECT_EQ(dir->SetValue(L"   "), S_OK);
  EXPECT_EQ(InstallDir, L"C:\\Apps\\Lirvox") << "an empty text is refused as a paste is";
  BSTR value = nullptr;
  dir->get_Value(&value);
  EXPECT_STREQ(value, L"C:\\Apps\\Lirvox");
  SysFreeString(value);
  dir->Release();

  // No pattern where the control has none; an element of a screen that went is not available.
  EXPECT_EQ(PatternOf<IValueProvider>(L"立即安装", uia::kValuePattern), nullptr);
  IRawElementProviderFragment* browse = Child(L"选择安装目录");
  ASSERT_NE(browse, nullptr);
  OptionsPanelOpen = false;
  UiaRect r = {};
  EXPECT_EQ(browse->get_BoundingRectangle(&r), static_cast<HRESULT>(0x80040201));
  browse->Release();
}

TEST_F(UiaWindow, RectanglesAreTheDrawnControlsOnTheScreenAndTheFocusIsReported) {
  Create(false);
  RECT window = {};
  GetWindowRect(MainWindow, &window);
  IRawElementProviderFragment* install = Child(L"立即安装");
  ASSERT_NE(install, nullptr);
  UiaRect r = {};
  ASSERT_EQ(install->get_BoundingRectangle(&r), S_OK);
  POINT origin = {};
  ClientToScreen(MainWindow, &origin);
  EXPECT_DOUBLE_EQ(r.left, origin.x + 10 + InstallButtonRect.left * DpiScale);
  EXPECT_DOUBLE_EQ(r.top, origin.y + 10 + InstallButtonRect.top * DpiScale);
  EXPECT_GT(r.width, 100);
  EXPECT_LE(r.left + r.width, window.right);
  EXPECT_LE(r.top + r.height, window.bottom);

  // A point inside the button finds it; the root's GetFocus follows Tab.
  IRawElementProviderFragmentRoot* fragmentRoot = nullptr;
  root->QueryInterface(kIidRawElementProviderFragmentRoot, reinterpret_cast<void**>(&fragmentRoot));
  ASSERT_NE(fragmentRoot, nullptr);
  IRawElementProviderFragment* hit = nullptr;
  fragmentRoot->ElementProviderFromPoint(r.left + r.width / 2, r.top + r.height / 2, &hit);
  ASSERT_NE(hit, nullptr);
  SAFEARRAY* a = nullptr;
  SAFEARRAY* b = nullptr;
  hit->GetRuntimeId(&a);
  install->GetRuntimeId(&b);
  LONG i = 1;
  int idA = 0, idB = -1;
  SafeArrayGetElement(a, &i, &idA);
  SafeArrayGetElement(b, &i, &idB);
  EXPECT_EQ(idA, idB);
  SafeArrayDestroy(a);
  SafeArrayDestroy(b);
  hit->Release();
  install->Release();

  SendMessageW(MainWindow, WM_KEYDOWN, VK_TAB, 1);  // from "立即安装" on
  Frame();
  IRawElementProviderFragment* focused = nullptr;
  fragmentRoot->GetFocus(&focused);
  ASSERT_NE(focused, nullptr);
  IRawElementProviderSimple* simple = nullptr;
  focused->QueryInterface(kIidRawElementProviderSimple, reinterpret_cast<void**>(&simple));
  EXPECT_EQ(NameOf(simple), L"同意安装说明必看");
  simple->Release();
  focused->Release();
  fragmentRoot->Release();
  if (GetFocus() == MainWindow) {
    EXPECT_TRUE(RaisedOn(0, uia::kFocusChangedEvent, L"同意安装说明必看"));
  }
}

TEST_F(UiaWindow, TheStarsAreASliderAndTheFeedbackBoxAValue) {
  Create(true);
  IRangeValueProvider* stars = PatternOf<IRangeValueProvider>(L"评价", uia::kRangeValuePattern);
  ASSERT_NE(stars, nullptr);
  double max = 0, value = -1;
  stars->get_Maximum(&max);
  EXPECT_EQ(max, 5);
  EXPECT_EQ(stars->SetValue(4), S_OK);
  EXPECT_EQ(StarRating, 4);
  stars->get_Value(&value);
  EXPECT_EQ(value, 4);
  EXPECT_EQ(stars->SetValue(6), E_INVALIDARG);
  EXPECT_EQ(StarRating, 4);
  stars->Release();

  // "其他原因" toggled opens the editor, whose box takes a text cut to 100 code units.
  IToggleProvider* other = PatternOf<IToggleProvider>(L"其他原因", uia::kTogglePattern);
  ASSERT_NE(other, nullptr);
  other->Toggle();
  other->Release();
  ASSERT_TRUE(PumpUntil([] { return FeedbackEditorOpen; }, 10000));
  Frame();
  IValueProvider* box =
      PatternOf<IValueProvider>(L"希望我们增加什么功能（选填，100 字内，可换行）", uia::kValuePattern);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->SetValue(std::wstring(120, L'好').c_str()), S_OK);
  EXPECT_EQ(FeedbackText, std::wstring(100, L'好'));
  box->Release();
}

TEST_F(UiaWindow, TheProgressBarIsAReadOnlyRange) {
  Create(true);
  UninstallPage = 3;
  Frame();
  IRangeValueProvider* bar = PatternOf<IRangeValueProvider>(L"卸载进度", uia::kRangeValuePattern);
  ASSERT_NE(bar, nullptr);
  BOOL readOnly = FALSE;
  bar->get_IsReadOnly(&readOnly);
  EXPECT_TRUE(readOnly);
  double max = 0;
  bar->get_Maximum(&max);
  EXPECT_EQ(max, 100);
  EXPECT_NE(bar->SetValue(50), S_OK);
  bar->Release();
  UninstallPage = 0;
}

}  // namespace
