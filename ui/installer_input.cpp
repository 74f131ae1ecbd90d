/*
 * Routes presses and window messages to whatever the installer currently shows. A press goes to
 * the license overlay while that is open, then to the close cross, then to the page that UiState
 * selects: 0 for the welcome page, 2 for the finish page. Presses are matched against the shared
 * hit rectangles, and the handlers mostly change shared state and invalidate the window so that
 * the next frame shows the result. InstallerMessage returns true for what it consumed and false
 * where the caller's own handling should still run.
 */
#include "ui/installer_input.h"

#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <string>

#include "app/config.h"
#include "app/hit_rects.h"
#include "app/install_state.h"
#include "app/ui_state.h"
#include "app/window_messages.h"
#include "install/install_options.h"
#include "render/canvas.h"
#include "ui/browse_folder.h"
#include "ui/dir_field.h"
#include "ui/exit_question.h"
#include "ui/hover.h"
#include "ui/install_progress.h"
#include "ui/install_request.h"
#include "ui/options_panel.h"
#include "ui/request_install.h"
#include "ui/window_geometry.h"

namespace {

constexpr float kWheelStep = 40;

void Repaint(HWND window) { InvalidateRect(window, nullptr, FALSE); }

bool In(const HitRect& r, POINT p) { return HitRectContains(r, p); }

int Height(const HitRect& r) { return r.bottom - r.top; }

// Scroll position that puts the thumb's grab point under y.
void ScrollThumbTo(int y, int travel) {
  // With the track's top at 100, a grab offset of 10, 200 units of travel and a maximum scroll of
  // 400, y = 160 gives (160 - 100 - 10) / 200 * 400 = 100. Both callers check that travel is above
  // zero before the division.
  const float scroll = (static_cast<float>(y - LicenseTrackRect.top) - LicenseGrabOffset) /
                       static_cast<float>(travel) * LicenseScrollMax;
  // std::clamp needs an upper bound no lower than its lower one, so a negative LicenseScrollMax
  // counts as 0.
  LicenseScroll = std::clamp(scroll, 0.0f, std::max(LicenseScrollMax, 0.0f));
}

void OnPayloadFailed(HWND window) {
  // Stopped before the box opens: MessageBoxW dispatches messages while it waits, so a running
  // timer would keep advancing the progress behind it.
  KillTimer(window, kInstallTimer);
  UiState = 0;
  InstallRequested.exchange(0);
  MessageBoxW(window, L"安装包内部数据异常，请重新运行安装程序。", L"安装错误", MB_ICONERROR);
  Repaint(window);
}

void DragLicenseThumb(HWND window, LPARAM lParam) {
  if (!LicenseThumbDragging || LicenseScrollMax <= 0) return;
  // The message carries window pixels while the hit rectangles are in content units, so the point
  // is converted before the two are compared.
  const POINT p = ContentPointFromPixel(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), DpiScale);
  const int travel = Height(LicenseTrackRect) - Height(LicenseThumbRect);
  if (travel > 0) {
    ScrollThumbTo(p.y, travel);
    Repaint(window);
  }
}

void OnMouseWheel(HWND window, WPARAM wParam) {
  if (!LicenseOpen) return;
  // One step per message whatever the notch size; a zero delta counts as downward.
  LicenseScroll += GET_WHEEL_DELTA_WPARAM(wParam) > 0 ? -kWheelStep : kWheelStep;
  // Scrolling moves the text under a resting pointer, so the old index may no longer match the
  // link there.
  HoveredLicenseLink = -1;
  Repaint(window);
}

void PressLicensePage(HWND window, POINT p) {
  const int link = LicenseLinkAt(p);
  if (link >= 0) {
    ShellExecuteW(window, L"open", LicenseLinks[link].url.c_str(), nullptr, nullptr,
                  SW_SHOWNORMAL);
    return;
  }
  if (In(LicenseTrackRect, p)) {
    const int thumb = Height(LicenseThumbRect);
    const int travel = Height(LicenseTrackRect) - thumb;
    // A thumb as tall as its track has nowhere to go. The press is consumed without starting a
    // drag.
    if (travel <= 0) return;
    if (LicenseThumbRect.top <= p.y && p.y <= LicenseThumbRect.bottom) {
      // A thumb grabbed 12 units below its top stays 12 units below the pointer's line of grip, so
      // it does not jump when the drag starts.
      LicenseGrabOffset = static_cast<float>(p.y - LicenseThumbRect.top);
    } else {
      // A press beside the thumb centres it under the pointer.
      LicenseGrabOffset = thumb * 0.5f;
      ScrollThumbTo(p.y, travel);
    }
    LicenseThumbDragging = true;
    // Capture keeps the mouse moves coming when the pointer leaves the window during the drag.
    SetCapture(window);
    Repaint(window);
    return;
  }
  if (In(LicenseReadButtonRect, p) || In(LicenseCloseRect, p) || !In(LicensePanelRect, p)) {
    LicenseOpen = false;
    HoveredLicenseLink = -1;
    Repaint(window);
  }
}

