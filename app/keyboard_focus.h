// The keyboard focus of the main window: which drawn element Tab has reached, in reading order
// of the screen that is shown, and whether the focus ring is drawn (only once the keyboard has
// been used, as Windows hides focus cues from mouse users).
#pragma once

#include <vector>

#include "app/hit_rects.h"

enum class FocusItem {
  kNone,
  kClose,
  // Welcome page and options panel.
  kInstall, kAgree, kNotesLink, kOptionsToggle, kDirField, kBrowse, kDesktopOption, kVst3Option,
  kSupportLink,
  // Install notes.
  kNotesRead, kNotesClose,
  // Finish page.
  kUseNow,
  // Uninstaller feedback page and its editor.
  kReason0, kReason1, kReason2, kReason3, kReason4, kReason5, kReason6, kReason7, kStars,
  kSubmit, kFeedbackBox, kEditorConfirm, kEditorCancel,
  // Retention and done pages.
  kKeepUsing, kContinueUninstall, kDoneClose,
};

// What decides the order: the screen and its overlays.
struct FocusScene {
  int uiState = 0;
  int uninstallPage = 0;
  bool licenseOpen = false;
  bool optionsOpen = false;
  bool editorOpen = false;
};

bool SameScene(const FocusScene& a, const FocusScene& b);

// The scene shown now (UiState, UninstallPage and the overlay flags).
FocusScene CurrentFocusScene();

// The elements of `scene` in the order Tab visits them; empty where nothing takes the keyboard
// (the removal page).
std::vector<FocusItem> FocusOrder(const FocusScene& scene);

// The element a new scene starts on: its main button.
FocusItem MainFocusOf(const FocusScene& scene);

// The element after (or, `backwards`, before) `current` in `order`, wrapping round; the first
// (last) when `current` is not in it.
FocusItem NextFocus(const std::vector<FocusItem>& order, FocusItem current, bool backwards);

// The rectangle the element was last drawn in (the stars: all five together).
HitRect FocusRectOf(FocusItem item);

// Where the focus goes when the scene `before` (focus on `item`) becomes `after`: an overlay
// that only adds or takes away elements (the options panel) keeps it; closing the feedback
// editor returns it to "其他原因"; anything else puts it on the new scene's main element.
FocusItem FocusAfterSceneChange(const FocusScene& before, FocusItem item, const FocusScene& after);

// Puts the focus on the main element of the scene shown now when it is another than the one the
// focus belongs to.
void FollowFocusScene();

extern FocusItem FocusedItem;
extern FocusScene FocusedScene;  // the scene FocusedItem belongs to
extern bool FocusVisible;
