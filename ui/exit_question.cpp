#include "ui/exit_question.h"

#include <vector>

#include "app/install_state.h"
#include "app/ui_state.h"

namespace {

bool Asking = false;
std::vector<UINT> Deferred;

}  // namespace

bool ExitQuestionOpen() { return Asking; }

bool InstallHasEnded(int uiState, int32_t payloadState, bool installFailed, bool installDone) {
  return uiState != 1 || payloadState == 2 || installFailed || installDone;
}

bool ConfirmExitDuringInstall(HWND window) {
  Asking = true;
  const int answer = MessageBoxW(window, L"安装尚未完成，确定要退出吗？", L"退出安装",
                                 MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
  Asking = false;
  std::vector<UINT> deferred;
  deferred.swap(Deferred);
  if (!IsWindow(window)) return false;  // destroyed from outside while the box was open
  const bool close =
      answer == IDYES && !InstallHasEnded(UiState, PayloadState.load(), InstallFailed.load() != 0,
                                          InstallDone.load());
  // Posted, not handled here: they come after whatever the box's own loop left queued, in the
  // order they arrived. A window about to close has no use for them.
  if (!close)
    for (UINT message : deferred) PostMessageW(window, message, 0, 0);
  return close;
}

bool DeferWhileAsking(UINT message) {
  if (!Asking) return false;
  Deferred.push_back(message);
  return true;
}
