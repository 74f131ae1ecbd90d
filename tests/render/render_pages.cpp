// Draws every installer screen into PNG files (pages\<name>@<scale>.png in the build tree) with
// the sample release's configuration and pictures, so that a person can look at each of them.
#include <windows.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/config.h"
#include "app/hit_rects.h"
#include "app/install_state.h"
#include "app/notices.h"
#include "app/ui_state.h"
#include "install/install_options.h"
#include "install/vst3_plugin.h"
#include "render/drawing.h"
#include "render/welcome_page.h"
#include "tests/render/offscreen_frame.h"
#include "tests/support/test_paths.h"
#include "ui/finish_page.h"
#include "ui/frame.h"
#include "ui/install_progress.h"
#include "uninstall/plugin_removal.h"
#include "uninstall/removal.h"
#include "uninstall_ui/feedback_page.h"
#include "uninstall_ui/feedback_text.h"

namespace {

// A fixed clock, so every run draws the same pictures.
constexpr DWORD kCreated = 5000000;

// One picture to draw: setUp changes the globals after a reset and names the moment to draw.
// panelOpen only makes the surface taller; the panel itself appears because setUp also sets
// OptionsPanelOpen, so a panel scene needs both.
struct Scene {
  const wchar_t* name;
  std::function<DWORD()> setUp;  // returns the frame's tick
  bool panelOpen = false;        // drawn on a card 130 DIPs taller
};

// The configuration text as first loaded, kept apart because a scene may edit SetupConfig in place
// and Reset has to undo that.
std::wstring SampleConfig;

// Runs before each scene, installer or uninstaller, so that no scene inherits hover flags, notices
// or progress from the one before and their order does not matter.
void Reset() {
  SetupConfig = SampleConfig;
  // Must follow the line that puts the text back, or the derived values would still belong to the
  // previous scene's text.
  DeriveAppearanceValues();
  UiState = 0;
  LicenseAgreed = true;
  Hover = HoverFlags{};
  InstallNotice = Notice{};
  InstallShine = ButtonShine{};
  UseNowShine = ButtonShine{};
  WindowCreatedTick = kCreated;
  PayloadPresent = true;
  PayloadState.store(0);
  PayloadProgress.store(0);
  DisplayedProgress = 0;
  DisplayedPercent = 0;
  SlideIndex = 0;
  SlideChangedTick = 0;
  OptionsPanelOpen = false;
  DirFieldFocused = false;
  DirFieldAttentionUntil = 0;
  InstallDir = L"D:\\沃澜网络\\Lirvox";
  CreateDesktopShortcut = InstallVst3 = true;
  LicenseOpen = false;
  LicenseScroll = 0;
  // -1 means that no link is hovered; 0 is already a link, as the license-scrolled scene uses it.
  HoveredLicenseLink = -1;
  LicenseThumbDragging = false;
  DeployedPluginPlace = PluginPlace::kCommon;
}

// Cuts the slogan line out of the configuration. The search includes the newline before the key,
// so only a key at the start of a line matches. That newline stays and the line goes with its own:
// in "a\nslogan=x\nb" at is 1 and end is 10, so nine characters from index 2 are erased, leaving
// "a\nb". A slogan on the last line is cut to the end of the text.
void WithoutSlogan() {
  const size_t at = SetupConfig.find(L"\nslogan=");
  if (at == std::wstring::npos) return;
  const size_t end = SetupConfig.find(L'\n', at + 1);
  SetupConfig.erase(at + 1, end == std::wstring::npos ? std::wstring::npos : end - at);
}

DWORD Progress(float shown, int payloadState, int payloadProgress, int slide, DWORD sinceSlide) {
  UiState = 1;
  DisplayedProgress = shown;
  // Adding a half rounds to the nearest percent, so a float product just under a whole number does
  // not lose one.
  DisplayedPercent = static_cast<int>(shown * 100 + 0.5f);
  PayloadState.store(payloadState);
  PayloadProgress.store(payloadProgress);
  SlideIndex = slide;
  const DWORD tick = kCreated + 20000;
  // Dates the slide change back from the frame: 450 puts the frame 450 ms into the change, as the
  // crossfade scene wants, while 5000 leaves it long past.
  SlideChangedTick = tick - sinceSlide;
  return tick;
}

DWORD Finish(DWORD afterMs) {
  UiState = 2;
  FinishTick = kCreated + 30000;
  return FinishTick + afterMs;
}

// The lambdas run only when their scene is drawn, after Reset, not while this list is built. Each
// name becomes part of a file name, so it has to be unique.
std::vector<Scene> Scenes() {
  return {
      {L"welcome", [] { return kCreated; }},
      {L"welcome-no-slogan", [] { WithoutSlogan(); return kCreated + 750; }},
      {L"welcome-not-agreed", [] { LicenseAgreed = false; return kCreated; }},
      {L"welcome-notice",
       [] {
         LicenseAgreed = false;
         // The frame is drawn at 100 ms, well before this expiry, so the notice is visible.
         InstallNotice = {L"请先勾选安装说明必看协议", kCreated + 3500};
         return kCreated + 100;
       }},
      {L"welcome-hover",
       [] {
         Hover.install = Hover.licenseLink = Hover.customToggle = Hover.close = true;
         InstallShine = {-1.2f, -1.2f, 1.2f, kCreated, true};
         return kCreated + 150;  // the light band half-way across
       }},
      {L"progress-01-preparing", [] { return Progress(0.01f, 3, 5, 0, 5000); }},
      {L"progress-30-unpacking", [] { return Progress(0.30f, 3, 40, 0, 5000); }},
      {L"progress-50-crossfade", [] { return Progress(0.50f, 3, 60, 1, 450); }},
      {L"progress-75-slide2", [] { return Progress(0.75f, 1, 100, 1, 5000); }},
      {L"progress-98-finishing", [] { return Progress(0.98f, 1, 100, 1, 5000); }},
      {L"finish-0000ms", [] { return Finish(0); }},
      {L"finish-0300ms", [] { return Finish(300); }},
      {L"finish-0450ms", [] { return Finish(450); }},
      {L"finish-2000ms", [] { return Finish(2000); }},
      {L"finish-plugin-per-user",
       [] {
         DeployedPluginPlace = PluginPlace::kPerUser;
         return Finish(2000);
       }},
      {L"options-panel", [] { OptionsPanelOpen = true; return kCreated + 5000; }, true},
      {L"options-panel-focused-long-path",
       [] {
         OptionsPanelOpen = DirFieldFocused = true;
         InstallDir = L"E:\\Programme\\Audio Werkzeuge\\Sprachverarbeitung\\Echtzeit\\Lirvox";
         CreateDesktopShortcut = false;
         Hover.browse = Hover.supportLink = Hover.vst3Option = true;
         return kCreated + 1060;  // an even caret phase
       },
       true},
      {L"license-top", [] { LicenseOpen = true; return kCreated; }},
      {L"license-scrolled",
       [] {
         LicenseOpen = true;
         LicenseScroll = 230;
         HoveredLicenseLink = 0;
         return kCreated;
       }},
      {L"license-scrolled-dragging",
       [] {
         LicenseOpen = LicenseThumbDragging = true;
         LicenseScroll = 100000;  // clamped to the end
         Hover.licenseRead = true;
         return kCreated;
       }},
      {L"finish-hover", [] { Hover.useNow = true; UseNowShine = {-1.2f, -1.2f, 1.2f, kCreated + 30000 + 1400, true}; return Finish(1700); }},
  };
}

// The uninstaller's screens, in its own window size and colours.
void ResetUninstaller() {
  // The surface is sized from these two values, so they have to be set before it is opened. This
  // function runs after Reset and overrides its size, colours and UiState.
  WindowWidth = UninstallWindowWidth;
  WindowHeight = UninstallWindowHeight;
  PrimaryColor = Rgb(230, 25, 96);
  SecondaryColor = Rgb(255, 179, 194);
  UiState = 3;
  // Picks the uninstaller's screen; the scenes use 0 for feedback, 1 for retention, 3 for progress
  // and 4 for done.
  UninstallPage = 0;
  FeedbackEditorOpen = FeedbackFocused = FeedbackSelecting = false;
  for (bool& reason : ReasonSelected) reason = false;
  StarRating = 0;
  FeedbackText.clear();
  FeedbackCaret = FeedbackAnchor = 0;
  FeedbackError.clear();
  CaretBlinkStart = kCreated;
  UninstallNotice = Notice{};
  RemovalProgress = 0;
  DoneSince = 0;
  PluginCopyKept = PluginKept::kNo;
}

DWORD Editor(const std::wstring& text, int caret, int anchor) {
  ReasonSelected[7] = true;
  FeedbackEditorOpen = FeedbackFocused = true;
  FeedbackText = text;
  // Equal caret and anchor mean no selection; otherwise the text between them is selected. 22 and
  // 4 select 18 characters across the first line break, which is at index 13.
  FeedbackCaret = caret;
  FeedbackAnchor = anchor;
  return kCreated + 100;  // the caret's visible phase
}

DWORD Done(DWORD afterMs) {
  UninstallPage = 4;
  DoneSince = kCreated + 40000;
  return DoneSince + afterMs;
}

std::vector<Scene> UninstallScenes() {
  // Static, so that the lambdas can use it without a capture and it still exists when they run
  // after this function has returned. The plain local end is captured by value instead.
  static const std::wstring text = L"希望增加更多的RVC模型，\n延迟再低一些就更好了。\n谢谢";
  const int end = static_cast<int>(text.size());
  return {
      {L"uninstall-feedback", [] { return kCreated; }},
      {L"uninstall-feedback-filled",
       [] {
         ReasonSelected[1] = ReasonSelected[4] = ReasonSelected[7] = true;
         StarRating = 4;
         Hover.submit = true;
         UninstallNotice = {L"请先点亮星级评价", kCreated + 2400};
         return kCreated + 100;
       }},
      {L"uninstall-editor-empty", [] { return Editor(L"", 0, 0); }},
      {L"uninstall-editor-text", [end] { return Editor(text, end, end); }},
      {L"uninstall-editor-selection", [] { return Editor(text, 22, 4); }},
      {L"uninstall-editor-error",
       [] {
         const DWORD tick = Editor(L"1234567890", 10, 10);
         // Has to come after Editor, which turns the focus on.
         FeedbackFocused = false;
         FeedbackError = L"请输入文字描述，不要只填数字或字母";
         Hover.editorConfirm = true;
         return tick;
       }},
      {L"uninstall-retention",
       [] {
         UninstallPage = 1;
         Hover.continueUninstall = true;
         UninstallNotice = {L"Lirvox 正在运行，请先退出后卸载", kCreated + 3000};
         return kCreated + 100;
       }},
      {L"uninstall-progress-0006",
       [] { UninstallPage = 3; RemovalProgress = 0.006f; return kCreated + 250; }},
      {L"uninstall-progress-1000",
       [] { UninstallPage = 3; RemovalProgress = 1.0f; return kCreated + 700; }},
      {L"uninstall-done-0250ms", [] { return Done(250); }},
      {L"uninstall-done-0450ms", [] { return Done(450); }},
      {L"uninstall-done-0600ms", [] { return Done(600); }},
      {L"uninstall-done-plugin-kept",
       [] {
         PluginCopyKept = PluginKept::kNeedsRights;
         return Done(600);
       }},
  };
}

}  // namespace

