/*
 * Keeps one system caret in step with the focused field, remembering whether it exists and at what
 * size so that most frames only move it.
 */
#include "ui/system_caret.h"

#include "render/canvas.h"
#include "ui/ime_caret.h"

namespace {

bool Created = false;
SIZE CreatedSize = {};

}  // namespace

void FollowDrawnCaret(HWND window) {
  const CaretPlace* caret = FocusedCaretPlace();
  if (!caret) {
    if (Created) DestroyCaret();
    Created = false;
    return;
  }
  const ImePlacement place = ImePlacementAt(*caret, DpiScale);
  const SIZE size = {place.exclude.right - place.exclude.left, place.exclude.bottom - place.exclude.top};
  // A caret cannot be resized, so a new size needs a new one; CreateCaret destroys the previous
  // caret itself.
  if (!Created || size.cx != CreatedSize.cx || size.cy != CreatedSize.cy) {
    // Never shown: the drawn caret is what the user sees.
    Created = CreateCaret(window, nullptr, size.cx > 0 ? size.cx : 1, size.cy > 0 ? size.cy : 1) != FALSE;
    CreatedSize = size;
  }
  if (Created) SetCaretPos(place.composition.x, place.composition.y);
}
