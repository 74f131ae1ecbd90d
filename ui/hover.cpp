/*
 * Tests a pointer position against the hit rectangles and the screen state (UiState, the license
 * page, the options panel, the feedback editor). HoverAt derives the highlight flags, which
 * UpdateHover stores and PointerShapeAt turns into a cursor. IsInteractiveAt separately decides
 * whether a press is a click, and HitTestCodeAt translates that for Windows. A new clickable
 * element therefore needs an entry in both IsInteractiveAt and HoverAt.
 */
#include "ui/hover.h"

#include <cstring>

#include "app/ui_state.h"

namespace {

bool In(const HitRect& r, POINT p) { return HitRectContains(r, p); }

bool InAny(const HitRect* rects, int count, POINT p) {
  for (int i = 0; i < count; ++i)
    if (In(rects[i], p)) return true;
  return false;
}

// The license track, the stars and the editor's confirm and close buttons are left out: their
// flags alone do not bring up the hand.
bool AnyHandFlag(const HoverFlags& h) {
  return h.close || h.install || h.useNow || h.licenseLink || h.agreeCheck || h.customToggle ||
         h.browse || h.desktopOption || h.vst3Option || h.supportLink || h.licenseRead ||
         h.licenseClose || h.submit || h.keepUsing || h.continueUninstall || h.doneClose;
}

}  // namespace

int LicenseLinkAt(POINT p) {
  // Link rectangles are in page coordinates, so the scroll offset, cut to whole DIPs, is added to
  // y: scroll 120.7 and p.y 80 look up 200. Edges count as inside.
  const float y = static_cast<float>(static_cast<int>(LicenseScroll) + p.y);
  const float x = static_cast<float>(p.x);
  for (size_t i = 0; i < LicenseLinks.size(); ++i) {
    const LicenseLink& link = LicenseLinks[i];
    if (link.left <= x && x <= link.right && link.top <= y && y <= link.bottom)
      return static_cast<int>(i);
  }
  return -1;
}

bool IsInteractiveAt(POINT p) {
  if (In(CloseButtonRect, p)) return true;
  // The open license page hides the screen below, so this branch returns before UiState is looked
  // at. Its buttons are tested ahead of the title strip and stay clickable even where they lie
  // within it.
  if (LicenseOpen) {
    if (In(LicenseReadButtonRect, p) || In(LicenseCloseRect, p) || In(LicenseTrackRect, p) ||
        LicenseLinkAt(p) >= 0)
      return true;
    // The top of the license page is its title bar: it drags the window.
    return In(LicensePanelRect, p) && p.y >= LicensePanelRect.top + 62;
  }
  switch (UiState) {
    case 0:
      // The install button counts here even without agreement, though HoverAt does not highlight
      // it then: the press must still arrive so that the request can be refused with a notice.
      if (In(InstallButtonRect, p) || In(AgreeCheckRect, p) || In(LicenseLinkRect, p) ||
          In(CustomToggleRect, p))
        return true;
      return OptionsPanelOpen && (In(DirFieldRect, p) || In(BrowseButtonRect, p) ||
                                  In(DesktopOptionRect, p) || In(Vst3OptionRect, p) ||
                                  In(SupportLinkRect, p));
    case 2:
      return In(UseNowButtonRect, p);
    case 3:
      // While the editor is open, only its own parts take clicks; the reasons, stars and submit
      // button of the page beneath do not.
      if (FeedbackEditorOpen)
        return In(EditorConfirmRect, p) || InAny(EditorCloseRects, 2, p) ||
               In(FeedbackBoxRect, p);
      switch (UninstallPage) {
        case 0:
          return In(SubmitButtonRect, p) || InAny(ReasonRects, 8, p) || InAny(StarRects, 5, p);
        case 1:
          return In(KeepUsingRect, p) || In(ContinueUninstallRect, p);
        case 4:
          return In(DoneCloseRect, p);
        default:
          return false;
      }
    default:
      return false;
  }
}

