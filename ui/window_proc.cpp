/*
 * Receives the main window's messages and routes them to painting, hover, keyboard, feedback and
 * removal code. The Installer hook, when set, sees each message first and can consume it; what is
 * left is handled here. Mouse positions are turned from pixels into content points before any
 * rectangle is tested. A press then goes by UiState, where 3 means the uninstall pages, and after
 * that by UninstallPage. Handlers mostly change shared state and invalidate the window, and the
 * frame timer also repaints it regularly.
 */
#include "ui/window_proc.h"

#include "ui/dpi_change.h"
#include "ui/ime_caret.h"
#include "ui/keyboard.h"
#include "ui/system_caret.h"
#include "uninstall_ui/text_box.h"

#include <windowsx.h>

#include "app/config.h"
#include "app/hit_rects.h"
#include "app/notices.h"
#include "app/system_settings.h"
#include "app/ui_state.h"
#include "install/running_instance.h"
#include "render/canvas.h"
#include "ui/frame.h"
#include "ui/hover.h"
#include "ui/role_screens.h"
#include "ui/window_geometry.h"
#include "uninstall/cleanup_script.h"
#include "uninstall/removal.h"
#include "uninstall/uninstall_start.h"
#include "uninstall_ui/feedback_page.h"

namespace {

// WM_GETDPISCALEDSIZE, sent from Windows 10 1703 on; the headers declare it for newer targets only.
constexpr UINT kGetDpiScaledSize = 0x02E4;

void Repaint(HWND window) { InvalidateRect(window, nullptr, FALSE); }

bool In(const HitRect& r, POINT p) { return HitRectContains(r, p); }

POINT MessagePoint(LPARAM lParam) {
  // The signed macros matter because a captured mouse can report negative positions. At scale 1.5,
  // pixel 160 becomes (160 - 10) / 1.5 = 100.
  return ContentPointFromPixel(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), DpiScale);
}

// For WM_SETCURSOR, whose parameters carry no position, so the pointer is asked for directly.
POINT PointerPoint(HWND window) {
  POINT pixel = {};
  GetCursorPos(&pixel);
  ScreenToClient(window, &pixel);
  return ContentPointFromPixel(pixel.x, pixel.y, DpiScale);
}

void OnMouseMove(HWND window, POINT p) {
  // Windows drops the tracking request once it has sent WM_MOUSELEAVE. The flag avoids asking on
  // every move, and the WM_MOUSELEAVE case clears it so the next entry arms it again.
  if (!MouseLeaveArmed) {
    TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, window, 0};
    TrackMouseEvent(&track);
    MouseLeaveArmed = true;
  }
  UpdateHover(window, p);
  if (FeedbackSelecting) FeedbackBoxDrag(window, p);
}

void OnLButtonUp(HWND window) {
  // Ends whichever drag is running; a release without a drag changes nothing and repaints nothing.
  for (bool* dragging : {&FeedbackSelecting, &LicenseThumbDragging}) {
    if (!*dragging) continue;
    *dragging = false;
    // Checked so that a capture held by another window is not taken away.
    if (GetCapture() == window) ReleaseCapture();
    Repaint(window);
  }
}

// The areas that belong to the open feedback editor; a press on one of them must not count as a
// press on the window's close cross.
bool InFeedbackEditor(POINT p) {
  return In(EditorConfirmRect, p) || In(EditorCloseRects[0], p) || In(EditorCloseRects[1], p) ||
         In(FeedbackBoxRect, p);
}

