/*
 * Storage for the rectangles, hover flags and interaction state that drawing and input share. The
 * rectangles start as all zeros, so HitRectContains finds nothing to press before the first
 * drawing.
 */
#include "app/hit_rects.h"

HitRect CloseButtonRect;
HitRect InstallButtonRect, AgreeCheckRect, LicenseLinkRect, CustomToggleRect;
HitRect DirFieldRect, BrowseButtonRect, DesktopOptionRect, Vst3OptionRect, SupportLinkRect;
HitRect UseNowButtonRect;
HitRect LicenseReadButtonRect, LicenseCloseRect, LicensePanelRect, LicenseTrackRect, LicenseThumbRect;
std::vector<LicenseLink> LicenseLinks;
HitRect ReasonRects[8], StarRects[5], SubmitButtonRect, FeedbackBoxRect, EditorConfirmRect,
    EditorCloseRects[2];
HitRect KeepUsingRect, ContinueUninstallRect, DoneCloseRect;

HoverFlags Hover;
int HoveredLicenseLink = -1;

bool DirFieldFocused = false;
bool FeedbackFocused = false;
bool FeedbackSelecting = false;
bool LicenseThumbDragging = false;
float LicenseGrabOffset = 0;
bool MouseLeaveArmed = false;
DWORD WindowCreatedTick = 0;
bool LicenseAgreed = true;
// Zero means no blinking, since an unsigned tick is never below it.
DWORD DirFieldAttentionUntil = 0;

CaretPlace DirFieldCaretPlace;
CaretPlace FeedbackCaretPlace;
