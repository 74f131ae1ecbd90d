/*
 * Keeps the input method's windows at the text caret. PlaceImeWindows takes the caret from
 * FocusedCaretPlace, converts it to pixels with ImePlacementAt and passes the result to the
 * system. The last placement is remembered so that an unmoved caret causes no further calls.
 */
#include "ui/ime_caret.h"

#include <imm.h>

#include <cmath>

#include "app/hit_rects.h"
#include "app/ui_state.h"
#include "render/canvas.h"

namespace {

constexpr float kPixelOffset = 10;  // the shadow margin, which does not scale
constexpr float kCaretWidth = 1.5f;

LONG Pixel(float dip, float scale) { return std::lround(kPixelOffset + dip * scale); }

ImePlacement LastPlacement = {};
// Tells "nothing placed yet" apart from a real placement equal to the zeroed LastPlacement.
bool Placed = false;

}  // namespace

// A caret at x 40, top 50, bottom 66 and scale 1.5 gives left 70, top 85, bottom 109 and, from
// 72.25, right 72.
ImePlacement ImePlacementAt(const CaretPlace& caret, float scale) {
  const LONG left = Pixel(caret.x, scale), top = Pixel(caret.top, scale);
  const LONG bottom = Pixel(caret.bottom, scale);
  return {{left, top}, {left, bottom}, {left, top, Pixel(caret.x + kCaretWidth, scale), bottom}};
}

bool operator==(const ImePlacement& a, const ImePlacement& b) {
  return a.composition.x == b.composition.x && a.composition.y == b.composition.y &&
         a.candidate.x == b.candidate.x && a.candidate.y == b.candidate.y &&
         EqualRect(&a.exclude, &b.exclude);
}

const CaretPlace* FocusedCaretPlace() {
  const CaretPlace* caret = nullptr;
  if (DirFieldFocused && UiState == 0 && !LicenseOpen && OptionsPanelOpen)
    caret = &DirFieldCaretPlace;
  else if (FeedbackFocused && UiState == 3 && UninstallPage == 0 && FeedbackEditorOpen)
    caret = &FeedbackCaretPlace;
  return caret && caret->placed ? caret : nullptr;
}

void PlaceImeWindows(HWND window, bool force) {
  const CaretPlace* caret = FocusedCaretPlace();
  if (!caret) return;
  const ImePlacement placement = ImePlacementAt(*caret, DpiScale);
  if (!force && Placed && placement == LastPlacement) return;
  HIMC context = ImmGetContext(window);
  // Returning before LastPlacement is set lets the next call try again.
  if (!context) return;  // no input method for this window
  COMPOSITIONFORM composition = {};
  composition.dwStyle = CFS_POINT;
  composition.ptCurrentPos = placement.composition;
  CANDIDATEFORM candidate = {};
  candidate.dwIndex = 0;
  candidate.dwStyle = CFS_EXCLUDE;
  candidate.ptCurrentPos = placement.candidate;
  candidate.rcArea = placement.exclude;
  // An input method that refuses a place keeps its own; typing works either way.
  ImmSetCompositionWindow(context, &composition);
  ImmSetCandidateWindow(context, &candidate);
  ImmReleaseContext(window, context);
  // Recorded whatever the two calls returned, so a refused place is not offered again until the
  // caret moves or `force` is set.
  LastPlacement = placement;
  Placed = true;
}