void PressContinueUninstall(HWND window) {
  // Tested at the press itself, since the product may have been started after the page appeared.
  // The page stays, so the user can quit the product and press again.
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

void OnLButtonDown(HWND window, POINT p) {
  // Outside the uninstall pages the installer decides about the whole press, its close cross
  // included; without an Installer the press is dropped.
  if (UiState != 3) {
    if (Installer) Installer->press(window, p);
    return;
  }
  // The editor's own cross lies over the window's close cross.
  const bool editorFirst = UninstallPage == 0 && FeedbackEditorOpen && InFeedbackEditor(p);
  // Comes before the page's own handling, so the cross works on each uninstall page, including the
  // removal page that ignores other presses.
  if (!editorFirst && In(CloseButtonRect, p)) {
    DestroyWindow(window);
    return;
  }
  PressUninstallPage(window, p);
}

// What the close cross does on this page, as a press on it does (nothing where none is drawn).
void PressCloseCross(HWND window) { OnLButtonDown(window, CentreOf(CloseButtonRect)); }

// Hands the keyboard code the same press routine the mouse uses, so both ways of pressing run the
// same checks.
const KeyActions kKeyActions = {OnLButtonDown, PressCloseCross};

LRESULT OnSetCursor(HWND window, WPARAM wParam, LPARAM lParam) {
  // The low word is the hit-test code. Borders and other non-client parts, like the plain arrow,
  // are left to DefWindowProc; TRUE stops it from replacing the cursor set here.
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
  // Screen coordinates, negative on a monitor left of or above the primary one, hence the signed
  // macros.
  POINT pixel = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ScreenToClient(window, &pixel);
  return HitTestCodeAt(ContentPointFromPixel(pixel.x, pixel.y, DpiScale));
}

}  // namespace

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Runs before the switch, so a true result also skips the cases below, WM_CREATE and WM_DESTROY
  // among them.
  if (Installer && Installer->message(window, message, wParam, lParam)) return 0;
  switch (message) {
    case WM_CREATE:
      WindowCreatedTick = GetTickCount();
      SetTimer(window, kFrameTimer, 33, nullptr);
      return 0;
    case WM_DESTROY:
      KillTimer(window, kInstallTimer);
      KillTimer(window, kFrameTimer);
      KillTimer(window, kRemovalTimer);
      // Started on the way out, and only when a removal left cleanup pending; closing the window
      // earlier starts no script.
      if (CleanupPending) StartCleanupScript();
      PostQuitMessage(0);
      return 0;
    case WM_PAINT:
      // Stands in for BeginPaint: an area left invalid would bring WM_PAINT again without end.
      // Validating before drawing keeps any invalidation made during the frame.
      ValidateRect(window, nullptr);
      RenderFrame();
      PlaceImeWindows(window, false);  // every caret move repaints
      FollowDrawnCaret(window);
      return 0;
    case WM_IME_STARTCOMPOSITION:
      PlaceImeWindows(window, true);
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_SETCURSOR:
      return OnSetCursor(window, wParam, lParam);
    case WM_NCHITTEST:
      return OnNcHitTest(window, lParam);
    case WM_KEYDOWN:
      // Navigation gets the key first; the feedback box sees only what it did not handle, and only
      // while focused on its own page.
      if (HandleNavigationKey(window, wParam, kKeyActions)) return 0;
      if (FeedbackFocused && UiState == 3 && UninstallPage == 0) {
        FeedbackKeyDown(window, wParam);
        return 0;
      }
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_CHAR:
      if (FeedbackFocused && UiState == 3 && UninstallPage == 0) {
        FeedbackChar(window, static_cast<wchar_t>(wParam));
        return 0;
      }
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_SETTINGCHANGE:
    case WM_SYSCOLORCHANGE:
      ReadSystemSettings();
      Repaint(window);
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_SYSCOMMAND:
      // Alt+F4 and the system menu's close ask what the close cross asks; the removal runs on.
      if ((wParam & 0xFFF0) == SC_CLOSE) {
        // Cleared first so that the press below reaches the cross and not the notes.
        LicenseOpen = false;  // the window's own cross lies under the notes
        PressCloseCross(window);
        return 0;
      }
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_TIMER:
      if (wParam == kRemovalTimer) {
        RemovalStep(window);
      } else if (wParam == kFrameTimer) {
        Repaint(window);
      }
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(window, MessagePoint(lParam));
      return 0;
    case WM_LBUTTONDOWN:
      // A click does not give a window keyboard focus by itself, and WM_KEYDOWN and WM_CHAR go
      // only to the focused window.
      SetFocus(window);
      OnLButtonDown(window, MessagePoint(lParam));
      return 0;
    case WM_LBUTTONUP:
      OnLButtonUp(window);
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_MOUSEWHEEL:
      return 0;  // only the installer's license overlay scrolls
    case WM_MOUSELEAVE:
      MouseLeaveArmed = false;
      // A point well outside the content, so no element stays hovered after the pointer has left.
      UpdateHover(window, POINT{-100, -100});
      return 0;
    case WM_DPICHANGED:
      ApplyDpiChange(window, LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case kGetDpiScaledSize:
      *reinterpret_cast<SIZE*>(lParam) = DpiScaledWindowSize(static_cast<UINT>(wParam));
      // TRUE tells Windows to use the size written through lParam; FALSE would make it scale the
      // window linearly.
      return TRUE;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}
