// The user's display settings that change how the window looks and moves: a high-contrast theme,
// and "Show animations in Windows" turned off for reduced motion. Read at start-up and again when
// the system says a setting or its colours changed.
#pragma once

#include <windows.h>

// No floating bubbles, no slides changing by themselves, no growing badge, a still spinner and a
// still welcome picture; the progress bar still moves.
extern bool ReducedMotion;

// Drawn with the system's colours (SystemColour): plain backgrounds, no glows, bubbles or
// gradients, text in the window text colour, buttons and check boxes with borders.
extern bool HighContrast;

// The questions asked of the system, replaceable by tests (the test prefix is shared, so no test
// changes the real setting).
extern BOOL (*ClientAreaAnimationQuery)(BOOL* enabled);
extern BOOL (*HighContrastQuery)(HIGHCONTRASTW* settings);

// GetSysColor(index) as a drawing colour, alpha 1.
struct SystemRgb {
  float r, g, b;
};
SystemRgb SystemColour(int index);

// Reads the settings above anew.
void ReadSystemSettings();
