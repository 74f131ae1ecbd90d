/*
 * Edits InstallDir as a one-line text field. For a key or a typed character, DirFieldEdit makes a
 * TextEdit from the shared state, DirFieldEditKey or DirFieldEditChar changes that copy, and Store
 * writes it back. Seen keeps the text last stored, so a directory set elsewhere is noticed as a
 * difference and the old insertion point is not applied to it.
 */
#include "ui/dir_field.h"

#include <algorithm>

#include "app/install_state.h"

namespace {

bool IsPasteSpace(wchar_t c) { return c == L'\r' || c == L'\n' || c == L' ' || c == L'\t'; }

// The clipboard's Unicode text; false when it cannot be read.
bool ReadClipboardText(HWND window, std::wstring* text) {
  if (!OpenClipboard(window)) return false;
  bool ok = false;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    // The handle still belongs to the clipboard: it is locked for the copy and unlocked, but not
    // freed.
    if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
      *text = chars;
      GlobalUnlock(data);
      ok = true;
    }
  }
  CloseClipboard();
  return ok;
}

// Offsets into the text in UTF-16 code units; equal values mean that nothing is selected.
int Caret = 0, Anchor = 0;
// The text the insertion point belongs to; another text there puts it at the end.
std::wstring Seen;

void Store(const TextEdit& edit) {
  InstallDir = Seen = edit.text;
  Caret = edit.caret;
  Anchor = edit.anchor;
}

}  // namespace

TextEdit DirFieldEdit() {
  const int end = static_cast<int>(InstallDir.size());
  if (InstallDir != Seen) return {InstallDir, end, end};
  return {InstallDir, std::min(Caret, end), std::min(Anchor, end)};
}

void DirFieldEditChar(TextEdit* edit, wchar_t c) {
  if (c == 1) {  // Ctrl+A
    edit->anchor = 0;
    edit->caret = static_cast<int>(edit->text.size());
    return;
  }
  // Backspace deletes the selection if there is one, otherwise the code unit before the caret; at
  // offset 0 it changes nothing.
  if (c == 8) {
    if (edit->caret != edit->anchor) {
      DeleteSelection(edit);
    } else if (edit->caret > 0) {
      edit->text.erase(static_cast<size_t>(edit->caret - 1), 1);
      edit->caret = edit->anchor = edit->caret - 1;
    }
    return;
  }
  if (c < 32 || c == 127) return;
  // Nothing is refused as unfit for a path: the install request judges the result.
  DeleteSelection(edit);
  // Tested after the selection is gone, so a full field can still be typed over: 200 units with 5
  // selected drop to 195, then grow to 196.
  if (edit->text.size() >= kDirFieldLimit) return;
  edit->text.insert(static_cast<size_t>(edit->caret), 1, c);
  edit->caret = edit->anchor = edit->caret + 1;
}

std::wstring DirFieldAfterChar(const std::wstring& dir, wchar_t c) {
  const int end = static_cast<int>(dir.size());
  TextEdit edit = {dir, end, end};
  DirFieldEditChar(&edit, c);
  return edit.text;
}

bool DirFieldEditKey(TextEdit* edit, WPARAM key, bool shift) {
  if (key == VK_HOME || key == VK_END) {
    edit->caret = key == VK_HOME ? 0 : static_cast<int>(edit->text.size());
    // Without Shift the anchor joins the caret and the selection collapses; with Shift it stays
    // behind as the selection's other end.
    if (!shift) edit->anchor = edit->caret;
    return true;
  }
  return ApplyFeedbackKey(edit, key, shift);
}

bool DirFieldKey(HWND window, WPARAM key, bool shift) {
  TextEdit edit = DirFieldEdit();
  if (!DirFieldEditKey(&edit, key, shift)) return false;
  Store(edit);
  InvalidateRect(window, nullptr, FALSE);
  return true;
}

std::wstring DirFieldAfterPaste(const std::wstring& dir, const std::wstring& pasted) {
  // Line breaks and blanks around a copied path are cut, those inside it stay. Text of nothing but
  // blanks ends with length 0, which keeps the old directory.
  size_t end = pasted.size();
  while (end > 0 && IsPasteSpace(pasted[end - 1])) --end;
  size_t begin = 0;
  while (begin < end && IsPasteSpace(pasted[begin])) ++begin;
  const size_t length = end - begin;
  if (length < 1 || length > kDirFieldLimit) return dir;
  return pasted.substr(begin, length);
}

void DirFieldChar(HWND window, wchar_t c) {
  // A paste does not go through Store: new text then differs from Seen, which is what makes
  // DirFieldEdit put the caret at the end.
  if (c == 22) {
    std::wstring pasted;
    // A paste replaces the whole field; the insertion point goes to its end.
    if (ReadClipboardText(window, &pasted)) InstallDir = DirFieldAfterPaste(InstallDir, pasted);
  } else {
    TextEdit edit = DirFieldEdit();
    DirFieldEditChar(&edit, c);
    Store(edit);
  }
  InvalidateRect(window, nullptr, FALSE);
}
