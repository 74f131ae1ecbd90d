/*
 * Turns keys, characters, clipboard text and mouse moves into changes of the shared feedback text
 * and selection. Keyboard and paste edits go through a TextEdit that Current builds and Store
 * writes back, while the mouse handlers set caret and anchor directly. FeedbackBoxPress comes
 * before FeedbackBoxDrag, since it places the anchor that the drag selects from.
 */
#include "uninstall_ui/text_box.h"

#include <cstring>

#include "app/hit_rects.h"
#include "uninstall_ui/feedback_edit.h"
#include "uninstall_ui/feedback_layout.h"
#include "uninstall_ui/feedback_text.h"

namespace {

TextEdit Current() { return {FeedbackText, FeedbackCaret, FeedbackAnchor}; }

void Store(const TextEdit& edit) {
  FeedbackText = edit.text;
  FeedbackCaret = edit.caret;
  FeedbackAnchor = edit.anchor;
}

void Repaint(HWND window) { InvalidateRect(window, nullptr, FALSE); }

bool ShiftDown() { return (GetKeyState(VK_SHIFT) & 0x8000) != 0; }

void CopySelection(HWND window) {
  const std::wstring selected = SelectedText(Current());
  // An empty selection returns before the clipboard is opened, so its contents stay.
  if (selected.empty() || !OpenClipboard(window)) return;
  EmptyClipboard();
  // CF_UNICODETEXT needs the terminating null, hence one more wchar_t: three characters take 8
  // bytes.
  const size_t bytes = selected.size() * sizeof(wchar_t) + sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (!memory) {
    CloseClipboard();
    return;
  }
  bool owned = false;
  if (void* data = GlobalLock(memory)) {
    std::memcpy(data, selected.c_str(), bytes);
    GlobalUnlock(memory);
    // On success the clipboard owns the memory.
    owned = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
  }
  // Still ours if the lock or the hand-over failed.
  if (!owned) GlobalFree(memory);
  CloseClipboard();
}

void Paste(HWND window) {
  if (!OpenClipboard(window)) return;
  HANDLE memory = GetClipboardData(CF_UNICODETEXT);
  const wchar_t* data = memory ? static_cast<const wchar_t*>(GlobalLock(memory)) : nullptr;
  if (!data) {
    CloseClipboard();
    return;
  }
  // The memory belongs to the clipboard, so the text up to its null is copied out before
  // unlocking, and the handle is not freed.
  std::wstring clip(data);
  GlobalUnlock(memory);
  TextEdit edit = Current();
  PasteIntoFeedback(&edit, std::move(clip));
  Store(edit);
  CloseClipboard();
}

}  // namespace

void DeleteFeedbackSelection() {
  TextEdit edit = Current();
  DeleteSelection(&edit);
  Store(edit);
}

void FeedbackKeyDown(HWND window, WPARAM key) {
  TextEdit edit = Current();
  // A key that is not handled leaves the text, the message and the blink phase as they were.
  if (!ApplyFeedbackKey(&edit, key, ShiftDown())) return;
  Store(edit);
  FeedbackError.clear();
  CaretBlinkStart = GetTickCount();  // the caret shows at once after a move
  Repaint(window);
}

void FeedbackChar(HWND window, wchar_t c) {
  TextEdit edit = Current();
  switch (ApplyFeedbackChar(&edit, c)) {
    case CharEffect::kCopy:
      CopySelection(window);
      break;
    // Paste loads and stores the state itself; storing this function's edit afterwards would
    // overwrite the pasted text.
    case CharEffect::kPaste:
      Paste(window);
      break;
    case CharEffect::kNone:
      Store(edit);
      break;
  }
  FeedbackError.clear();
  Repaint(window);
}

void FeedbackBoxPress(HWND window, POINT p) {
  if (!FeedbackFocused) {
    FeedbackFocused = true;
    CaretBlinkStart = GetTickCount();
  }
  FeedbackError.clear();
  const int i = FeedbackIndexAt(p);
  // Shift+press extends the selection from the anchor.
  if (!ShiftDown()) FeedbackAnchor = i;
  // Without Shift both ends are now i, an empty selection; with the anchor at 2, Shift and a press
  // at 6 select from 2 to 6.
  FeedbackCaret = i;
  FeedbackSelecting = true;
  // Capture keeps the moves coming when the pointer leaves the window during the drag.
  SetCapture(window);
  Repaint(window);
}

void FeedbackBoxDrag(HWND window, POINT p) {
  const int i = FeedbackIndexAt(p);
  // Moves within the same index need no repaint.
  if (i == FeedbackCaret) return;
  FeedbackCaret = i;
  Repaint(window);
}
