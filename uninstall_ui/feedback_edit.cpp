/*
 * Applies keys, typed characters and pasted text to a TextEdit. Every operation works on the caret
 * and anchor, which must stay between 0 and the text length, because they are used directly as
 * string positions. Equal values mean no selection. Copy and paste are only reported back as a
 * CharEffect; the caller fetches the clipboard text and passes it to PasteIntoFeedback.
 */
#include "uninstall_ui/feedback_edit.h"

#include <algorithm>

namespace {

int Length(const TextEdit& edit) { return static_cast<int>(edit.text.size()); }

void CollapseAt(TextEdit* edit, int index) { edit->caret = edit->anchor = index; }

// Does not replace a selection: callers delete it first, which also makes caret and anchor equal.
void InsertAtCaret(TextEdit* edit, const std::wstring& part) {
  edit->text.insert(static_cast<size_t>(edit->caret), part);
  CollapseAt(edit, edit->caret + static_cast<int>(part.size()));
}

bool Trimmed(wchar_t c) { return c == L'\r' || c == L'\n' || c == L' ' || c == L'\t'; }

}  // namespace

int SelectionStart(const TextEdit& edit) { return std::min(edit.caret, edit.anchor); }
int SelectionEnd(const TextEdit& edit) { return std::max(edit.caret, edit.anchor); }

std::wstring SelectedText(const TextEdit& edit) {
  const int lo = SelectionStart(edit), hi = SelectionEnd(edit);
  return edit.text.substr(static_cast<size_t>(lo), static_cast<size_t>(hi - lo));
}

void DeleteSelection(TextEdit* edit) {
  const int lo = SelectionStart(*edit), hi = SelectionEnd(*edit);
  if (lo < hi) edit->text.erase(static_cast<size_t>(lo), static_cast<size_t>(hi - lo));
  CollapseAt(edit, lo);
}

bool ApplyFeedbackKey(TextEdit* edit, WPARAM key, bool shift) {
  const bool selection = edit->caret != edit->anchor;
  switch (key) {
    case VK_LEFT:
      // Without Shift an arrow leaves a selection at its edge and does not step further: with
      // anchor 2 and caret 5, Left goes to 2 and Right to 5. With Shift only the caret moves and
      // the anchor holds the other end.
      if (!shift && selection) {
        CollapseAt(edit, SelectionStart(*edit));
      } else {
        if (edit->caret > 0) --edit->caret;
        if (!shift) edit->anchor = edit->caret;
      }
      return true;
    case VK_RIGHT:
      if (!shift && selection) {
        CollapseAt(edit, SelectionEnd(*edit));
      } else {
        if (edit->caret < Length(*edit)) ++edit->caret;
        if (!shift) edit->anchor = edit->caret;
      }
      return true;
    case VK_DELETE:
      if (selection) {
        DeleteSelection(edit);
      } else if (edit->caret < Length(*edit)) {
        edit->text.erase(static_cast<size_t>(edit->caret), 1);
      }
      return true;
    default:
      return false;
  }
}

CharEffect ApplyFeedbackChar(TextEdit* edit, wchar_t c) {
  switch (c) {
    case 8:
      if (edit->caret != edit->anchor) {
        DeleteSelection(edit);
      } else if (edit->caret >= 1) {
        edit->text.erase(static_cast<size_t>(edit->caret - 1), 1);
        CollapseAt(edit, edit->caret - 1);
      }
      return CharEffect::kNone;
    case 13:
    case 10:
      // The selection goes before the length test: at the limit a selection still turns into
      // a line break.
      DeleteSelection(edit);
      if (edit->text.size() < kFeedbackLimit) InsertAtCaret(edit, L"\n");
      return CharEffect::kNone;
    case 1:
      // Selects everything, with the caret at the end of the text.
      edit->anchor = 0;
      edit->caret = Length(*edit);
      return CharEffect::kNone;
    case 3:
      return CharEffect::kCopy;
    case 22:
      return CharEffect::kPaste;
    default:
      // The remaining control codes are swallowed, so they cannot enter the text as invisible
      // characters.
      if (c < 32 || c == 127) return CharEffect::kNone;
      // At the limit a typed character is refused even where it would replace a selection.
      if (edit->text.size() < kFeedbackLimit) {
        DeleteSelection(edit);
        InsertAtCaret(edit, std::wstring(1, c));
      }
      return CharEffect::kNone;
  }
}

void PasteIntoFeedback(TextEdit* edit, std::wstring clip) {
  while (!clip.empty() && Trimmed(clip.back())) clip.pop_back();
  size_t lead = 0;
  while (lead < clip.size() && Trimmed(clip[lead])) ++lead;
  clip.erase(0, lead);
  // The selection goes before the room is measured, so its space can be reused. With 95 units, 10
  // of them selected, 85 remain and a paste of 30 is cut to 15.
  DeleteSelection(edit);
  if (clip.empty()) return;
  if (clip.size() > kFeedbackLimit) clip.resize(kFeedbackLimit);
  // Signed arithmetic: a text already over the limit gives a negative room, which is raised to 0
  // instead of wrapping round.
  const long room = static_cast<long>(kFeedbackLimit) - static_cast<long>(edit->text.size());
  if (static_cast<long>(clip.size()) > room) clip.resize(static_cast<size_t>(std::max(room, 0L)));
  if (!clip.empty()) InsertAtCaret(edit, clip);
}

// The unsigned difference stays right when the tick counter wraps. At 529 ms the quotient is 0 and
// the caret shows, at 530 it is 1 and hidden, at 1060 it is 2 and shown again.
bool CaretBlinkOn(DWORD tick, DWORD blinkStart) { return ((tick - blinkStart) / 530) % 2 == 0; }
