/*
 * Decides which drawn element has the keyboard focus and where it moves. CurrentFocusScene reduces
 * the UI globals to a FocusScene, and FocusOrder lists the elements that scene offers. NextFocus
 * steps through such a list, and FocusRectOf finds the rectangle of an element. FollowFocusScene
 * compares the current scene with FocusedScene and, after a change, lets FocusAfterSceneChange
 * choose the new element.
 */
#include "app/keyboard_focus.h"

#include <algorithm>

#include "app/ui_state.h"

FocusItem FocusedItem = FocusItem::kNone;
FocusScene FocusedScene;
bool FocusVisible = false;

namespace {

// Works only while kReason0 to kReason7 stay consecutive in the enum; FocusRectOf relies on the
// same order.
FocusItem Reason(int i) { return static_cast<FocusItem>(static_cast<int>(FocusItem::kReason0) + i); }

}  // namespace

bool SameScene(const FocusScene& a, const FocusScene& b) {
  return a.uiState == b.uiState && a.uninstallPage == b.uninstallPage &&
         a.licenseOpen == b.licenseOpen && a.optionsOpen == b.optionsOpen &&
         a.editorOpen == b.editorOpen;
}

FocusScene CurrentFocusScene() {
  FocusScene scene;
  scene.uiState = UiState;
  scene.uninstallPage = UninstallPage;
  // An overlay flag counts only on the screen the overlay belongs to. If LicenseOpen is still set
  // when UiState is 2, the finish page keeps its own order.
  scene.licenseOpen = LicenseOpen && UiState == 0;
  scene.optionsOpen = OptionsPanelOpen && UiState == 0;
  scene.editorOpen = FeedbackEditorOpen && UiState == 3 && UninstallPage == 0;
  return scene;
}

std::vector<FocusItem> FocusOrder(const FocusScene& scene) {
  using F = FocusItem;
  // The notes come first because, while open, they take the keyboard from everything on the
  // welcome page.
  if (scene.licenseOpen) return {F::kNotesRead, F::kNotesClose};
  switch (scene.uiState) {
    case 0: {
      std::vector<F> order = {F::kInstall, F::kAgree, F::kNotesLink, F::kOptionsToggle};
      if (scene.optionsOpen)
        order.insert(order.end(), {F::kDirField, F::kBrowse, F::kDesktopOption, F::kVst3Option,
                                   F::kSupportLink});
      order.push_back(F::kClose);
      return order;
    }
    case 1:
      return {F::kClose};
    case 2:
      return {F::kUseNow, F::kClose};
    case 3:
      switch (scene.uninstallPage) {
        case 0: {
          // While the editor is open, Tab stays among its three elements and cannot reach the page
          // behind.
          if (scene.editorOpen) return {F::kFeedbackBox, F::kEditorCancel, F::kEditorConfirm};
          std::vector<F> order;
          for (int i = 0; i < 8; ++i) order.push_back(Reason(i));
          order.insert(order.end(), {F::kStars, F::kSubmit, F::kClose});
          return order;
        }
        case 1:
          return {F::kKeepUsing, F::kContinueUninstall, F::kClose};
        case 4:
          return {F::kDoneClose};
        default:
          return {};
      }
    default:
      return {};
  }
}

FocusItem MainFocusOf(const FocusScene& scene) {
  if (scene.licenseOpen) return FocusItem::kNotesRead;
  if (scene.uiState == 3 && scene.uninstallPage == 0)
    return scene.editorOpen ? FocusItem::kFeedbackBox : FocusItem::kReason0;
  const std::vector<FocusItem> order = FocusOrder(scene);
  return order.empty() ? FocusItem::kNone : order.front();
}

FocusItem NextFocus(const std::vector<FocusItem>& order, FocusItem current, bool backwards) {
  if (order.empty()) return FocusItem::kNone;
  const auto at = std::find(order.begin(), order.end(), current);
  if (at == order.end()) return backwards ? order.back() : order.front();
  const size_t i = static_cast<size_t>(at - order.begin()), n = order.size();
  // Adding n before subtracting keeps the unsigned index from going below zero: with n = 3 and i =
  // 0, backwards gives (0 + 3 - 1) % 3 = 2, the last element.
  return order[backwards ? (i + n - 1) % n : (i + 1) % n];
}

HitRect FocusRectOf(FocusItem item) {
  using F = FocusItem;
  if (item >= F::kReason0 && item <= F::kReason7)
    return ReasonRects[static_cast<int>(item) - static_cast<int>(F::kReason0)];
  switch (item) {
    case F::kClose: return CloseButtonRect;
    case F::kInstall: return InstallButtonRect;
    case F::kAgree: return AgreeCheckRect;
    case F::kNotesLink: return LicenseLinkRect;
    case F::kOptionsToggle: return CustomToggleRect;
    case F::kDirField: return DirFieldRect;
    case F::kBrowse: return BrowseButtonRect;
    case F::kDesktopOption: return DesktopOptionRect;
    case F::kVst3Option: return Vst3OptionRect;
    case F::kSupportLink: return SupportLinkRect;
    case F::kNotesRead: return LicenseReadButtonRect;
    case F::kNotesClose: return LicenseCloseRect;
    case F::kUseNow: return UseNowButtonRect;
    case F::kStars: {
      // Spans from the first star's left edge to the fifth's right edge; top and bottom come from
      // the first, as the stars share one row.
      HitRect all = StarRects[0];
      all.right = StarRects[4].right;
      return all;
    }
    case F::kSubmit: return SubmitButtonRect;
    case F::kFeedbackBox: return FeedbackBoxRect;
    case F::kEditorConfirm: return EditorConfirmRect;
    case F::kEditorCancel: return EditorCloseRects[0];
    case F::kKeepUsing: return KeepUsingRect;
    case F::kContinueUninstall: return ContinueUninstallRect;
    case F::kDoneClose: return DoneCloseRect;
    default: return {};
  }
}

FocusItem FocusAfterSceneChange(const FocusScene& before, FocusItem item, const FocusScene& after) {
  const bool samePage = before.uiState == after.uiState && before.uninstallPage == after.uninstallPage &&
                        before.licenseOpen == after.licenseOpen;
  // The options panel opening or closing leaves the focus where it was, when it is still there.
  const std::vector<FocusItem> order = FocusOrder(after);
  // The element must also exist in the new order. With the focus on kBrowse, closing the options
  // panel removes it, so the focus falls through to kInstall.
  if (samePage && before.editorOpen == after.editorOpen &&
      std::find(order.begin(), order.end(), item) != order.end())
    return item;
  // Back from the editor, on the reason that opened it.
  if (samePage && before.editorOpen && !after.editorOpen) return FocusItem::kReason7;
  return MainFocusOf(after);
}

void FollowFocusScene() {
  const FocusScene scene = CurrentFocusScene();
  // The kNone test matters on the first call: the default FocusedScene equals the plain welcome
  // page, so comparing scenes alone would leave nothing focused.
  if (SameScene(scene, FocusedScene) && FocusedItem != FocusItem::kNone) return;
  // FocusedScene must still hold the old scene here, so it is replaced only afterwards.
  FocusedItem = FocusAfterSceneChange(FocusedScene, FocusedItem, scene);
  FocusedScene = scene;
}
