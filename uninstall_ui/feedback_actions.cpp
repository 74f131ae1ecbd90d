/*
 * Turns presses on the feedback page and its editor into changes of the shared page state.
 * PressFeedbackPage tests the point against the hit rectangles and calls the matching action, and
 * the next paint shows the result. Submitting checks reasons, stars and free text in that order
 * and stops at the first failure; only then is the feedback sent and the page changed.
 */
#include "uninstall_ui/feedback_page.h"

#include "app/hit_rects.h"
#include "app/notices.h"
#include "app/ui_state.h"
#include "uninstall/feedback_request.h"
#include "uninstall/feedback_validation.h"
#include "uninstall_ui/feedback_text.h"
#include "uninstall_ui/text_box.h"

namespace {

bool In(const HitRect& r, POINT p) { return HitRectContains(r, p); }

void Repaint(HWND window) { InvalidateRect(window, nullptr, FALSE); }

void CaretToEnd() { FeedbackCaret = FeedbackAnchor = static_cast<int>(FeedbackText.size()); }

}  // namespace

// Reason 7 owns the free text. Switching it on opens the editor with the caret at the end;
// switching it off clears the text. Toggling another reason leaves the text alone while 7 is
// selected.
void ToggleReason(int i) {
  ReasonSelected[i] = !ReasonSelected[i];
  if (i < 7 && ReasonSelected[7]) return;
  if (i == 7 && ReasonSelected[7]) {
    FeedbackEditorOpen = FeedbackFocused = true;
    CaretBlinkStart = GetTickCount();
    CaretToEnd();
    return;
  }
  // Without "其他原因" the free text has no place: it goes with the focus.
  FeedbackFocused = false;
  FeedbackText.clear();
  FeedbackCaret = FeedbackAnchor = 0;
}

// Pressing the star that equals the current rating clears it: with a rating of 3, star 3 gives 0
// and star 4 gives 4. Zero means not rated, which SubmitFeedback turns down.
void PressStar(int j) { StarRating = StarRating == j ? 0 : j; }

void SubmitFeedback(HWND window) {
  int reasons = 0;
  for (bool selected : ReasonSelected) reasons += selected ? 1 : 0;
  if (reasons == 0) {
    ShowUninstallNotice(L"请先选择卸载原因", 2400);
    Repaint(window);
    return;
  }
  if (StarRating == 0) {
    ShowUninstallNotice(L"请先点亮星级评价", 2400);
    Repaint(window);
    return;
  }
  // The text is checked again here because the editor can also be closed without validation. An
  // empty text passes, as the free text is optional.
  if (ReasonSelected[7] && !FeedbackText.empty()) {
    const FeedbackCheck check = ValidateFeedbackText(FeedbackText);
    if (!check.valid) {
      FeedbackEditorOpen = true;
      FeedbackError = check.message;
      CaretToEnd();
      Repaint(window);
      return;
    }
  }
  const FeedbackSubmission composed = ComposeFeedback(ReasonSelected, FeedbackText, ReasonTexts);
  // Sent in the background; the page moves on without waiting for the answer.
  StartFeedbackThread(composed.reasonCode, StarRating, composed.reasonText);
  UninstallPage = 1;
  FeedbackFocused = false;
  Repaint(window);
}

void ConfirmFeedbackEditor() {
  const FeedbackCheck check = ValidateFeedbackText(FeedbackText);
  if (!check.valid) {
    FeedbackError = check.message;
    return;
  }
  FeedbackError.clear();
  FeedbackEditorOpen = FeedbackFocused = false;
}

void CloseFeedbackEditor() { FeedbackEditorOpen = FeedbackFocused = false; }

void PressFeedbackPage(HWND window, POINT p) {
  if (FeedbackEditorOpen) {
    if (In(EditorConfirmRect, p)) {
      ConfirmFeedbackEditor();
      Repaint(window);
    } else if (In(EditorCloseRects[0], p) || In(EditorCloseRects[1], p)) {
      CloseFeedbackEditor();
      Repaint(window);
    } else if (In(FeedbackBoxRect, p)) {
      FeedbackBoxPress(window, p);
    }
    return;  // the page under the editor takes no presses
  }
  for (int i = 0; i < 8; ++i)
    if (In(ReasonRects[i], p)) {
      ToggleReason(i);
      Repaint(window);
      return;
    }
  for (int j = 0; j < 5; ++j)
    if (In(StarRects[j], p)) {
      // Stars are indexed from 0 but rated from 1, since 0 stands for no rating.
      PressStar(j + 1);
      Repaint(window);
      return;
    }
  if (In(SubmitButtonRect, p)) SubmitFeedback(window);
}
