#include "ui/window_proc.h"

#include "ui/browse_folder.h"
#include "ui/dir_field.h"
#include "ui/dpi_change.h"
#include "ui/exit_question.h"
#include "ui/ime_caret.h"
#include "uninstall_ui/text_box.h"

#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>

#include "app/config.h"
#include "app/hit_rects.h"
#include "app/install_state.h"
#include "app/notices.h"
#include "app/ui_state.h"
#include "app/window_messages.h"
#include "install/install_options.h"
#include "install/running_instance.h"
#include "render/canvas.h"
#include "ui/frame.h"
#include "ui/hover.h"
#include "ui/install_progress.h"
#include "ui/install_request.h"
#include "ui/options_panel.h"
#include "ui/request_install.h"
#include "ui/window_geometry.h"
#include "uninstall/cleanup_script.h"
#include "uninstall/removal.h"
#include "uninstall/uninstall_start.h"
#include "uninstall_ui/feedback_page.h"

namespace {

constexpr float kWheelStep = 40;
// WM_GETDPISCALEDSIZE, sent from Windows 10 1703 on; the headers declare it for newer targets only.
constexpr UINT kGetDpiScaledSize = 0x02E4;

void Repaint(HWND window) { InvalidateRect(window, nullptr, FALSE); }

bool In(const HitRect& r, POINT p) { return HitRectContains(r, p); }

POINT MessagePoint(LPARAM lParam) {
  return ContentPointFromPixel(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), DpiScale);
}

POINT PointerPoint(HWND window) {
  POINT pixel = {};
  GetCursorPos(&pixel);
  ScreenToClient(window, &pixel);
  return ContentPointFromPixel(pixel.x, pixel.y, DpiScale);
}

int Height(const HitRect& r) { return r.bottom - r.top; }

// Scroll position that puts the thumb's grab point under y.
void ScrollThumbTo(int y, int travel) {
  const float scroll = (static_cast<float>(y - LicenseTrackRect.top) - LicenseGrabOffset) /
                       static_cast<float>(travel) * LicenseScrollMax;
  LicenseScroll = std::clamp(scroll, 0.0f, std::max(LicenseScrollMax, 0.0f));
}

void OnPayloadFailed(HWND window) {
  KillTimer(window, kInstallTimer);
  UiState = 0;
  InstallRequested.exchange(0);
  MessageBoxW(window, L"安装包内部数据异常，请重新运行安装程序。", L"安装错误", MB_ICONERROR);
  Repaint(window);
}

void OnMouseMove(HWND window, POINT p) {
  if (!MouseLeaveArmed) {
    TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, window, 0};
    TrackMouseEvent(&track);
    MouseLeaveArmed = true;
  }
  UpdateHover(window, p);
  if (FeedbackSelecting) FeedbackBoxDrag(window, p);
  if (LicenseThumbDragging && LicenseScrollMax > 0) {
    const int travel = Height(LicenseTrackRect) - Height(LicenseThumbRect);
    if (travel > 0) {
      ScrollThumbTo(p.y, travel);
      Repaint(window);
    }
  }
}

void OnLButtonUp(HWND window) {
  for (bool* dragging : {&FeedbackSelecting, &LicenseThumbDragging}) {
    if (!*dragging) continue;
    *dragging = false;
    if (GetCapture() == window) ReleaseCapture();
    Repaint(window);
  }
}

