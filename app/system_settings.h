// The user's display settings that change how the window moves: "Show animations in Windows"
// turned off asks for reduced motion. Read at start-up and again when the system says a setting
// changed.
#pragma once

#include <windows.h>

// No floating bubbles, no slides changing by themselves, no growing badge, a still spinner and a
// still welcome picture; the progress bar still moves.
extern bool ReducedMotion;

// The question asked of the system, replaceable by tests (the test prefix is shared, so no test
// changes the real setting).
extern BOOL (*ClientAreaAnimationQuery)(BOOL* enabled);

// Reads the settings above anew.
void ReadSystemSettings();
