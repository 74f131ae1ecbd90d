#include "ui/options_panel.h"

#include <shellapi.h>

#include "app/config.h"
#include "app/hit_rects.h"
#include "app/notices.h"
#include "app/ui_state.h"
#include "ui/frame.h"

namespace {

constexpr float kPanelHeight = 130;

void ShowPanelState(HWND window, bool open) {
  OptionsPanelOpen = open;
  ContentHeight = open ? WindowHeight + kPanelHeight : WindowHeight;
  InvalidateRect(window, nullptr, FALSE);
  // The window takes its new height from the next frame; draw it now rather than at the next
  // paint so the panel appears with the click.
  RenderFrame();
}

}  // namespace

void SetOptionsPanelOpen(HWND window, bool open) {
  if (open == OptionsPanelOpen) return;
  if (open) DirFieldAttentionUntil = GetTickCount() + 1100;
  ShowPanelState(window, open);
}

void CloseOptionsPanelNow(HWND window) { SetOptionsPanelOpen(window, false); }

void ShowDirectoryNotice(HWND window, const std::wstring& text) {
  ShowInstallNotice(text);
  const DWORD now = GetTickCount();
  DirFieldAttentionUntil = now + 1400;
  if (OptionsPanelOpen) return;
  DirFieldAttentionUntil = now + 1100;
  ShowPanelState(window, true);
}

std::wstring SupportLinkUrl() {
  return ConfigGet(L"文案", L"chat_url",
                   ConfigGet(L"文案", L"support_url", ConfigGet(L"基本信息", L"website", L"")));
}

HINSTANCE(WINAPI* OpenSupportAddress)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR,
                                      INT) = ShellExecuteW;

void OpenSupportLink(HWND window) {
  const std::wstring url = SupportLinkUrl();
  // A browser that does not start changes nothing here.
  if (!url.empty())
    OpenSupportAddress(window, L"open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}
