// The options panel below the welcome page (installation directory and the two options).
#pragma once

#include <windows.h>

#include <string>

// Opens or closes the panel (content height +130 DIPs while open) and draws a frame at once;
// nothing happens when it already is in that state. Opening makes the field blink for 1.1 s.
void SetOptionsPanelOpen(HWND window, bool open);

// Closes the panel at once; nothing happens when it is closed.
void CloseOptionsPanelNow(HWND window);

// A refused directory: the notice for 3.5 s and the field blinking, with the panel opened first
// when it is closed so the user sees the field.
void ShowDirectoryNotice(HWND window, const std::wstring& text);

// Where the support link leads: chat_url, else support_url, else the website; empty when none
// is configured.
std::wstring SupportLinkUrl();

// Opens the support link in the browser; nothing when no address is configured.
void OpenSupportLink(HWND window);

// ShellExecuteW as the support link calls it, replaceable by tests.
extern HINSTANCE(WINAPI* OpenSupportAddress)(HWND window, LPCWSTR verb, LPCWSTR file,
                                             LPCWSTR parameters, LPCWSTR folder, INT show);