// Draws the whole set once per scale. A scene that cannot be drawn or saved is counted and the
// rest go on, but without a surface the run stops at once. Both end in exit code 1.
int wmain() {
  LoadSetupConfig();
  SampleConfig = SetupConfig;
  if (SampleConfig.empty()) {
    std::fprintf(stderr, "the sample configuration resource is missing\n");
    return 1;
  }
  const std::wstring folder = BuildPath(L"pages");
  // The result is not checked, because the call also fails when an earlier run has left the folder
  // there, which does no harm.
  CreateDirectoryW(folder.c_str(), nullptr);
  int failures = 0;
  const struct {
    float scale;
    const wchar_t* suffix;
  } scales[] = {{1.0f, L"@1x"}, {1.5f, L"@1.5x"}};
  // Draws one scene into "<name>@<scale>.png"; false when no surface can be had at all.
  const auto drawScene = [&](const Scene& scene, float scale, const wchar_t* suffix,
                             float panelHeight) {
    OffscreenFrame frame;
    // Only the surface grows by the panel's height. WindowHeight stays as it is, so the page keeps
    // its place and the panel gets the 130 DIPs below.
    if (!OpenOffscreen(WindowWidth, WindowHeight + panelHeight, scale, &frame)) {
      std::fprintf(stderr, "no off-screen surface at scale %.1f\n", scale);
      return false;
    }
    const DWORD tick = scene.setUp();
    const std::wstring path = folder + L"\\" + scene.name + suffix + L".png";
    // The picture is saved only if drawing succeeded, as the second test is skipped when the first
    // fails.
    if (FAILED(DrawFrameContent(tick)) || !SavePng(frame, path)) {
      std::fprintf(stderr, "could not draw %ls\n", path.c_str());
      ++failures;
    }
    CloseOffscreen(&frame);
    return true;
  };
  for (const auto& scale : scales) {
    for (const Scene& scene : Scenes()) {
      Reset();
      if (!drawScene(scene, scale.scale, scale.suffix, scene.panelOpen ? 130 : 0)) return 1;
    }
    for (const Scene& scene : UninstallScenes()) {
      Reset();
      ResetUninstaller();
      if (!drawScene(scene, scale.scale, scale.suffix, 0)) return 1;
    }
  }
  return failures == 0 ? 0 : 1;
}
