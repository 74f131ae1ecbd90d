#include "ui/options_panel.h"

#include "app/config.h"
#include "ui/ui_state.h"

void CloseOptionsPanelNow(HWND window) {
  if (!OptionsPanelOpen) return;
  OptionsPanelOpen = false;
  ContentHeight = WindowHeight;
  InvalidateRect(window, nullptr, FALSE);
  UpdateWindow(window);
}
