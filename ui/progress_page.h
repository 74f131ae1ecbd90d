// The page shown while an installation runs: carousel, progress bar and status line.
#pragma once

#include <string>

void DrawProgressPage();

// The status line for the unpacking state and the displayed percentage.
std::wstring ProgressStatusText(bool unpacking, int payloadProgress, int percent);

// Width of the bar fill for a displayed progress on a card `width` wide; 0 when none is drawn.
float ProgressFillWidth(float progress, float width);
