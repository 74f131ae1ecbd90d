/*
 * Turns navigation keys into focus moves, presses, scrolling and ratings. HandleNavigationKey
 * calls FollowFocusScene before it looks at the key, so the focus it acts on belongs to the scene
 * now shown. Activate makes Enter and Space a press at the centre of the focused element, which
 * sends keyboard and mouse through the same callback. While a text field has the focus, Enter,
 * Space, the arrows and the paging keys are returned as unhandled.
 */
#include "ui/keyboard.h"

#include <algorithm>

#include "app/hit_rects.h"
#include "app/keyboard_focus.h"
#include "app/ui_state.h"
#include "uninstall_ui/feedback_page.h"
#include "uninstall_ui/feedback_text.h"
#include "uninstall_ui/text_box.h"

namespace {

constexpr float kLineStep = 40;
constexpr float kPageStep = 300;

// An all-zero rectangle counts as not drawn; without this test Activate would press at point 0, 0.
bool Drawn(const HitRect& r) { return !(r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0); }

void Repaint(HWND window) { InvalidateRect(window, nullptr, FALSE); }

// A text field takes the keyboard when the focus reaches it and lets it go when the focus leaves.
void FocusFields() {
  // Both flags are derived from the one FocusedItem, so setting one clears the other.
  DirFieldFocused = FocusedItem == FocusItem::kDirField;
  FeedbackFocused = FocusedItem == FocusItem::kFeedbackBox;
  if (FeedbackFocused) CaretBlinkStart = GetTickCount();
}

void Activate(HWND window, const KeyActions& actions) {
  if (FocusedItem == FocusItem::kDirField || FocusedItem == FocusItem::kFeedbackBox) {
    FocusFields();
    Repaint(window);
    return;
  }
  if (FocusedItem == FocusItem::kStars) return;  // the arrows rate
  const HitRect r = FocusRectOf(FocusedItem);
  if (Drawn(r)) actions.press(window, CentreOf(r));
  // The press may have changed the page or opened an overlay, so the focus is matched to the new
  // scene before the repaint.
  FollowFocusScene();
  Repaint(window);
}

void Escape(HWND window, const KeyActions& actions) {
  // Layers close from the top down: the license page, then the feedback editor, and the page below
  // them only when neither is open.
  const FocusScene scene = CurrentFocusScene();
  if (scene.licenseOpen) {
    LicenseOpen = false;
  } else if (scene.editorOpen) {
    CloseFeedbackEditor();
  } else if (scene.uiState == 3 && scene.uninstallPage == 3) {
    return;  // the removal cannot be stopped
  } else if (scene.uiState == 3 && scene.uninstallPage == 4) {
    actions.press(window, CentreOf(DoneCloseRect));
    return;
  } else {
    actions.closeCross(window);
    return;
  }
  FollowFocusScene();
  Repaint(window);
}

bool Rate(HWND window, WPARAM key) {
  if (FocusedItem != FocusItem::kStars) return false;
  const int step = key == VK_LEFT || key == VK_DOWN ? -1 : 1;
  // Left and Down lower the rating, Right and Up raise it. A rating of 5 stays 5 on Right, and an
  // unset 0 becomes 1 with either direction.
  StarRating = std::clamp(StarRating + step, 1, 5);
  Repaint(window);
  return true;
}

bool ScrollNotes(HWND window, WPARAM key) {
  switch (key) {
    case VK_UP: LicenseScroll -= kLineStep; break;
    case VK_DOWN: LicenseScroll += kLineStep; break;
    case VK_PRIOR: LicenseScroll -= kPageStep; break;
    case VK_NEXT: LicenseScroll += kPageStep; break;
    case VK_HOME: LicenseScroll = 0; break;
    case VK_END: LicenseScroll = std::max(LicenseScrollMax, 0.0f); break;
    default: return false;
  }
  // With a maximum of 100, Down at 90 gives 130 and is cut back to 100; a negative maximum counts
  // as 0.
  LicenseScroll = std::clamp(LicenseScroll, 0.0f, std::max(LicenseScrollMax, 0.0f));
  Repaint(window);
  return true;
}

}  // namespace

POINT CentreOf(const HitRect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

bool HandleNavigationKey(HWND window, WPARAM key, const KeyActions& actions) {
  FollowFocusScene();
  const bool inText = DirFieldFocused || FeedbackFocused;
  switch (key) {
    case VK_TAB: {
      const bool backwards = GetKeyState(VK_SHIFT) < 0;
      FocusVisible = true;
      FocusedItem = NextFocus(FocusOrder(CurrentFocusScene()), FocusedItem, backwards);
      FocusFields();
      Repaint(window);
      return true;
    }
    case VK_ESCAPE:
      FocusVisible = true;
      Escape(window, actions);
      return true;
    case VK_RETURN:
    case VK_SPACE:
      if (inText) return false;  // a space is typed; the field keeps Enter
      FocusVisible = true;
      Activate(window, actions);
      return true;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
      if (inText) return false;
      // The stars get the arrows first; without the focus on them, the arrows scroll the notes if
      // those are open.
      if (Rate(window, key)) return true;
      return LicenseOpen && ScrollNotes(window, key);
    case VK_PRIOR:
    case VK_NEXT:
    case VK_HOME:
    case VK_END:
      if (inText) return false;
      return LicenseOpen && ScrollNotes(window, key);
    default:
      return false;
  }
}
