// Draws every installer screen into PNG files (pages\<name>@<scale>.png in the build tree) with
// the sample release's configuration and pictures, so that a person can look at each of them.
#include <windows.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/config.h"
#include "install/install_state.h"
#include "render/frame.h"
#include "render/welcome_page.h"
#include "tests/render/offscreen_frame.h"
#include "tests/support/test_paths.h"
#include "ui/finish_page.h"
#include "ui/hit_areas.h"
#include "ui/install_progress.h"
#include "ui/notices.h"
#include "ui/ui_state.h"

namespace {

// A fixed clock, so every run draws the same pictures.
constexpr DWORD kCreated = 5000000;

struct Scene {
  const wchar_t* name;
  std::function<DWORD()> setUp;  // returns the frame's tick
};

std::wstring SampleConfig;

void Reset() {
  SetupConfig = SampleConfig;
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
}

void WithoutSlogan() {
  const size_t at = SetupConfig.find(L"\nslogan=");
  if (at == std::wstring::npos) return;
  const size_t end = SetupConfig.find(L'\n', at + 1);
  SetupConfig.erase(at + 1, end == std::wstring::npos ? std::wstring::npos : end - at);
}

DWORD Progress(float shown, int payloadState, int payloadProgress, int slide, DWORD sinceSlide) {
  UiState = 1;
  DisplayedProgress = shown;
  DisplayedPercent = static_cast<int>(shown * 100 + 0.5f);
  PayloadState.store(payloadState);
  PayloadProgress.store(payloadProgress);
  SlideIndex = slide;
  const DWORD tick = kCreated + 20000;
  SlideChangedTick = tick - sinceSlide;
  return tick;
}

DWORD Finish(DWORD afterMs) {
  UiState = 2;
  FinishTick = kCreated + 30000;
  return FinishTick + afterMs;
}

std::vector<Scene> Scenes() {
  return {
      {L"welcome", [] { return kCreated; }},
      {L"welcome-no-slogan", [] { WithoutSlogan(); return kCreated + 750; }},
      {L"welcome-not-agreed", [] { LicenseAgreed = false; return kCreated; }},
      {L"welcome-notice",
       [] {
         LicenseAgreed = false;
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
      {L"finish-hover", [] { Hover.useNow = true; UseNowShine = {-1.2f, -1.2f, 1.2f, kCreated + 30000 + 1400, true}; return Finish(1700); }},
  };
}

}  // namespace

int wmain() {
  LoadSetupConfig();
  SampleConfig = SetupConfig;
  if (SampleConfig.empty()) {
    std::fprintf(stderr, "the sample configuration resource is missing\n");
    return 1;
  }
  const std::wstring folder = BuildPath(L"pages");
  CreateDirectoryW(folder.c_str(), nullptr);
  int failures = 0;
  const struct {
    float scale;
    const wchar_t* suffix;
  } scales[] = {{1.0f, L"@1x"}, {1.5f, L"@1.5x"}};
  for (const auto& scale : scales) {
    Reset();
    OffscreenFrame frame;
    if (!OpenOffscreen(WindowWidth, WindowHeight, scale.scale, &frame)) {
      std::fprintf(stderr, "no off-screen surface at scale %.1f\n", scale.scale);
      return 1;
    }
    for (const Scene& scene : Scenes()) {
      Reset();
      const DWORD tick = scene.setUp();
      const std::wstring path = folder + L"\\" + scene.name + scale.suffix + L".png";
      if (FAILED(DrawFrameContent(tick)) || !SavePng(frame, path)) {
        std::fprintf(stderr, "could not draw %ls\n", path.c_str());
        ++failures;
      }
    }
    CloseOffscreen(&frame);
  }
  return failures == 0 ? 0 : 1;
}