// Adding a member wider than bool to HoverFlags could bring in padding bytes, which memcmp would
// compare too, reporting changes where there are none.
bool operator==(const HoverState& a, const HoverState& b) {
  // HoverFlags holds only bools: comparing the bytes compares every flag.
  return a.licenseLink == b.licenseLink &&
         std::memcmp(&a.flags, &b.flags, sizeof(HoverFlags)) == 0;
}

HoverState HoverAt(POINT p) {
  HoverState s;
  HoverFlags& h = s.flags;
  const bool welcome = UiState == 0 && !LicenseOpen;
  const bool panel = OptionsPanelOpen && !LicenseOpen;
  const bool feedback = UiState == 3 && UninstallPage == 0;
  const bool retention = UiState == 3 && UninstallPage == 1;

  h.close = In(CloseButtonRect, p);
  h.install = welcome && LicenseAgreed && In(InstallButtonRect, p);
  h.useNow = UiState == 2 && !LicenseOpen && In(UseNowButtonRect, p);
  h.licenseLink = welcome && In(LicenseLinkRect, p);
  h.agreeCheck = welcome && In(AgreeCheckRect, p);
  h.customToggle = welcome && In(CustomToggleRect, p);
  h.browse = panel && In(BrowseButtonRect, p);
  h.desktopOption = panel && In(DesktopOptionRect, p);
  h.vst3Option = panel && In(Vst3OptionRect, p);
  h.supportLink = panel && In(SupportLinkRect, p);
  h.licenseRead = LicenseOpen && In(LicenseReadButtonRect, p);
  h.licenseClose = LicenseOpen && In(LicenseCloseRect, p);
  h.licenseTrack = LicenseOpen && In(LicenseTrackRect, p);
  // -1 stands for no link, so closing the license page also counts as a hover change if a link was
  // highlighted.
  s.licenseLink = LicenseOpen ? LicenseLinkAt(p) : -1;
  h.submit = feedback && In(SubmitButtonRect, p);
  for (int i = 0; i < 5; ++i) h.stars[i] = feedback && In(StarRects[i], p);
  h.editorConfirm = FeedbackEditorOpen && In(EditorConfirmRect, p);
  for (int i = 0; i < 2; ++i) h.editorClose[i] = FeedbackEditorOpen && In(EditorCloseRects[i], p);
  h.keepUsing = retention && In(KeepUsingRect, p);
  h.continueUninstall = retention && In(ContinueUninstallRect, p);
  h.doneClose = UiState == 3 && UninstallPage == 4 && In(DoneCloseRect, p);
  return s;
}

// Runs on pointer movement, so it returns early when nothing changed; otherwise each small move
// would redraw the whole window.
void UpdateHover(HWND window, POINT p) {
  const HoverState now = HoverAt(p);
  if (now == HoverState{Hover, HoveredLicenseLink}) return;
  Hover = now.flags;
  HoveredLicenseLink = now.licenseLink;
  InvalidateRect(window, nullptr, FALSE);
}

// Asks HoverAt afresh instead of reading the stored Hover, so the result does not depend on
// UpdateHover having run first. The hand wins over the text beam.
PointerShape PointerShapeAt(POINT p) {
  const HoverState s = HoverAt(p);
  if (AnyHandFlag(s.flags) || s.licenseLink >= 0) return PointerShape::Hand;
  // The license page covers the whole card, options panel included.
  if (UiState == 0 && OptionsPanelOpen && !LicenseOpen && In(DirFieldRect, p))
    return PointerShape::IBeam;
  if (FeedbackEditorOpen && In(FeedbackBoxRect, p)) return PointerShape::IBeam;
  return PointerShape::Arrow;
}

// Interactive elements are tested first because they lie on the card, which would otherwise claim
// them as caption and turn clicks into drags. The card's edges are inclusive: (0, 0) can drag,
// (-1, 0) is nowhere.
LRESULT HitTestCodeAt(POINT p) {
  if (IsInteractiveAt(p)) return HTCLIENT;
  if (p.x >= 0 && p.x <= static_cast<int>(ContentWidth) && p.y >= 0 &&
      p.y <= static_cast<int>(ContentHeight))
    return HTCAPTION;
  return HTNOWHERE;
}
