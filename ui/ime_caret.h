// The input method's composition and candidate windows follow the caret of the field that takes
// typed characters, so Pinyin is composed where the text goes, not at a default place.
#pragma once

#include <windows.h>

#include "app/caret_place.h"

// The windows' places in window-client pixels (pixel = 10 + DIP x scale): the composition starts
// at the caret's top, the candidate list opens below it and never covers the caret itself.
struct ImePlacement {
  POINT composition;
  POINT candidate;
  RECT exclude;
};
ImePlacement ImePlacementAt(const CaretPlace& caret, float scale);

bool operator==(const ImePlacement& a, const ImePlacement& b);

// The caret of the field that takes typed characters now (the directory field or the feedback
// box, each only where the window procedure routes characters to it), or null.
const CaretPlace* FocusedCaretPlace();

// Places both windows at the focused caret when it moved since the last placement, or always
// when `force`; nothing without a focused field.
void PlaceImeWindows(HWND window, bool force);
