// The options panel below the welcome page, drawn while it is open.
#pragma once

#include <windows.h>

void DrawOptionsPanel();

// Whether the directory field's border is drawn strong (opaque primary) rather than faint: it
// blinks in 280 ms phases while `tick` is below `attentionUntil`, else follows the focus.
bool DirFieldBorderStrong(DWORD tick, DWORD attentionUntil, bool focused);

// Left x of the field's text of width tw in a panel `width` wide: a path wider than the field is
// shifted left so its end stays in view.
float DirFieldTextLeft(float width, float textWidth);

// Whether the caret shows at `tick` (530 ms phases).
bool DirFieldCaretOn(DWORD tick);