void PressCloseButton(HWND window) {
  if (UiState == 1 && !ConfirmExitDuringInstall(window)) return;
  DestroyWindow(window);
}

void PressUseNow(HWND window) {
  const std::wstring program =
      InstallDir + L"\\" + ConfigGet(L"发布", L"main_exe", L"Lirvox.exe");
  // The product may rely on its own folder as working directory. A failed start still closes.
  ShellExecuteW(window, L"open", program.c_str(), nullptr, InstallDir.c_str(), SW_SHOWNORMAL);
  DestroyWindow(window);
}

void PressWelcomePage(HWND window, POINT p) {
  // The browse button is drawn inside the field's rectangle. Without the exclusion, a press on it
  // would focus the field and return before the browse branch.
  const bool inField =
      OptionsPanelOpen && In(DirFieldRect, p) && !In(BrowseButtonRect, p);
  if (inField != DirFieldFocused) {
    DirFieldFocused = inField;
    Repaint(window);
  }
  if (inField) return;

  // Panel elements are tested together with OptionsPanelOpen because DrawOptionsPanel leaves their
  // rectangles as they were while the panel is closed.
  if (In(AgreeCheckRect, p)) {
    LicenseAgreed = !LicenseAgreed;
    Repaint(window);
  } else if (In(LicenseLinkRect, p)) {
    LicenseOpen = true;
    LicenseScroll = 0;
    Repaint(window);
  } else if (In(CustomToggleRect, p)) {
    SetOptionsPanelOpen(window, !OptionsPanelOpen);
  } else if (OptionsPanelOpen && In(BrowseButtonRect, p)) {
    BrowseForInstallDir(window);
  } else if (OptionsPanelOpen && In(DesktopOptionRect, p)) {
    CreateDesktopShortcut = !CreateDesktopShortcut;
    Repaint(window);
  } else if (OptionsPanelOpen && In(Vst3OptionRect, p)) {
    InstallVst3 = !InstallVst3;
    Repaint(window);
  } else if (OptionsPanelOpen && In(SupportLinkRect, p)) {
    OpenSupportLink(window);
  } else if (In(InstallButtonRect, p)) {
    PressInstallButton(window);
  }
}

}  // namespace

void PressInstallerScreen(HWND window, POINT p) {
  if (LicenseOpen) {
    PressLicensePage(window, p);
    return;
  }
  if (In(CloseButtonRect, p)) {
    PressCloseButton(window);
    return;
  }
  if (UiState == 2) {
    if (In(UseNowButtonRect, p)) PressUseNow(window);
  } else if (UiState == 0) {
    PressWelcomePage(window, p);
  }
  // Nothing to press while installing but the close cross.
}

bool InstallerMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
      // The field's own keys; Tab and Esc go on to the window's keyboard.
      if (!DirFieldFocused || UiState != 0 || LicenseOpen) return false;
      return DirFieldKey(window, wParam, GetKeyState(VK_SHIFT) < 0);
    case WM_CHAR:
      if (!DirFieldFocused || UiState != 0 || LicenseOpen) return false;
      DirFieldChar(window, static_cast<wchar_t>(wParam));
      return true;
    case WM_TIMER:
      if (wParam != kInstallTimer) return false;
      // Ticks are swallowed while the exit question is open, so the progress stands still until it
      // is answered.
      if (ExitQuestionOpen()) return true;
      AdvanceInstallProgress(window);
      Repaint(window);
      return true;
    case WM_MOUSEMOVE:
      DragLicenseThumb(window, lParam);
      return false;  // the hover follows in the shared handler
    case WM_MOUSEWHEEL:
      OnMouseWheel(window, wParam);
      return true;
    case WM_PAYLOAD_READY:
      if (!DeferWhileAsking(message)) RequestInstall(window);
      return true;
    case WM_PAYLOAD_FAILED:
      if (!DeferWhileAsking(message)) OnPayloadFailed(window);
      return true;
    default:
      return false;
  }
}
