// The question asked when the close cross is pressed during an installation. While it is open
// the installation is not moved on: install-timer ticks are skipped and the jobs' messages are
// put aside until it closes, so that no other message box opens on top of it and the page behind
// it stays the one it asks about. Its answer is then weighed against the state found at that
// moment.
#pragma once

#include <windows.h>

#include <cstdint>

// Whether the question is open now.
bool ExitQuestionOpen();

// Whether the installation has come to an end, successful or not, from the values the window
// and the jobs share: the page has left the progress page, the unpacking failed, or the install
// job ended (its end shows only at the next install-timer tick).
bool InstallHasEnded(int uiState, int32_t payloadState, bool installFailed, bool installDone);

// Asks "安装尚未完成，确定要退出吗？"; true when the window is to be closed: the answer is Yes and
// the installation still had not ended when it was given. Messages put aside meanwhile are
// posted again when the window stays.
bool ConfirmExitDuringInstall(HWND window);

// For WM_PAYLOAD_READY and WM_PAYLOAD_FAILED: true when the message was put aside because the
// question is open.
bool DeferWhileAsking(UINT message);
