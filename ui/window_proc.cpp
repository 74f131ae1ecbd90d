#include "ui/window_proc.h"

#include "app/config.h"
#include "install/install_state.h"
#include "app/setup_mode.h"
#include "install/request_install.h"
#include "ui/install_progress.h"
#include "ui/ui_state.h"

namespace {

void OnPayloadFailed(HWND window) {
  KillTimer(window, kInstallTimer);
  UiState = 0;
  InstallRequested.exchange(0);
  MessageBoxW(window, L"安装包内部数据异常，请重新运行安装程序。", L"安装错误", MB_ICONERROR);
  InvalidateRect(window, nullptr, FALSE);
}

// Interim painting until the drawn frame exists: the product name and the install state.
void PaintPlain(HWND window) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  RECT client;
  GetClientRect(window, &client);
  FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  std::wstring text = ConfigGet(L"基本信息", L"name", L"Lirvox");
  if (UiState == 1) text += L"  " + std::to_wstring(DisplayedPercent) + L"%";
  if (UiState == 2) text += L"  安 装 完 成";
  DrawTextW(dc, text.c_str(), -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  EndPaint(window, &ps);
}

}  // namespace

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      PaintPlain(window);
      return 0;
    case WM_TIMER:
      if (wParam == kInstallTimer) AdvanceInstallProgress(window);
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    case WM_PAYLOAD_READY:
      RequestInstall(window);
      return 0;
    case WM_PAYLOAD_FAILED:
      OnPayloadFailed(window);
      return 0;
    case WM_LBUTTONDOWN:
      // Interim: a click on the welcome page installs, any later click closes.
      if (UiState == 0 && !SetupMode) {
        RequestInstall(window);
      } else if (UiState != 1) {
        DestroyWindow(window);
      }
      return 0;
    case WM_DESTROY:
      KillTimer(window, kInstallTimer);
      KillTimer(window, kFrameTimer);
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}
