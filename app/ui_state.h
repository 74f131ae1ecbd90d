// The screen-state model of the main window.
#pragma once

// 0 welcome, 1 installing, 2 finished, 3 uninstaller.
extern int UiState;
// Uninstaller page: 0 feedback, 1 retention, 3 removal, 4 done.
extern int UninstallPage;

extern bool LicenseOpen;
extern bool OptionsPanelOpen;
extern bool FeedbackEditorOpen;

// Visible content size in DIPs; the height grows by 130 while the options panel is open.
extern float ContentWidth;
extern float ContentHeight;

constexpr unsigned kInstallTimer = 1;
constexpr unsigned kFrameTimer = 3;
constexpr unsigned kRemovalTimer = 4;
// Closes an unattended run's window a moment after its last page appeared.
constexpr unsigned kCloseTimer = 5;
constexpr unsigned kUnattendedCloseMs = 1500;

// Scroll position of the license page in DIPs and its largest value; the page clamps the
// position and writes the maximum whenever it draws.
extern float LicenseScroll;
extern float LicenseScrollMax;