void OnMouseWheel(HWND window, WPARAM wParam) {
  if (!LicenseOpen) return;
  // One step per message whatever the notch size; a zero delta counts as downward.
  LicenseScroll += GET_WHEEL_DELTA_WPARAM(wParam) > 0 ? -kWheelStep : kWheelStep;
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
    if (travel <= 0) return;
    if (LicenseThumbRect.top <= p.y && p.y <= LicenseThumbRect.bottom) {
      LicenseGrabOffset = static_cast<float>(p.y - LicenseThumbRect.top);
    } else {
      // A press beside the thumb centres it under the pointer.
      LicenseGrabOffset = thumb * 0.5f;
      ScrollThumbTo(p.y, travel);
    }
    LicenseThumbDragging = true;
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

bool InFeedbackEditor(POINT p) {
  return In(EditorConfirmRect, p) || In(EditorCloseRects[0], p) || In(EditorCloseRects[1], p) ||
         In(FeedbackBoxRect, p);
}

void PressContinueUninstall(HWND window) {
  if (MainProgramRunning()) {
    ShowUninstallNotice(ConfigGet(L"基本信息", L"name", L"Lirvox") + L" 正在运行，请先退出后卸载",
                        3000);
    Repaint(window);
    return;
  }
  StartUninstall(window);
}

void PressUninstallPage(HWND window, POINT p) {
  switch (UninstallPage) {
    case 1:
      if (In(KeepUsingRect, p)) {
        DestroyWindow(window);
      } else if (In(ContinueUninstallRect, p)) {
        PressContinueUninstall(window);
      }
      return;
    case 4:
      if (In(DoneCloseRect, p)) DestroyWindow(window);
      return;
    case 0:
      PressFeedbackPage(window, p);
      return;
    default:
      return;  // the removal page takes no presses
  }
}

void PressUseNow(HWND window) {
  const std::wstring program =
      InstallDir + L"\\" + ConfigGet(L"发布", L"main_exe", L"Lirvox.exe");
  // The product may rely on its own folder as working directory. A failed start still closes.
  ShellExecuteW(window, L"open", program.c_str(), nullptr, InstallDir.c_str(), SW_SHOWNORMAL);
  DestroyWindow(window);
}

void PressWelcomePage(HWND window, POINT p) {
  const bool inField =
      OptionsPanelOpen && In(DirFieldRect, p) && !In(BrowseButtonRect, p);
  if (inField != DirFieldFocused) {
    DirFieldFocused = inField;
    Repaint(window);
  }
  if (inField) return;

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

void OnLButtonDown(HWND window, POINT p) {
  if (LicenseOpen) {
    PressLicensePage(window, p);
    return;
  }
  // The editor's own cross lies over the window's close cross.
  const bool editorFirst =
      UiState == 3 && UninstallPage == 0 && FeedbackEditorOpen && InFeedbackEditor(p);
  if (!editorFirst && In(CloseButtonRect, p)) {
    PressCloseButton(window);
    return;
  }
  switch (UiState) {
    case 3:
      PressUninstallPage(window, p);
      return;
    case 2:
      if (In(UseNowButtonRect, p)) PressUseNow(window);
      return;
    case 0:
      PressWelcomePage(window, p);
      return;
    default:
      return;  // nothing to press while installing but the close cross
  }
}

LRESULT OnSetCursor(HWND window, WPARAM wParam, LPARAM lParam) {
  if (LOWORD(lParam) == HTCLIENT) {
    switch (PointerShapeAt(PointerPoint(window))) {
      case PointerShape::Hand:
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        return TRUE;
      case PointerShape::IBeam:
        SetCursor(LoadCursorW(nullptr, IDC_IBEAM));
        return TRUE;
      case PointerShape::Arrow:
        break;
    }
  }
  return DefWindowProcW(window, WM_SETCURSOR, wParam, lParam);
}

LRESULT OnNcHitTest(HWND window, LPARAM lParam) {
  POINT pixel = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ScreenToClient(window, &pixel);
  return HitTestCodeAt(ContentPointFromPixel(pixel.x, pixel.y, DpiScale));
}

}  // namespace

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      WindowCreatedTick = GetTickCount();
      SetTimer(window, kFrameTimer, 33, nullptr);
      return 0;
    case WM_DESTROY:
      KillTimer(window, kInstallTimer);
      KillTimer(window, kFrameTimer);
      KillTimer(window, kRemovalTimer);
      if (CleanupPending) StartCleanupScript();
      PostQuitMessage(0);
      return 0;
    case WM_PAINT:
      ValidateRect(window, nullptr);
      RenderFrame();
      PlaceImeWindows(window, false);  // every caret move repaints
      return 0;
    case WM_IME_STARTCOMPOSITION:
      PlaceImeWindows(window, true);
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_SETCURSOR:
      return OnSetCursor(window, wParam, lParam);
    case WM_NCHITTEST:
      return OnNcHitTest(window, lParam);
    case WM_KEYDOWN:
      if (FeedbackFocused && UiState == 3 && UninstallPage == 0) {
        FeedbackKeyDown(window, wParam);
        return 0;
      }
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_CHAR:
      if (DirFieldFocused && UiState == 0 && !LicenseOpen) {
        DirFieldChar(window, static_cast<wchar_t>(wParam));
        return 0;
      }
      if (FeedbackFocused && UiState == 3 && UninstallPage == 0) {
        FeedbackChar(window, static_cast<wchar_t>(wParam));
        return 0;
      }
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_TIMER:
      if (wParam == kInstallTimer) {
        if (ExitQuestionOpen()) {
          HoldInstallProgress();  // the bar waits for the answer
          return 0;
        }
        AdvanceInstallProgress(window);
        Repaint(window);
      } else if (wParam == kRemovalTimer) {
        RemovalStep(window);
      } else if (wParam == kFrameTimer) {
        Repaint(window);
      }
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(window, MessagePoint(lParam));
      return 0;
    case WM_LBUTTONDOWN:
      SetFocus(window);
      OnLButtonDown(window, MessagePoint(lParam));
      return 0;
    case WM_LBUTTONUP:
      OnLButtonUp(window);
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_MOUSEWHEEL:
      OnMouseWheel(window, wParam);
      return 0;
    case WM_MOUSELEAVE:
      MouseLeaveArmed = false;
      UpdateHover(window, POINT{-100, -100});
      return 0;
    case WM_DPICHANGED:
      ApplyDpiChange(window, LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case kGetDpiScaledSize:
      *reinterpret_cast<SIZE*>(lParam) = DpiScaledWindowSize(static_cast<UINT>(wParam));
      return TRUE;
    case WM_PAYLOAD_READY:
      if (DeferWhileAsking(message)) return 0;
      RequestInstall(window);
      return 0;
    case WM_PAYLOAD_FAILED:
      if (DeferWhileAsking(message)) return 0;
      OnPayloadFailed(window);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}
