/*
 * Checks what a pointer position means on the setup window's screens: whether something there
 * takes a click, which hit-test code applies, which element lights up and which pointer shape
 * shows. The fixture fills the published rectangles and the screen globals with one fixed layout,
 * and small state functions then switch it to the screen a case needs. Several rectangles overlap,
 * so the expected answers depend on the screen state as much as on the point. The tables only ask
 * for answers; one test goes through UpdateHover, which stores its result in globals.
 */
#include "ui/hover.h"

#include <gtest/gtest.h>

#include <functional>

#include "app/ui_state.h"

namespace {

// The rectangles of a 420 x 400 card as the pages publish them, options panel and license page
// included, over which each case sets the screen state.
struct PointerTargets : testing::Test {
  // The table loops also call this before each case, so it has to reset each global that a state
  // function below changes: UiState, UninstallPage, the open flags, LicenseAgreed, LicenseScroll,
  // ContentHeight and CloseButtonRect. A new state function that touches another global needs that
  // global added here.
  void SetUp() override {
    UiState = 0;
    UninstallPage = 0;
    LicenseOpen = OptionsPanelOpen = FeedbackEditorOpen = false;
    LicenseAgreed = true;
    LicenseScroll = 0;
    ContentWidth = 420;
    ContentHeight = 400;
    CloseButtonRect = {376, 14, 406, 44};
    // Shares the point (200, 290) with UseNowButtonRect, so only UiState can tell the install
    // button from the finish button there.
    InstallButtonRect = {90, 266, 330, 310};
    AgreeCheckRect = {40, 357, 56, 375};
    LicenseLinkRect = {62, 355, 150, 377};
    CustomToggleRect = {300, 355, 380, 377};
    // Starts at y 431, below the closed card's height of 400, and comes into reach when PanelOpen
    // raises the height to 530.
    DirFieldRect = {30, 431, 390, 471};
    BrowseButtonRect = {348, 435, 380, 467};
    DesktopOptionRect = {30, 482, 160, 503};
    Vst3OptionRect = {180, 482, 290, 503};
    SupportLinkRect = {330, 485, 390, 505};
    UseNowButtonRect = {90, 256, 330, 300};
    LicensePanelRect = {1, 1, 419, 399};
    LicenseCloseRect = {350, 50, 370, 70};
    LicenseReadButtonRect = {130, 340, 290, 380};
    LicenseTrackRect = {404, 70, 410, 330};
    LicenseThumbRect = {404, 70, 410, 150};
    // Kept in unscrolled coordinates: the first link, at y 500 to 520, shows at 100 to 120 once
    // the scroll is 400, while the second is in view without scrolling.
    LicenseLinks = {{40, 500, 120, 520, L"https://lirvox.example/faq"},
                    {40, 90, 120, 110, L"https://lirvox.example/license"}};
    SubmitButtonRect = {150, 330, 390, 374};
    StarRects[2] = {200, 250, 224, 274};
    ReasonRects[7] = {280, 200, 400, 230};
    FeedbackBoxRect = {30, 60, 510, 300};
    EditorConfirmRect = {200, 380, 340, 420};
    EditorCloseRects[0] = {470, 20, 500, 50};
    KeepUsingRect = {60, 300, 250, 344};
    ContinueUninstallRect = {290, 300, 480, 344};
    DoneCloseRect = {150, 300, 390, 344};
  }
};

// Changes nothing, because the state SetUp leaves is already the welcome page.
void Welcome() {}
void Installing() { UiState = 1; }
void Finished() { UiState = 2; }
void PanelOpen() { OptionsPanelOpen = true, ContentHeight = 530; }
void LicenseShown() { LicenseOpen = true; }
void LicenseScrolled() { LicenseOpen = true, LicenseScroll = 400.7f; }
void NotAgreed() { LicenseAgreed = false; }
// UninstallPage stays 0 from SetUp, which selects the feedback page within screen 3.
void Feedback() { UiState = 3; }
void Editor() { UiState = 3, FeedbackEditorOpen = true; }
void Retention() { UiState = 3, UninstallPage = 1; }
// The removal page takes the close cross away by clearing its rectangle.
void Removing() { UiState = 3, UninstallPage = 3, CloseButtonRect = {}; }
void Done() { UiState = 3, UninstallPage = 4; }

struct InteractiveCase {
  const char* what;
  void (*state)();
  POINT p;
  bool interactive;
};

TEST_F(PointerTargets, InteractiveElementsOfTheShownScreen) {
  // Edge points are used where the bounds matter: (376, 44) and (406, 14) are corners of the close
  // cross and count as inside, while (407, 30) is one past its right side. On the license page the
  // title bar reaches down to y 62, and from 63 on the body counts as interactive, even over the
  // covered install button.
  const InteractiveCase cases[] = {
      {"close cross on the welcome page", Welcome, {376, 44}, true},
      {"close cross while installing", Installing, {406, 14}, true},
      {"where the close cross was, during the removal", Removing, {390, 30}, false},
      {"content corner during the removal", Removing, {0, 0}, false},
      {"just outside the close cross", Welcome, {407, 30}, false},
      {"install button", Welcome, {90, 310}, true},
      {"install button without agreement", NotAgreed, {200, 290}, true},
      {"install button while installing", Installing, {200, 290}, false},
      {"finish button where the install button was", Finished, {200, 290}, true},
      {"agreement box", Welcome, {48, 366}, true},
      {"toggle", Welcome, {380, 377}, true},
      {"empty card", Welcome, {200, 100}, false},
      {"directory field, panel closed", Welcome, {100, 450}, false},
      {"directory field, panel open", PanelOpen, {100, 450}, true},
      {"support link, panel open", PanelOpen, {350, 490}, true},
      {"install button under the license page is page body", LicenseShown, {200, 290}, true},
      {"license read button", LicenseShown, {200, 350}, true},
      {"license scroll track", LicenseShown, {407, 300}, true},
      {"license title bar", LicenseShown, {200, 62}, false},
      {"license body below the title bar", LicenseShown, {200, 63}, true},
      {"outside the license panel", LicenseShown, {0, 200}, false},
      {"close cross over the license page", LicenseShown, {400, 40}, true},
      {"license link at its unscrolled place", LicenseShown, {60, 510}, true},
      {"scrolled license: link moved up", LicenseScrolled, {60, 110}, true},
      {"scrolled license: the link above moved away", LicenseScrolled, {60, 50}, false},
      {"reason", Feedback, {300, 210}, true},
      {"star", Feedback, {210, 260}, true},
      {"submit", Feedback, {200, 350}, true},
      {"submit under the editor", Editor, {200, 350}, false},
      {"feedback box in the editor", Editor, {100, 100}, true},
      {"editor confirm", Editor, {250, 400}, true},
      {"keep using", Retention, {100, 320}, true},
      {"submit on the retention page", Retention, {200, 350}, false},
      {"done page close", Done, {200, 320}, true},
      {"removal page has no buttons", Removing, {200, 320}, false},
  };
  for (const InteractiveCase& c : cases) {
    // Starts from the fixed layout again, since a state function changes only a few globals and
    // the changes would otherwise pile up: Removing would leave the close cross cleared for the
    // next case.
    SetUp();
    c.state();
    EXPECT_EQ(IsInteractiveAt(c.p), c.interactive) << c.what;
  }
}

// The codes are those a window returns for WM_NCHITTEST: HTCLIENT leaves the click to the client
// area, HTCAPTION lets the system drag the window, and HTNOWHERE is expected in the shadow margin.
// The content edge is inclusive, so (420, 400) still drags while (421, 100) is already outside.
TEST_F(PointerTargets, HitTestCodes) {
  struct Case {
    const char* what;
    void (*state)();
    POINT p;
    LRESULT code;
  } cases[] = {
      {"button", Welcome, {200, 290}, HTCLIENT},
      {"card", Welcome, {200, 100}, HTCAPTION},
      {"card corner", Welcome, {420, 400}, HTCAPTION},
      {"shadow margin left", Welcome, {-1, 100}, HTNOWHERE},
      {"shadow margin right", Welcome, {421, 100}, HTNOWHERE},
      {"below the closed panel", Welcome, {200, 450}, HTNOWHERE},
      {"open panel background", PanelOpen, {200, 520}, HTCAPTION},
      {"license title bar drags", LicenseShown, {200, 30}, HTCAPTION},
      {"license body", LicenseShown, {200, 200}, HTCLIENT},
      {"content corner during the removal drags", Removing, {0, 0}, HTCAPTION},
  };
  for (const Case& c : cases) {
    SetUp();
    c.state();
    EXPECT_EQ(HitTestCodeAt(c.p), c.code) << c.what;
  }
}

// Four zeros stand for an absent element, so such a rectangle must not hold even (0, 0), although
// {5, 5, 5, 5} holds its single point. Without that exception the content corner would act as the
// close cross during the removal, when CloseButtonRect is cleared. Reversed sides hold nothing
// either.
TEST(HitRects, InclusiveOnAllSidesAndAClearedOneHoldsNothing) {
  const struct {
    HitRect r;
    POINT p;
    bool inside;
  } cases[] = {
      {{10, 20, 30, 40}, {10, 20}, true},  {{10, 20, 30, 40}, {30, 40}, true},
      {{10, 20, 30, 40}, {9, 30}, false},  {{10, 20, 30, 40}, {20, 41}, false},
      {{5, 5, 5, 5}, {5, 5}, true},        {{0, 0, 0, 0}, {0, 0}, false},
      {{0, 0, 0, 0}, {1, 0}, false},       {{0, 0, 10, 10}, {0, 0}, true},
      {{-4, -4, 0, 0}, {0, 0}, true},      {{20, 20, 10, 10}, {15, 15}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(HitRectContains(c.r, c.p), c.inside)
        << c.r.left << "," << c.r.top << "," << c.r.right << "," << c.r.bottom << " at " << c.p.x
        << "," << c.p.y;
}

// Truncation and not rounding decides the place: at 400.9 the first link covers y 100 to 120.
// Rounded to 401 it would cover 99 to 119, so (120, 120) would miss and (60, 99) would hit.
TEST_F(PointerTargets, LicenseLinkFollowsTheTruncatedScroll) {
  LicenseScroll = 400.9f;  // counts as 400
  EXPECT_EQ(LicenseLinkAt({40, 100}), 0);
  EXPECT_EQ(LicenseLinkAt({120, 120}), 0);
  EXPECT_EQ(LicenseLinkAt({120, 121}), -1);
  EXPECT_EQ(LicenseLinkAt({60, 99}), -1);
  LicenseScroll = 0;
  // Without scrolling, the second link is the one at y 90 to 110; x 121 in the next check is one
  // past its right side.
  EXPECT_EQ(LicenseLinkAt({60, 100}), 1);
  EXPECT_EQ(LicenseLinkAt({121, 100}), -1);
}

// Hover is narrower than IsInteractiveAt: the install button without agreement and the reasons are
// interactive, yet here they set no flag and keep the arrow. The shape does not follow from the
// flag either: the license track has a flag with the arrow, and the directory field has the I-beam
// without a flag.
TEST_F(PointerTargets, HoverFlagsAndPointerShapes) {
  struct Case {
    const char* what;
    void (*state)();
    POINT p;
    bool HoverFlags::*flag;  // the one flag set, or null for none
    int link;
    PointerShape shape;
  } cases[] = {
      {"install button", Welcome, {200, 290}, &HoverFlags::install, -1, PointerShape::Hand},
      {"install button without agreement", NotAgreed, {200, 290}, nullptr, -1, PointerShape::Arrow},
      {"install button while installing", Installing, {200, 290}, nullptr, -1, PointerShape::Arrow},
      {"finish button", Finished, {200, 290}, &HoverFlags::useNow, -1, PointerShape::Hand},
      {"close cross while installing", Installing, {390, 30}, &HoverFlags::close, -1, PointerShape::Hand},
      {"agreement box", Welcome, {48, 366}, &HoverFlags::agreeCheck, -1, PointerShape::Hand},
      {"install-notes link", Welcome, {100, 366}, &HoverFlags::licenseLink, -1, PointerShape::Hand},
      {"toggle", Welcome, {320, 366}, &HoverFlags::customToggle, -1, PointerShape::Hand},
      {"folder button inside the field", PanelOpen, {360, 450}, &HoverFlags::browse, -1, PointerShape::Hand},
      {"directory field", PanelOpen, {100, 450}, nullptr, -1, PointerShape::IBeam},
      {"directory field, panel closed", Welcome, {100, 450}, nullptr, -1, PointerShape::Arrow},
      {"desktop option", PanelOpen, {100, 490}, &HoverFlags::desktopOption, -1, PointerShape::Hand},
      {"VST3 option", PanelOpen, {200, 490}, &HoverFlags::vst3Option, -1, PointerShape::Hand},
      {"support link", PanelOpen, {350, 490}, &HoverFlags::supportLink, -1, PointerShape::Hand},
      {"install button under the license page", LicenseShown, {200, 290}, nullptr, -1, PointerShape::Arrow},
      {"license read button", LicenseShown, {200, 350}, &HoverFlags::licenseRead, -1, PointerShape::Hand},
      {"license close cross", LicenseShown, {360, 60}, &HoverFlags::licenseClose, -1, PointerShape::Hand},
      {"license track keeps the arrow", LicenseShown, {407, 300}, &HoverFlags::licenseTrack, -1, PointerShape::Arrow},
      {"license link", LicenseShown, {60, 100}, nullptr, 1, PointerShape::Hand},
      {"scrolled license link", LicenseScrolled, {60, 110}, nullptr, 0, PointerShape::Hand},
      {"submit", Feedback, {200, 350}, &HoverFlags::submit, -1, PointerShape::Hand},
      {"reasons have no hover look", Feedback, {300, 210}, nullptr, -1, PointerShape::Arrow},
      {"editor confirm keeps the arrow", Editor, {250, 400}, &HoverFlags::editorConfirm, -1, PointerShape::Arrow},
      {"feedback box in the editor", Editor, {100, 100}, nullptr, -1, PointerShape::IBeam},
      {"keep using", Retention, {100, 320}, &HoverFlags::keepUsing, -1, PointerShape::Hand},
      {"continue uninstall", Retention, {300, 320}, &HoverFlags::continueUninstall, -1, PointerShape::Hand},
      {"done close", Done, {200, 320}, &HoverFlags::doneClose, -1, PointerShape::Hand},
      {"content corner during the removal", Removing, {0, 0}, nullptr, -1, PointerShape::Arrow},
      {"outside everything", Welcome, {-100, -100}, nullptr, -1, PointerShape::Arrow},
  };
  for (const Case& c : cases) {
    SetUp();
    c.state();
    const HoverState s = HoverAt(c.p);
    // Begins with no flag set and turns on the one expected through its member pointer, so that
    // whole states are compared and not just that flag.
    HoverFlags expected;
    if (c.flag) expected.*c.flag = true;
    // The extra parentheses keep the macro from splitting its argument at the comma inside the
    // braces.
    EXPECT_TRUE((s == HoverState{expected, c.link})) << c.what;
    // Checked again on its own because the comparison above reports only true or false, while this
    // one prints both link numbers.
    EXPECT_EQ(s.licenseLink, c.link) << c.what;
    EXPECT_EQ(PointerShapeAt(c.p), c.shape) << c.what;
  }
}

// These flags are arrays, whose elements a pointer to a bool member cannot name, so the table
// above leaves them out. A neighbouring index is checked too, which ties the rectangle's index to
// the flag's.
TEST_F(PointerTargets, StarsAndEditorCrossesHaveFlagsOfTheirOwn) {
  Feedback();
  EXPECT_TRUE(HoverAt({210, 260}).flags.stars[2]);
  EXPECT_FALSE(HoverAt({210, 260}).flags.stars[1]);
  Editor();
  // x 480 lies beyond the ContentWidth of 420 from SetUp, so HoverAt has to go by the rectangles
  // and must not cut off at the content edge.
  EXPECT_TRUE(HoverAt({480, 30}).flags.editorClose[0]);
  EXPECT_FALSE(HoverAt({480, 30}).flags.editorClose[1]);
}

TEST_F(PointerTargets, UpdateHoverStoresTheFlagsAndTheFarPointClearsThem) {
  // Created without WS_VISIBLE, so it does not appear on screen; it serves as the window argument
  // of UpdateHover.
  HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                nullptr, nullptr);
  Hover = {};
  // A stale link number, so the -1 expected below has to be written by UpdateHover and cannot just
  // be left over.
  HoveredLicenseLink = 3;
  UpdateHover(window, {200, 290});
  EXPECT_TRUE(Hover.install);
  EXPECT_EQ(HoveredLicenseLink, -1);
  // A point outside the whole layout must leave what a default HoverState holds.
  UpdateHover(window, {-100, -100});
  DestroyWindow(window);
  EXPECT_TRUE((HoverState{Hover, HoveredLicenseLink} == HoverState{}));
}

}  // namespace
