#include "ui/options_panel_draw.h"

// The panel's fields come with the directory-choice work; until then nothing is drawn and its
// hit rectangles stay zero.
void DrawOptionsPanel() {}
