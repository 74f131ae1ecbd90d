/*
 * Checks which items the keyboard can reach on a setup screen and where the focus lands, using
 * plain values and no window. A FocusScene describes the screen, FocusOrder turns it into the list
 * that Tab walks, and MainFocusOf names its main item. NextFocus steps through such a list, while
 * FocusAfterSceneChange takes the old scene, the focused item and the new scene.
 */
#include "app/keyboard_focus.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using F = FocusItem;
using Order = std::vector<FocusItem>;

// The flags are positional, so Scene(3, 0, false, false, true) is the feedback page with its
// editor open. In the tables below a page other than 0 goes with ui 3 alone, where it selects the
// uninstall page.
FocusScene Scene(int ui, int page = 0, bool license = false, bool options = false, bool editor = false) {
  FocusScene s;
  s.uiState = ui;
  s.uninstallPage = page;
  s.licenseOpen = license;
  s.optionsOpen = options;
  s.editorOpen = editor;
  return s;
}

TEST(KeyboardFocus, ReadingOrderOfEveryScreen) {
  const Order reasons = {F::kReason0, F::kReason1, F::kReason2, F::kReason3,
                         F::kReason4, F::kReason5, F::kReason6, F::kReason7};
  Order feedback = reasons;
  feedback.insert(feedback.end(), {F::kStars, F::kSubmit, F::kClose});
  const struct {
    const char* what;
    FocusScene scene;
    Order order;
    FocusItem main;
  } cases[] = {
      {"welcome", Scene(0), {F::kInstall, F::kAgree, F::kNotesLink, F::kOptionsToggle, F::kClose}, F::kInstall},
      {"options panel", Scene(0, 0, false, true),
       {F::kInstall, F::kAgree, F::kNotesLink, F::kOptionsToggle, F::kDirField, F::kBrowse,
        F::kDesktopOption, F::kVst3Option, F::kSupportLink, F::kClose},
       F::kInstall},
      {"install notes", Scene(0, 0, true, true), {F::kNotesRead, F::kNotesClose}, F::kNotesRead},
      {"installing", Scene(1), {F::kClose}, F::kClose},
      {"finish", Scene(2), {F::kUseNow, F::kClose}, F::kUseNow},
      {"feedback", Scene(3, 0), feedback, F::kReason0},
      {"feedback editor", Scene(3, 0, false, false, true),
       {F::kFeedbackBox, F::kEditorCancel, F::kEditorConfirm}, F::kFeedbackBox},
      {"retention", Scene(3, 1), {F::kKeepUsing, F::kContinueUninstall, F::kClose}, F::kKeepUsing},
      {"removal", Scene(3, 3), {}, F::kNone},
      {"done", Scene(3, 4), {F::kDoneClose}, F::kDoneClose},
  };
  // In each row the main item is also the first of the order, or kNone when the order is empty, as
  // during removal. A new screen should state both.
  for (const auto& c : cases) {
    EXPECT_EQ(FocusOrder(c.scene), c.order) << c.what;
    EXPECT_EQ(MainFocusOf(c.scene), c.main) << c.what;
  }
}

TEST(KeyboardFocus, TabWrapsBothWays) {
  const Order order = {F::kUseNow, F::kClose};
  EXPECT_EQ(NextFocus(order, F::kUseNow, false), F::kClose);
  EXPECT_EQ(NextFocus(order, F::kClose, false), F::kUseNow);
  EXPECT_EQ(NextFocus(order, F::kUseNow, true), F::kClose);
  // kInstall is not in this order, so there is no position to step from: forward enters at the
  // first item, backward at the last, and an empty order gives kNone.
  EXPECT_EQ(NextFocus(order, F::kInstall, false), F::kUseNow) << "from an element of another page";
  EXPECT_EQ(NextFocus(order, F::kInstall, true), F::kClose);
  EXPECT_EQ(NextFocus({}, F::kInstall, false), F::kNone);
}

// An item that survives on the same screen keeps the focus, as the toggle does when the panel
// opens; one that vanishes gives way to the main item. A new screen takes its main item even if
// the old one is still there: kClose exists on the finish page, yet kUseNow is expected. Closing
// the editor is the exception, returning to kReason7 and not to kReason0.
TEST(KeyboardFocus, WhereTheFocusGoesWhenTheScreenChanges) {
  const struct {
    const char* what;
    FocusScene before;
    FocusItem item;
    FocusScene after;
    FocusItem now;
  } cases[] = {
      {"panel opens", Scene(0), F::kOptionsToggle, Scene(0, 0, false, true), F::kOptionsToggle},
      {"panel closes over its field", Scene(0, 0, false, true), F::kDirField, Scene(0), F::kInstall},
      {"notes open", Scene(0), F::kNotesLink, Scene(0, 0, true), F::kNotesRead},
      {"notes close", Scene(0, 0, true), F::kNotesClose, Scene(0), F::kInstall},
      {"installation starts", Scene(0), F::kInstall, Scene(1), F::kClose},
      {"finished", Scene(1), F::kClose, Scene(2), F::kUseNow},
      {"editor opens", Scene(3, 0), F::kReason7, Scene(3, 0, false, false, true), F::kFeedbackBox},
      {"editor closes", Scene(3, 0, false, false, true), F::kEditorConfirm, Scene(3, 0), F::kReason7},
      {"feedback sent", Scene(3, 0), F::kSubmit, Scene(3, 1), F::kKeepUsing},
      {"removal done", Scene(3, 3), F::kNone, Scene(3, 4), F::kDoneClose},
  };
  for (const auto& c : cases) EXPECT_EQ(FocusAfterSceneChange(c.before, c.item, c.after), c.now) << c.what;
}

}  // namespace
