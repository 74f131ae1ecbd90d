// Hit areas of the clickable elements and the hover state of the main window. Drawing code
// writes each element's rectangle whenever it draws the element; input is tested against the
// rectangles of the last frame.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "app/caret_place.h"

// Content DIPs, inclusive on all four sides; all zeros until first drawn.
struct HitRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// All zeros means "nothing to press": a page clears a rectangle to take its element away, and an
// inclusive test would otherwise still find the content's top-left point in it.
inline bool HitRectContains(const HitRect& r, POINT p) {
  if (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) return false;
  return r.left <= p.x && p.x <= r.right && r.top <= p.y && p.y <= r.bottom;
}

// Every screen.
extern HitRect CloseButtonRect;
// Welcome page.
extern HitRect InstallButtonRect, AgreeCheckRect, LicenseLinkRect, CustomToggleRect;
// Options panel.
extern HitRect DirFieldRect, BrowseButtonRect, DesktopOptionRect, Vst3OptionRect, SupportLinkRect;
// Finish page.
extern HitRect UseNowButtonRect;
// License page.
extern HitRect LicenseReadButtonRect, LicenseCloseRect, LicensePanelRect, LicenseTrackRect,
    LicenseThumbRect;
struct LicenseLink {
  float left, top, right, bottom;  // unscrolled page coordinates
  std::wstring url;
};
extern std::vector<LicenseLink> LicenseLinks;
// Uninstaller feedback page and its editor.
extern HitRect ReasonRects[8], StarRects[5], SubmitButtonRect, FeedbackBoxRect, EditorConfirmRect,
    EditorCloseRects[2];
// Uninstaller retention and done pages.
extern HitRect KeepUsingRect, ContinueUninstallRect, DoneCloseRect;

// One flag per clickable element: the pointer is over it and its screen is shown.
struct HoverFlags {
  bool close = false;
  bool install = false;
  bool useNow = false;
  bool licenseLink = false;
  bool agreeCheck = false;
  bool customToggle = false;
  bool browse = false;
  bool desktopOption = false;
  bool vst3Option = false;
  bool supportLink = false;
  bool licenseRead = false;
  bool licenseClose = false;
  bool licenseTrack = false;
  bool submit = false;
  bool stars[5] = {};
  bool editorConfirm = false;
  bool editorClose[2] = {};
  bool keepUsing = false;
  bool continueUninstall = false;
  bool doneClose = false;
};
extern HoverFlags Hover;
extern int HoveredLicenseLink;  // -1 for none

// Interaction state kept by the window procedure.
extern bool DirFieldFocused;
extern bool FeedbackFocused;
extern bool FeedbackSelecting;
extern bool LicenseThumbDragging;
extern float LicenseGrabOffset;
extern bool MouseLeaveArmed;
extern DWORD WindowCreatedTick;
extern bool LicenseAgreed;
// While the frame's tick is below this, the directory field's border blinks.
extern DWORD DirFieldAttentionUntil;

// Where the last frame put the text fields' carets, for the input method's windows.
// The directory field's, in the last frame that drew the options panel.
extern CaretPlace DirFieldCaretPlace;
// The feedback box's, in the last frame that drew it.
extern CaretPlace FeedbackCaretPlace;
